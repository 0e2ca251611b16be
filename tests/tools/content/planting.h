// What the content tests share: running a command, and planting one searched object (with things for show
// in front of it or beside it) in a one-level assets folder for the scene validator to judge.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/core/platform/filetest.h"

namespace planting {

namespace fs = std::filesystem;

// Runs a command; returns its exit status and fills output with what it printed.
inline int RunCommand(const std::string& cmd, std::string* output) {
  output->clear();
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) output->append(buffer, n);
  return pclose(p);
}

// The planting script around a test's cases (Python, run as "plant.py SCENE_DIR CASE"). Before the cases:
// a pale blue background (200, 220, 240); the searched element's id pid (in_0357), its place at (100, 100),
// its extra attributes, covers (things for show drawn after it: (size, at) green blocks (20, 120, 20)) and
// others (things beside it: (id, picture, at, drawn before it); an in_ or dn_ id is searchable too, its card
// its picture) and effects (containers: (the container's attributes, {picture name below the assets:
// picture})). The cases set obj (its picture) and may set card (else its card is obj). After them: the
// cards, the pictures and scene.xml; a dn_ id is searched by its words.
constexpr const char* kHead = R"PY(import sys
from PIL import Image, ImageDraw
d, case = sys.argv[1], sys.argv[2]
cards = d + "/../cards"
Image.new("RGB", (1024, 768), (200, 220, 240)).save(d + "/bg.png")
pid, extra, covers, others, at, card, effects = "in_0357", "", [], [], (100, 100), None, []
)PY";

constexpr const char* kTail = R"PY(
import os
card = obj if card is None else card
card.save("%s/%s.png" % (cards, pid))
obj.save("%s/%s.png" % (d, pid))
by = "description" if pid.startswith("dn_") else "image"
xml = ['<?xml version="1.0" encoding="UTF-8"?>', "<scene>", '  <container xpos="0" ypos="0" no_alpha="true">',
       '    <element id="bg" xpos="0" ypos="0"/>', "  </container>", '  <container xpos="0" ypos="0">']
for attrs, pictures in effects:
    xml.insert(5, "  <container %s/>" % attrs)
    for name, img in pictures.items():
        os.makedirs(os.path.dirname("%s/../../%s" % (d, name)), exist_ok=True)
        img.save("%s/../../%s.png" % (d, name))
def other(oid, img, where):
    img.save("%s/%s.png" % (d, oid))
    sb = {"in_": ' search_by="image"', "dn_": ' search_by="description"'}.get(oid[:3], "")
    if sb:
        img.save("%s/%s.png" % (cards, oid))
    xml.append('    <element id="%s" xpos="%d" ypos="%d"%s/>' % (oid, where[0], where[1], sb))
for oid, img, where, before in others:
    if before:
        other(oid, img, where)
xml.append('    <element id="%s" xpos="%d" ypos="%d" search_by="%s"%s/>' % (pid, at[0], at[1], by, extra))
for k, (size, where) in enumerate(covers):
    other("de_%04d" % (k + 1), Image.new("RGBA", size, (20, 120, 20, 255)), where)
for oid, img, where, before in others:
    if not before:
        other(oid, img, where)
open(d + "/scene.xml", "w").write("\n".join(xml + ["  </container>", "</scene>", ""]))
)PY";

// Plants the case name of cases (the Python between kHead and kTail) in a fresh one-level assets folder
// below $HOME and returns what the validator printed. A planted scene breaks the composition rules, so the
// validator fails either way.
inline std::string PlantAndValidate(const char* folder, const std::string& cases, const std::string& name) {
  filetest::TempFolder tmp(folder);
  const fs::path scene = tmp.Path() / "assets/scenes/1";
  fs::create_directories(scene);
  fs::create_directories(tmp.Path() / "assets/scenes/cards");
  std::ofstream(tmp.Path() / "plant.py") << kHead << cases << kTail;
  const std::string python = std::string(LF_CONTENT_PYTHON) + " '";
  std::string out;
  EXPECT_EQ(RunCommand(python + (tmp.Path() / "plant.py").string() + "' '" + scene.string() + "' '" + name + "'",
                       &out),
            0)
      << name << ": " << out;
  const fs::path validator = fs::path(std::getenv("LF_SOURCE_DIR")) / "tools/content/validate_scenes.py";
  EXPECT_NE(RunCommand(python + validator.string() + "' '" + (tmp.Path() / "assets").string() + "' 1", &out), 0)
      << name;
  return out;
}

}  // namespace planting
