/*
 * Keeps the search lessons in one constant table and finds a row by level or by overlay name with
 * a linear scan. The span and pointers handed out refer to that static table, so callers may keep
 * them and must not free them.
 */
#include "game/scenes/searchlesson.h"

#include "game/core/settings.h"

namespace {

// Levels and overlay names must stay unique, since both lookups return the first match.
constexpr TSearchLesson kSearchLessons[] = {
    {1, "kSearchByImageTut", "image_tutorial", "in_0357", 0, 3, &TSettings::IsImageTutorialDone,
     &TSettings::SetImageTutorialDone},
    {2, "kSearchByDescriptionTut", "description_tutorial", "dn_0007", 1, 2, &TSettings::IsDescriptionTutorialDone,
     &TSettings::SetDescriptionTutorialDone},
    {4, "kSearchBySilhouetteTut", "silhouette_tutorial", "sn_1014", 2, 2, &TSettings::IsSilhouetteTutorialDone,
     &TSettings::SetSilhouetteTutorialDone},
};

}  // namespace

std::span<const TSearchLesson> SearchLessons() { return kSearchLessons; }

const TSearchLesson* SearchLessonOfLevel(int level) {
  for (const TSearchLesson& lesson : kSearchLessons)
    if (lesson.level == level) return &lesson;
  return nullptr;
}

const TSearchLesson* SearchLessonNamed(const TString& overlayName) {
  for (const TSearchLesson& lesson : kSearchLessons)
    if (overlayName == TString(lesson.overlayName)) return &lesson;
  return nullptr;
}
