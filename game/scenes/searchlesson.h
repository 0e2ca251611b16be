// The three search lessons, one row each: every part of the scenes that needs to know which level
// teaches which way of searching, and with which object, reads it here.
#pragma once

#include <span>

#include "core/platform/tstring.h"

class TSettings;

struct TSearchLesson {
  int level;               // the level whose scene teaches it
  const char* screenName;  // the scene screen's lesson ("EnableTutorial"), "kSearchByImageTut"...
  const char* overlayName; // the overlay's lesson and its texts "tut_<name>_<n>", "image_tutorial"...
  const char* elementId;   // its object, first on the cards while the lesson is not done
  int column;              // the card column its object is searched from (0 picture, 1 description, 2 outline)
  int tips;                // its tips; the second waits for the object, a third follows the find
  bool (TSettings::*isDone)();
  void (TSettings::*setDone)(bool);
};

std::span<const TSearchLesson> SearchLessons();
// The level's search lesson, else null.
const TSearchLesson* SearchLessonOfLevel(int level);
// The search lesson of that overlay name, else null.
const TSearchLesson* SearchLessonNamed(const TString& overlayName);
