/*
 * Binds two script globals to the window while it lives, and fills and arranges the screen's
 * children when SetupXSell is called. Init only notes the configuration path and the layout flag,
 * so it has to run before SetupXSell for the style's values to count. SetupXSell stores the links
 * by slot, and LaunchGameLink later opens one by number. Registry entries keyed by the window's
 * address let the destructor tell its own globals from those of another window.
 */
#include "core/ui/xsellwindow.h"

#include <cstring>

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/testseams.h"
#include "core/script/lua/lfapi.h"
#include "core/script/scriptbind.h"
#include "core/script/windowstyle.h"
#include "core/ui/text.h"
#include "core/ui/windowmanager.h"
#include "core/ui/windowscript.h"

namespace {

const char* const kFunctions[] = {"SetupXSell", "LaunchGameLink"};

void PlatformOpen(const TString& link) {
  if (TPlatform* platform = GetPlatform()) platform->OpenURL(link);
}

// Null without a manager or script; the constructor then binds nothing and the destructor clears
// nothing.
lua_State* ScriptState() {
  TWindowManager* manager = GetWindowManager();
  TWindowScript* script = manager ? manager->GetScript() : nullptr;
  return script ? script->GetState() : nullptr;
}

// Registry key of the closure a window made for function i.
void* Key(TXSellWindow* window, int i) { return reinterpret_cast<char*>(window) + i; }

bool IsWebLink(const TString& link) {
  std::string s = link.CStr();
  for (char& c : s) c = char(std::tolower(uint8_t(c)));
  return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0;
}

}  // namespace

TXSellWindow::TXSellWindow() {
  lua_State* state = ScriptState();
  if (!state) return;
  LuaBindMember(state, kFunctions[0], this, &TXSellWindow::SetupXSell);
  LuaBindMember(state, kFunctions[1], this, &TXSellWindow::LaunchGameLink);
  // Remember the closures, so the destructor clears only globals that still hold them.
  for (int i = 0; i < 2; ++i) {
    // The lookup replaces the name with the closure just bound, and rawset then takes key and
    // closure off the stack.
    lua_pushlightuserdata(state, Key(this, i));
    lua_pushstring(state, kFunctions[i]);
    lua_gettable(state, LUA_GLOBALSINDEX);
    lua_rawset(state, LUA_REGISTRYINDEX);
  }
}

TXSellWindow::~TXSellWindow() {
  lua_State* state = ScriptState();
  if (!state) return;
  for (int i = 0; i < 2; ++i) {
    lua_pushstring(state, kFunctions[i]);
    lua_gettable(state, LUA_GLOBALSINDEX);
    lua_pushlightuserdata(state, Key(this, i));
    lua_rawget(state, LUA_REGISTRYINDEX);
    // If another window has since bound the same names, its closures compare unequal here and
    // stay.
    bool ours = !lua_isnil(state, -1) && lua_rawequal(state, -1, -2);
    lua_pop(state, 2);
    if (ours) {
      lua_pushstring(state, kFunctions[i]);
      lua_pushnil(state);
      lua_settable(state, LUA_GLOBALSINDEX);
    }
    // Dropped in either case, as the entry would keep the closure alive under an address that may
    // be reused.
    lua_pushlightuserdata(state, Key(this, i));
    lua_pushnil(state);
    lua_rawset(state, LUA_REGISTRYINDEX);
  }
}

void TXSellWindow::Init(TWindowStyle& style) {
  mConfig = style.GetString("config", "xsell/xsell.xml");
  mAutoExpand = style.GetBool("autoexpand", false);
}

void TXSellWindow::SetupXSell() {
  auto text = [&](const TString& name) -> TText* {
    TWindow* w = FindChild(name, -1);
    return w && w->IsKindOf(TText::ClassId()) ? static_cast<TText*>(w) : nullptr;
  };
  auto hide = [&](const TString& name) {
    if (TWindow* w = FindChild(name, -1)) w->SetFlags(w->GetFlags() & ~kWindowShown);
  };
  TXSellConfig config = TXSellConfig::Load(mConfig);
  int count = 0;
  if (config.found) {
    for (const TXSellGame& game : config.games) {
      ++count;
      if (TText* t = text(TString::Format("descrip%d", count)))
        t->SetText(TXSellConfig::DescriptionMarkup(game, count));
      // Slots count from 1 and the array from 0; Load's cap on the list keeps the index in range.
      mGameLinks[count - 1] = game.link;
    }
    if (config.hasSiteLink)
      mSiteLink = config.siteLink;
    else
      hide("gamesite");
    if (config.hasCenterText) {
      for (int i = 0; i < 2; ++i)
        if (TText* t = text(TString::Format("centertext%d", i + 1))) t->SetText(config.centerText[i]);
    }
  }
  // With three games, slots 4 to 8 are hidden; without a configuration, all eight are.
  for (int slot = count + 1; slot <= TXSellConfig::kSlots; ++slot) {
    hide(TString::Format("descrip%d", slot));
    hide(TString::Format("xsellbutton%d", slot));
  }
  std::vector<TString> centred;
  for (int i = 1; i <= 7; ++i) centred.push_back(TString::Format("xsellbutton%d", i));
  for (const char* name : {"sitelogo", "quorvantalogo", "gamesite"}) centred.push_back(name);
  for (const TString& name : centred) {
    TWindow* w = FindChild(name, -1);
    if (!w) continue;
    // The present top left corner becomes the centre: from 300,200 a child of 100 by 40 goes to
    // 250,180.
    TRect r = w->GetScreenRect();
    TPoint at{r.left, r.top};
    if (mAutoExpand && w->GetParent()) at = w->GetParent()->ScreenToClient(at);
    w->SetPosition(at.x - w->Width() / 2, at.y - w->Height() / 2);
  }
}

void TXSellWindow::LaunchGameLink(int n) {
  if (n < 0 || n > TXSellConfig::kSlots) return;
  const TString& link = n == 0 ? mSiteLink : mGameLinks[n - 1];
  if (!IsWebLink(link)) {
    Log("LaunchGameLink: not a web link: '%s'", link.CStr());
    return;
  }
  // The link check comes first, so a test's opener sees only links that passed it.
  if (TestSeams().linkOpener)
    TestSeams().linkOpener(link);
  else
    PlatformOpen(link);
}
