#include "core/platform/testseams.h"

#include "core/platform/enginecontext.h"

// The seams of the current context; only scopes and the single-seam setters write them.
const TTestSeams& TestSeams() { return Context().Part<TTestSeams>(); }

TTestSeams& EditTestSeams() { return Context().Part<TTestSeams>(); }

TTestSeamsScope::TTestSeamsScope() : mSeams(EditTestSeams()), mSaved(mSeams) {}

TTestSeamsScope::TTestSeamsScope(const TTestSeams& seams) : mSeams(EditTestSeams()), mSaved(mSeams) { mSeams = seams; }

TTestSeamsScope::~TTestSeamsScope() { mSeams = mSaved; }

TTestSeams* TTestSeamsScope::operator->() { return &mSeams; }

TTestSeams& TTestSeamsScope::operator*() { return mSeams; }
