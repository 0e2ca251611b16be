/*
 * Decides whether online scores are set up and opens the privacy page only when they are.
 */
#include "game/core/onlinescores.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/services/qvhiscores.h"
#include "game/core/settings.h"

bool OnlineScoresSetUp(const TQvHiscores* hiscores) {
  if (!hiscores) return false;
  // A local server settles it, whatever the address says.
  if (hiscores->HasLocalServer()) return true;
  const TString& url = hiscores->GetServerUrl();
  // An address still equal to the default counts as none.
  return url.Length() != 0 && url != TString(kDefaultHiscoreServer);
}

bool OnlineScoresSetUp() {
  TSettings* settings = TSettings::Get();
  // Without settings the client is null, which answers false.
  return OnlineScoresSetUp(settings ? settings->GetHiscores() : nullptr);
}

bool OpenPrivacyPolicy() {
  if (!OnlineScoresSetUp()) {
    Log("Privacy policy: online scores are not set up, scores and medals stay on this computer");
    return false;
  }
  Log("Privacy policy: opening %s", kPrivacyPolicyUrl);
  if (TPlatform* platform = GetPlatform()) platform->OpenURL(kPrivacyPolicyUrl);
  return true;
}
