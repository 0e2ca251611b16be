// Whether online scores can work on this computer, and the privacy policy that goes with them.
// The score client's built-in address is a placeholder: online scores are set up only by a score
// server module beside the program or by "hiscoreserver.txt" (beside it) naming a server. Without
// either, the game keeps its scores and medals on this computer and sends nothing anywhere.
#pragma once

class TQvHiscores;

// The address the privacy policy ("LaunchPrivacyPolicy") opens.
inline constexpr const char kPrivacyPolicyUrl[] = "https://www.quorvanta.example/privacy";

bool OnlineScoresSetUp(const TQvHiscores* hiscores);
// The settings' score client.
bool OnlineScoresSetUp();

// With online scores set up, opens the privacy policy in the browser; otherwise there is nothing
// to open (nothing leaves the computer). Logs either way; answers whether it opened the page.
bool OpenPrivacyPolicy();
