/*
 * Carries out a notice in two steps: the box, skipped without a title, then the follow-up, which
 * starts only after the box call returns.
 */
#include "core/platform/systemnotice.h"

#include "core/platform/processexit.h"
#include "core/platform/sysmessage.h"
#include "core/platform/testseams.h"

void NotifySystem(const TSystemNotice& notice) {
  if (notice.title) {
    const char* text = notice.text ? notice.text : "";
    if (auto box = TestSeams().box.Get())
      box(notice.title, text);
    else
      ShowSystemBox(notice.title, text, notice.icon, notice.owned);
  }
  if (notice.then == TSystemNotice::TThen::kEndProgram) RequestProgramEnd(-1);
  if (notice.then == TSystemNotice::TThen::kPostQuit) PostQuit(0);
}
