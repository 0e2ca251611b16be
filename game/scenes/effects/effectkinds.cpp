/*
 * Pairs each effect name a container may use with the MakeSceneEffect instance for its class,
 * which is why the headers of all fifteen kinds meet here.
 */
#include "game/scenes/effects/effectkinds.h"

#include "game/scenes/effects/alphapulse.h"
#include "game/scenes/effects/anim.h"
#include "game/scenes/effects/belt.h"
#include "game/scenes/effects/boat.h"
#include "game/scenes/effects/chef.h"
#include "game/scenes/effects/curtains.h"
#include "game/scenes/effects/flash.h"
#include "game/scenes/effects/flour.h"
#include "game/scenes/effects/keyhole.h"
#include "game/scenes/effects/leaves.h"
#include "game/scenes/effects/rain.h"
#include "game/scenes/effects/signs.h"
#include "game/scenes/effects/smoke.h"
#include "game/scenes/effects/switch.h"
#include "game/scenes/effects/transport.h"

const TSceneEffectKinds& SceneEffectKindTable() {
  // Built on the first call and kept until the program ends, so no start-up order between source
  // files matters. Each name is spelled as in the gKinds table of sceneeffect.cpp, because
  // SetSceneEffectCreator refuses a name it does not find there.
  static const TSceneEffectKinds kKinds = {
      {"boat", MakeSceneEffect<TSceneEffectBoat>},
      {"flash", MakeSceneEffect<TSceneEffectFlash>},
      {"leaves", MakeSceneEffect<TSceneEffectLeaves>},
      {"signs", MakeSceneEffect<TSceneEffectSigns>},
      {"chef", MakeSceneEffect<TSceneEffectChef>},
      {"belt", MakeSceneEffect<TSceneEffectBelt>},
      {"rain", MakeSceneEffect<TSceneEffectRain>},
      {"smoke", MakeSceneEffect<TSceneEffectSmoke>},
      {"anim", MakeSceneEffect<TSceneEffectAnim>},
      {"alpha", MakeSceneEffect<TSceneEffectAlphaPulse>},
      {"curtains", MakeSceneEffect<TSceneEffectCurtains>},
      {"switch", MakeSceneEffect<TSceneEffectSwitch>},
      {"flour", MakeSceneEffect<TSceneEffectFlour>},
      {"keyhole", MakeSceneEffect<TSceneEffectKeyhole>},
      {"transport", MakeSceneEffect<TSceneEffectTransport>},
  };
  return kKinds;
}
