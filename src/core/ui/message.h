// Window messages: a kind, a text and an optional target window.
#pragma once

#include "core/platform/tstring.h"
#include "core/ui/window.h"

enum : int {
  kGeneric = 0,
  kCloseWindow = 1,
  kDefaultAction = 2,
  kButtonPress = 3,
  kPressAnyKey = 4,
  kQuitNow = 5,
  kModalClosed = 6,
  kTextEditChanged = 7,
  kCommandOnly = 8,
  kSliderValChanged = 9,
  kSliderMouseUp = 10,
  kSliderPageUp = 11,
  kSliderPageDown = 12,
  kUserMessageBase = 1000,
};

class TMessage {
 public:
  TMessage(int kind, const TString& text, TWindow* target) : mKind(kind), mText(text), mTarget(target) {}
  virtual ~TMessage() = default;
  TMessage(const TMessage&) = delete;
  TMessage& operator=(const TMessage&) = delete;

  static TWindowClassId ClassId();
  virtual TString GetClassName() const { return "TMessage"; }
  virtual bool IsKindOf(TWindowClassId id) const { return id == ClassId(); }

  int GetKind() const { return mKind; }
  const TString& GetText() const { return mText; }
  TWindow* GetTarget() const { return mTarget; }
  void SetTarget(TWindow* target) { mTarget = target; }
  // The message windows see: for a message posted by a script, the script's own object.
  virtual TMessage* GetDelivered() { return this; }

 protected:
  int mKind;
  TString mText;
  TWindow* mTarget;
};
