// Plugs the rendering subsystem into the platform: the asset manager, the renderer with its
// display handler (registered as the platform's display and renderer services while it exists),
// display set-up, fills, clip reset, cursors, presentation checks and texture loading.
#pragma once

struct TPlatformLinks;

// Fills the rendering entries of the links; the program calls it before the platform is built.
void InstallRendererLinks(TPlatformLinks& links);
