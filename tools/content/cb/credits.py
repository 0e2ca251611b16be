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

# Each free source, thanked in a player's words: (role, two lines of names).
THANKS = {
    "openclipart-svg": ("The drawings", "the artists who share", "their art on Openclipart"),
    "fonts-comic-neue": ("The letters", "Comic Neue", "by Craig Rozynski"),
    "fonts-dejavu-core": ("More letters", "the DejaVu fonts", "and their makers"),
    "fluid-soundfont-gm": ("The instruments", "the Fluid sound font", "by Frank Wen"),
}


def render_screen(used):
    with open(SCREEN_LIST, encoding="utf-8") as f:
        lines = [l.rstrip("\n") for l in f if not l.startswith("#")]
    lines += ["", "[Thank you]", ""]
    for package in sorted(used):
        role, first, second = THANKS.get(package, ("Also thanks to", package, ""))
        lines.append("%s|%s" % (role, first))
        if second:
            lines.append("|%s" % second)
        lines.append("")
    lines += ["", "Sources and licences|in the CREDITS file", "", "",
              "[Thank you for playing!]", ""]
    return "\n".join(lines) + "\n"
