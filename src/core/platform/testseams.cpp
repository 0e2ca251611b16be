#include "core/platform/testseams.h"

namespace {

// The one set of seams of the process; only scopes and the single-seam setters write it.
TTestSeams gSeams;

}  // namespace

const TTestSeams& TestSeams() { return gSeams; }

TTestSeams& EditTestSeams() { return gSeams; }

TTestSeamsScope::TTestSeamsScope() : mSaved(gSeams) {}

TTestSeamsScope::TTestSeamsScope(const TTestSeams& seams) : mSaved(gSeams) { gSeams = seams; }

TTestSeamsScope::~TTestSeamsScope() { gSeams = mSaved; }

TTestSeams* TTestSeamsScope::operator->() { return &gSeams; }

TTestSeams& TTestSeamsScope::operator*() { return gSeams; }
