// The text widgets: TText (window type "Text"), a window drawing one text layout, with label
// translation, command links that press buttons, link hover and scrolling; TTextEdit (window type
// "TextEdit"), a single-line entry field.
#pragma once

#include <list>
#include <memory>

#include "core/platform/tasks.h"
#include "core/platform/tstring.h"
#include "core/render/textlayout.h"
#include "core/ui/texteditbuffer.h"
#include "core/ui/window.h"

class TText : public TWindow {
 public:
  // renderTarget: drawn in the render-target pass.
  explicit TText(bool renderTarget = false);
  ~TText() override;

  static TWindow* Create();
  static TWindowClassId ClassId() { return reinterpret_cast<TWindowClassId>(&TText::Create); }
  TString GetClassName() const override { return "TText"; }
  bool IsKindOf(TWindowClassId id) const override { return id == ClassId() || TWindow::IsKindOf(id); }
  void Init(TWindowStyle& style) override;
  void Draw() override;
  void SetScale(float fraction, float unused) override;
  bool OnMouseDown(const TPoint& p) override;
  bool OnMouseUp(const TPoint& p) override;
  bool OnMouseMove(const TPoint& p) override;
  bool OnMouseLeave() override;
  virtual void SetText(const TString& text);
  // Shows text that is data as it is, never as markup.
  void SetPlainText(const TString& text);
  virtual TString GetText();

  void GetTextExtent(TRect& out) const;
  void SetRotation(float degrees, int pivotX, int pivotY);
  // Scrolls so that a fraction 0 shows the first line and 1 the last scroll line.
  void SetScrollPosition(float fraction);
  TTextLayout* GetLayout() const { return mLayout; }
  int GetPadding() const { return mPadding; }

  // Registers the accessors that buttons and scripts use to read and set label texts.
  static void InstallLabelAccess();

 protected:
  TTextLayout* mLayout = nullptr;
  float mScale = 1.0f;
  float mAlpha = 1.0f;
  int mPadding = 0;
  float mScrollMargin = 0.5f;
  TString mPressed;
};

class TTextEdit : public TText {
 public:
  // Edit kinds.
  enum : int { kInsert = 0, kMove = 1, kEnter = 2, kTab = 3, kPaste = 4, kRefused = 5 };

  TTextEdit();
  ~TTextEdit() override;

  LF_WINDOW_CLASS(TTextEdit, TText)
  bool OnNewParent() override;
  void Init(TWindowStyle& style) override;
  void Draw() override;
  bool OnTaskAnimate() override;
  bool OnChar(uint8_t character) override;
  bool OnCharUtf8(const TString& ch) override;
  bool OnKeyDown(uint8_t key, int flags) override;
  void SetText(const TString& text) override;
  TString GetText() override { return mBuffer.GetText(); }
  // May the edit go on; derived edits veto or observe here.
  virtual bool OnEditEvent(int kind, uint32_t character);
  // Character checks (length, font), then OnEditEvent.
  virtual bool OnEditChar(int kind, uint32_t codePoint);

  void SetPassword(bool on);
  void SetUtf8(bool on) { mBuffer.mUtf8 = on; }
  void SetIgnore(const TString& characters) { mBuffer.mIgnore = characters; }
  void SetMaxLength(int length) { mBuffer.mMaxLength = length; }
  int GetMaxLength() const { return mBuffer.mMaxLength; }
  int GetCursor() const { return mBuffer.GetCursor(); }
  // The text shown: asterisks for a password, "<cursor>" while focused and the caret is on.
  void UpdateDisplay();
  TClock& GetBlinkClock() { return mBlink; }
  const std::shared_ptr<std::list<TTextEdit*>>& GetEditList() const { return mEditList; }
  void JoinEditList();

 private:
  void LeaveEditList();

  std::shared_ptr<std::list<TTextEdit*>> mEditList;
  TTextEditBuffer mBuffer;
  bool mCaretShown = false;
  TClock mBlink;
};
