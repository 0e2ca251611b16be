"""The CREDITS text: every source file used, grouped by Debian package, with the package's licence."""
import os

HEADER = """Credits for the pictures, sounds and music of Vinzor, Marquelle and Pellund

Every picture, sound and piece of music of the game is made by its content build (tools/content)
from the free sources listed below, drawn and synthesised by the build itself otherwise. Each group
names the Debian package the files come from and quotes the licence from the package's copyright file.
"""


def render(used):
    parts = [HEADER]
    for package in sorted(used):
        parts.append("\n" + "=" * 78 + "\nPackage: %s\n" % package)
        parts.append("Files used (%d):\n" % len(used[package]))
        for path in sorted(used[package]):
            parts.append("  %s\n" % path)
        copyright_file = "/usr/share/doc/%s/copyright" % package
        parts.append("\nLicence (from %s):\n\n" % copyright_file)
        if os.path.exists(copyright_file):
            with open(copyright_file, encoding="utf-8", errors="replace") as f:
                parts.append(f.read().rstrip() + "\n")
        else:
            parts.append("(copyright file not found)\n")
    return "".join(parts)


# The credits screen: who made the game and with what (a committed list), then the free sources,
# in the screen's format ("role|name" rows, "[...]" headers, one entry a line).
SCREEN_LIST = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "lists", "credits_screen.txt")

PACKAGES = {
    "openclipart-svg": ("Clip art", "Openclipart", "public domain"),
    "fonts-comic-neue": ("Title font", "Comic Neue", "SIL OFL 1.1"),
    "fonts-dejavu-core": ("Text font", "DejaVu Sans", "Bitstream Vera licence"),
    "fluid-soundfont-gm": ("Instruments", "Fluid GM sound font", "MIT licence"),
}


def render_screen(used):
    with open(SCREEN_LIST, encoding="utf-8") as f:
        lines = [l.rstrip("\n") for l in f if not l.startswith("#")]
    lines += ["", "[Free sources]", ""]
    for package in sorted(used):
        what, name, licence = PACKAGES.get(package, ("Source", package, "see CREDITS"))
        count = len(used[package])
        lines.append("%s|%s" % (what, name))
        lines.append("|%s" % licence)
        lines.append("%d %s from|%s" % (count, "file" if count == 1 else "files", package))
        lines.append("")
    lines += ["", "Every source and its licence", "in full: the CREDITS file", "", "", "[Thank you for playing!]", ""]
    return "\n".join(lines) + "\n"
