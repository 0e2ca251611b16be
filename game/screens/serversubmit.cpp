/*
 * Carries one score or medal submission from the screen's fields to its result. The script fetches
 * presets through GetLuaServerSubmitSetupVars, and text changes re-evaluate the submit button.
 * SubmitToServer hands the request to the high-score client and starts the animation in which
 * OnTaskAnimate polls the client's status. Returning false there ends the polling, after the error
 * controls are shown or the modal screen is popped.
 */
#include "game/screens/serversubmit.h"

#include "core/platform/platform.h"
#include "core/platform/prefsdb.h"
#include "core/platform/stringtable.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/script/scriptbind.h"
#include "core/services/qvhiscores.h"
#include "core/ui/message.h"
#include "core/ui/modalwindow.h"
#include "core/ui/text.h"
#include "core/ui/windowmanager.h"
#include "core/ui/windowscript.h"
#include "game/core/settings.h"

namespace {

constexpr int kMessageSize = 512;
constexpr const char kAnonNameKey[] = "_anonusername";

// Accepts null, so a FindChild result can go straight in and a layout without that child is simply
// left alone. Other flag bits are kept.
void Show(TWindow* window, bool shown) {
  if (!window) return;
  uint32_t flags = window->GetFlags();
  window->SetFlags(shown ? flags | kWindowShown : flags & ~uint32_t(kWindowShown));
}

// A missing child, or one that is not a TText, reads as empty and so counts as an unfilled field.
// The kind check must come before the cast.
TString TextOf(TWindow* window) {
  return window && window->IsKindOf(TText::ClassId()) ? static_cast<TText*>(window)->GetText() : TString();
}

// lua_settable takes the pushed key and value off again, so the Lua stack ends as it began.
void SetGlobal(lua_State* state, const char* name, const TString& value) {
  lua_pushstring(state, name);
  lua_pushstring(state, value.CStr());
  lua_settable(state, LUA_GLOBALSINDEX);
}

// Text must be passed as a TString: a bare string literal would choose this overload, because
// pointer to bool is a standard conversion and ranks above a user-defined one.
void SetGlobal(lua_State* state, const char* name, bool value) {
  lua_pushstring(state, name);
  lua_pushboolean(state, value ? 1 : 0);
  lua_settable(state, LUA_GLOBALSINDEX);
}

// The screen's presets go to the script as values, never as script text; a remembered account
// comes without its password.
int GetLuaServerSubmitSetupVars(lua_State* state) {
  // A missing argument reads as false, which selects score mode.
  bool medalsMode = lua_toboolean(state, 1) != 0;
  TSettings* settings = TSettings::Get();
  TQvHiscores* hiscores = settings ? settings->GetHiscores() : nullptr;
  TPrefsDB* prefs = settings ? settings->GetPrefsDB() : nullptr;
  // prefs is non-null only when settings is, so the test on prefs also covers the use of settings.
  TString name = prefs ? prefs->GetString(kAnonNameKey, "", settings->GetCurrentUser()) : TString();
  SetGlobal(state, "gNameEdit", name);
  TString account;
  bool remembered = hiscores && hiscores->GetAccount(&account, nullptr);
  SetGlobal(state, "gAccountEdit", remembered ? account : TString());
  SetGlobal(state, "gPassEdit", TString());
  SetGlobal(state, "gRemember", remembered);
  SetGlobal(state, "gMedalsMode", medalsMode);
  if (!medalsMode) {
    int score = 0;
    // Without a high-score client the score stays 0, and the global is still set.
    if (hiscores) hiscores->GetPlayerScore(2, &score, nullptr, nullptr, 0);
    lua_pushstring(state, "gEligibleScore");
    lua_pushnumber(state, score);
    lua_settable(state, LUA_GLOBALSINDEX);
  }
  // No Lua results are returned: the script reads the globals set above.
  return 0;
}

}  // namespace

void TServerSubmit::RegisterScriptFunctions(TWindowManager& manager) {
  if (TWindowScript* script = manager.GetScript())
    LuaBindFunction(script->GetState(), "GetLuaServerSubmitSetupVars", &GetLuaServerSubmitSetupVars);
}

TServerSubmit::TServerSubmit() {
  TSettings* settings = TSettings::Get();
  mHiscores = settings ? settings->GetHiscores() : nullptr;
  mBindings = NewWindowSystemBindings();
  mBindings->Member("SubmitToServer", this, &TServerSubmit::SubmitToServer);
}

TServerSubmit::~TServerSubmit() = default;

// An account takes precedence over the plain name. Only the name path stores what was typed, under
// the current player's preferences, where the setup function finds it for gNameEdit; that path
// sends an empty password and never asks to be remembered.
void TServerSubmit::SubmitToServer(const TString& name, const TString& account, const TString& password, bool remember,
                                   bool medalsOnly) {
  int flags = medalsOnly ? TQvHiscores::kSubmitMedals : -1;
  if (mHiscores) {
    if (account.Length() > 0) {
      mHiscores->Submit(account, password, remember, flags);
    } else {
      TSettings* settings = TSettings::Get();
      if (TPrefsDB* prefs = settings ? settings->GetPrefsDB() : nullptr)
        prefs->SetString(kAnonNameKey, name, settings->GetCurrentUser(), true);
      mHiscores->Submit(name, TString(), false, flags);
    }
  }
  if (TScript* script = GetWindowSystemScript()) script->CallGlobal("SwitchModes", {true});
  // Starts the polling in OnTaskAnimate; without a high-score client the first pass ends it.
  StartAnimation(20, true, true, false);
}

bool TServerSubmit::OnMessage(TMessage* message) {
  if (message->GetKind() != kTextEditChanged) return false;
  UpdateSubmitButton();
  return true;
}

void TServerSubmit::UpdateSubmitButton() {
  // One filled field is enough: a name without an account, or an account without a name.
  bool enabled = TextOf(FindChild("nameedit", -1)).Length() > 0 || TextOf(FindChild("accountedit", -1)).Length() > 0;
  if (TWindow* button = FindChild("submittoserver", -1)) {
    Show(button, enabled);
    // A button hidden under a resting pointer is told that the pointer has left.
    if (!enabled) button->OnMouseLeave();
  }
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

bool TServerSubmit::OnTaskAnimate() {
  if (!mHiscores) return false;
  char message[kMessageSize] = "";
  bool qualified = false;
  int status = mHiscores->GetStatus(message, kMessageSize, &qualified);
  if (status == TQvHiscores::kStatusRunning) return true;
  if (status == TQvHiscores::kStatusFailed) {
    // The server's message is data: shown as sent, never read as markup. Only our own string
    // (no request was made: a name the server can't take, or nothing to send) may hold markup.
    TString text = message;
    // An empty message marks a failure with no server text. The string table's "submit_not_sent"
    // then replaces it, or the text stays empty when there is no table.
    bool fromServer = text.Length() > 0;
    if (!fromServer) {
      TPlatform* platform = GetPlatform();
      if (platform && platform->GetStringTable()) text = platform->GetStringTable()->GetString("submit_not_sent");
    }
    if (TWindow* error = FindChild("submiterror", -1)) {
      Show(error, true);
      if (error->IsKindOf(TText::ClassId())) {
        TText* label = static_cast<TText*>(error);
        if (fromServer)
          label->SetPlainText(text);
        else
          label->SetText(text);
      }
    }
    Show(FindChild("submitconnect", -1), false);
    Show(FindChild("submiterrorok", -1), true);
    if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
    return false;
  }
  // Set before the pop, so the result is in place for script code that runs once the screen has
  // closed.
  if (TScript* script = GetWindowSystemScript())
    script->SetGlobalString("gReturnValue", qualified ? "qualified" : "success");
  TModalWindow* modal = GetModalParent();
  TWindowManager* manager = GetWindowManager();
  if (modal && manager) manager->DoPopModal(modal->GetIdString());
  return false;
}
