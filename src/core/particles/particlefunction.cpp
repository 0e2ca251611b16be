/*
 * Holds the operators that particle programs are built from, the value stack they run on, and the
 * loop that runs them. For each instruction RunParticleProgram has TakeOperands set base to the
 * first operand, then calls Evaluate, which reads operands from base on and pushes its result over
 * them. An operator that pushes nothing simply consumes its operands. Evaluate returns false when
 * widths, counts or indices don't fit, and that ends the run. Operators reach the particle's
 * attribute table through the block, and creators are looked up by name in one table.
 */
#include "core/particles/particlefunction.h"

#include <cmath>
#include <cstring>

#include "core/particles/particlestate.h"
#include "core/platform/log.h"
#include "core/platform/random.h"

namespace {

constexpr int kMaxVector = 4;

// Converting a float outside the int range is undefined in C++, so such values saturate. NaN
// becomes INT32_MIN, so a NaN index fails the callers' tests for negative values.
int Trunc(float f) {
  if (!(f > -2147483648.0f && f < 2147483648.0f)) return f > 0 ? INT32_MAX : INT32_MIN;
  return int(f);
}

// Offsets and indices are worked out in 64 bits, where sums of truncated values can't overflow.
int64_t Trunc64(float f) { return Trunc(f); }

// An operator class with a creator whose address is its identity.
template <class Derived>
class TOperator : public TParticleFunction {
 public:
  static TParticleFunctionRef Create() { return std::make_shared<Derived>(); }
  static TClassId ClassId() { return reinterpret_cast<TClassId>(&Create); }
  TString GetClassName() const override { return Derived::kName; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || TParticleFunction::IsKindOf(id); }
};

// Width of operand 0, or 0 without operands.
uint8_t FirstWidth(int count, const uint8_t* widths) { return count > 0 && widths ? widths[0] : 0; }

// True when the stack's buffer holds n floats from operand i's start.
bool Within(TParticleStack& s, int i, int n) {
  return s.storage.offsets[s.base + i] + n <= TParticleStack::kFloats;
}

// Stores operand 0 in the particle's table at the float offset in operand 1. Nothing is pushed, so
// all three operands are dropped.
class FAssign : public TOperator<FAssign> {
 public:
  static constexpr const char* kName = "FAssign";
  uint8_t ResultWidth(int, const uint8_t*) const override { return 0; }
  bool Evaluate(TParticleAttributeBlock& block, TParticleStack& s) override {
    if (s.operandCount != 3) return false;
    int w = s.Width(0);
    int64_t o = Trunc64(s.Operand(1)[0]);
    if (o < 0 || o + w > block.table.FloatCount()) return false;
    std::memmove(block.table.values + o, s.Operand(0), sizeof(float) * size_t(w));
    return true;
  }
};

// Yields 1 or 0 for two scalars. A comparison with NaN is false and gives 0.
template <class Derived, bool (*Compare)(float, float)>
class FCompare : public TOperator<Derived> {
 public:
  uint8_t ResultWidth(int, const uint8_t*) const override { return 1; }
  bool Evaluate(TParticleAttributeBlock&, TParticleStack& s) override {
    if (s.operandCount != 2 || s.Width(0) != 1 || s.Width(1) != 1) return false;
    float r = Compare(s.Operand(0)[0], s.Operand(1)[0]) ? 1.0f : 0.0f;
    return s.Push(&r, 1);
  }
};
bool Less(float a, float b) { return a < b; }
bool LessEqual(float a, float b) { return a <= b; }
class FLt : public FCompare<FLt, Less> {
 public:
  static constexpr const char* kName = "FLt";
};
class FLe : public FCompare<FLe, LessEqual> {
 public:
  static constexpr const char* kName = "FLe";
};

// a op b component by component over a's width, b read from the floats after a; in place.
template <class Derived, float (*Op)(float, float)>
class FPairwise : public TOperator<Derived> {
 public:
  uint8_t ResultWidth(int count, const uint8_t* widths) const override { return FirstWidth(count, widths); }
  bool Evaluate(TParticleAttributeBlock&, TParticleStack& s) override {
    int w = s.Width(0);
    if (s.operandCount != 2 || !Within(s, 0, 2 * w)) return false;
    // For (1, 2) + (10, 20) the stack holds 1, 2, 10, 20; the first two become 11 and 22, and
    // PushInPlace keeps just those.
    float* a = s.Operand(0);
    const float* b = a + w;
    for (int i = 0; i < w; ++i) a[i] = Op(a[i], b[i]);
    return s.PushInPlace(w);
  }
};
float Add(float a, float b) { return a + b; }
float Sub(float a, float b) { return a - b; }
class FAdd : public FPairwise<FAdd, Add> {
 public:
  static constexpr const char* kName = "FAdd";
};
class FSub : public FPairwise<FSub, Sub> {
 public:
  static constexpr const char* kName = "FSub";
};

// a times or over a scalar; in place.
template <class Derived, bool kDivide>
class FScale : public TOperator<Derived> {
 public:
  uint8_t ResultWidth(int count, const uint8_t* widths) const override { return FirstWidth(count, widths); }
  bool Evaluate(TParticleAttributeBlock&, TParticleStack& s) override {
    if (s.operandCount != 2 || s.Width(1) != 1) return false;
    int w = s.Width(0);
    float* a = s.Operand(0);
    float k = s.Operand(1)[0];
    for (int i = 0; i < w; ++i) a[i] = kDivide ? a[i] / k : a[i] * k;
    return s.PushInPlace(w);
  }
};
class FMul : public FScale<FMul, false> {
 public:
  static constexpr const char* kName = "FMul";
};
class FDiv : public FScale<FDiv, true> {
 public:
  static constexpr const char* kName = "FDiv";
};

class FUnm : public TOperator<FUnm> {
 public:
  static constexpr const char* kName = "FUnm";
  uint8_t ResultWidth(int count, const uint8_t* widths) const override { return FirstWidth(count, widths); }
  bool Evaluate(TParticleAttributeBlock&, TParticleStack& s) override {
    if (s.operandCount != 1) return false;
    int w = s.Width(0);
    float* a = s.Operand(0);
    for (int i = 0; i < w; ++i) a[i] = -a[i];
    return s.PushInPlace(w);
  }
};

// Reads one float by a 1-based index, from one of two places chosen by the sign of the base. A
// base of 0 or more is an offset into the particle's table; a negative one names a live parameter,
// so -2 means parameter 2.
class FIndex : public TOperator<FIndex> {
 public:
  static constexpr const char* kName = "FIndex";
  uint8_t ResultWidth(int, const uint8_t*) const override { return 1; }
  bool Evaluate(TParticleAttributeBlock& block, TParticleStack& s) override {
    if (s.operandCount != 2 || s.Width(0) != 1 || s.Width(1) != 1) return false;
    float base = s.Operand(0)[0];
    int64_t k = Trunc64(s.Operand(1)[0]) - 1;
    if (base >= 0) {
      // The low 8 bits of the base are the offset: base 5 and index 2 give float 6. The check
      // covers the whole table, not the width of the attribute at the base.
      int64_t i = (Trunc(base) & 0xFF) + k;
      if (i < 0 || i >= block.table.FloatCount()) {
        ParticleState().failure.Report(
            TString::Format("Out of range parameter index [%lld]", static_cast<long long>(k + 1)), __LINE__, __FILE__);
        return false;
      }
      float v = block.table.values[i];
      return s.Push(&v, 1);
    }
    // Negated in 64 bits, since a NaN or hugely negative base truncates to INT32_MIN, whose
    // negation doesn't fit an int.
    int64_t parameter = -Trunc64(base);
    TParticleFunction* f = parameter <= INT32_MAX ? s.Parameter(int(parameter)) : nullptr;
    if (!f) return false;
    if (k < 0 || k >= f->ResultWidth(0, nullptr)) {
      ParticleState().failure.Report(TString::Format("Out of range parameter index [%lld] when indexing %s",
                                                     static_cast<long long>(k + 1), f->mName.CStr()),
                                     __LINE__, __FILE__);
      return false;
    }
    uint8_t first = s.base;
    // Drops this operator's own operands so that the parameter writes its result at the same base.
    s.top = s.base;
    float v = 0;
    if (f->Evaluate(block, s)) {
      v = s.storage.values[s.storage.offsets[first] + k];
      // Evaluate moved base past its result; going back lets Push put the single component in that
      // slot.
      s.base = first;
      s.top = first;
    }
    return s.Push(&v, 1);
  }
};

// Picks one component of a vector on the stack, counting from 1: index 3 of (7, 8, 9) gives 9.
class FVIndex : public TOperator<FVIndex> {
 public:
  static constexpr const char* kName = "FVIndex";
  uint8_t ResultWidth(int, const uint8_t*) const override { return 1; }
  bool Evaluate(TParticleAttributeBlock&, TParticleStack& s) override {
    if (s.operandCount != 2) return false;
    int64_t k = Trunc64(s.Operand(1)[0]) - 1;
    if (k < 0 || k >= s.Width(0)) return false;
    float v = s.Operand(0)[k];
    return s.Push(&v, 1);
  }
};

// Writes a scalar into the particle's table, with the same offset arithmetic as FIndex, and leaves
// the value as the result. A negative base is refused, so parameters can be read but not written.
class FNewIndex : public TOperator<FNewIndex> {
 public:
  static constexpr const char* kName = "FNewIndex";
  uint8_t ResultWidth(int, const uint8_t*) const override { return 1; }
  bool Evaluate(TParticleAttributeBlock& block, TParticleStack& s) override {
    if (s.operandCount != 3 || s.Width(0) != 1 || s.Width(1) != 1 || s.Width(2) != 1) return false;
    float base = s.Operand(0)[0];
    if (base < 0) return false;
    int64_t i = (Trunc(base) & 0xFF) + Trunc64(s.Operand(1)[0]) - 1;
    if (i < 0 || i >= block.table.FloatCount()) return false;
    float v = s.Operand(2)[0];
    block.table.values[i] = v;
    return s.Push(&v, 1);
  }
};

class FTimeScale : public TOperator<FTimeScale> {
 public:
  static constexpr const char* kName = "FTimeScale";
  uint8_t ResultWidth(int count, const uint8_t* widths) const override { return FirstWidth(count, widths); }
  bool Evaluate(TParticleAttributeBlock& block, TParticleStack& s) override {
    if (s.operandCount != 1) return false;
    int w = s.Width(0);
    float* a = s.Operand(0);
    // Turns a rate per second into an amount for this frame: with a frameTime of 20 ms, 50 becomes
    // 1.
    float k = float(block.frameTime) / 1000.0f;
    for (int i = 0; i < w; ++i) a[i] *= k;
    return s.PushInPlace(w);
  }
};

class FAge : public TOperator<FAge> {
 public:
  static constexpr const char* kName = "FAge";
  uint8_t ResultWidth(int, const uint8_t*) const override { return 1; }
  bool Evaluate(TParticleAttributeBlock& block, TParticleStack& s) override {
    if (s.operandCount != 0) return false;
    float v = float(block.frameTime);
    return s.Push(&v, 1);
  }
};

class FExpire : public TOperator<FExpire> {
 public:
  static constexpr const char* kName = "FExpire";
  uint8_t ResultWidth(int, const uint8_t*) const override { return 1; }
  bool Evaluate(TParticleAttributeBlock& block, TParticleStack& s) override {
    if (s.operandCount != 1 || s.Width(0) != 1) return false;
    float v = s.Operand(0)[0] != 0.0f || std::isnan(s.Operand(0)[0]) ? 1.0f : 0.0f;
    // The flag is only cleared here, not set; the run continues, so later instructions still
    // execute for this particle.
    if (v != 0) block.alive = 0;
    return s.Push(&v, 1);
  }
};

class FVec : public TOperator<FVec> {
 public:
  static constexpr const char* kName = "FVec";
  uint8_t ResultWidth(int, const uint8_t*) const override { return 1; }
  bool Evaluate(TParticleAttributeBlock&, TParticleStack& s) override {
    int n = s.operandCount;
    if (n < 1 || n > kMaxVector || !Within(s, 0, n)) return false;
    // Scalars already lie side by side, so joining them only rewrites the widths: three entries of
    // width 1 become one of width 3.
    return s.PushInPlace(n);
  }
};

// Takes the second point from the floats right after the first: (0, 0) and (3, 4) give 5.
class FDistance : public TOperator<FDistance> {
 public:
  static constexpr const char* kName = "FDistance";
  uint8_t ResultWidth(int, const uint8_t*) const override { return 1; }
  bool Evaluate(TParticleAttributeBlock&, TParticleStack& s) override {
    int w = s.Width(0);
    if (s.operandCount != 2 || !Within(s, 0, 2 * w)) return false;
    const float* a = s.Operand(0);
    float sum = 0;
    for (int i = 0; i < w; ++i) sum += (a[i] - a[w + i]) * (a[i] - a[w + i]);
    float v = std::sqrt(sum);
    return s.Push(&v, 1);
  }
};

// Steps from a towards b over n evaluations and then starts again. With a 0, b 1 and n 4, the open
// form gives 0, 0.25, 0.5, 0.75 and the closed one 0, 1/3, 2/3, 1. Only the first component of
// each end is used.
template <class Derived, bool kClosed>
class FCycle : public TOperator<Derived> {
 public:
  uint8_t ResultWidth(int, const uint8_t*) const override { return 1; }
  bool Evaluate(TParticleAttributeBlock&, TParticleStack& s) override {
    int w = s.Width(0);
    if (s.operandCount != 3 || w < 1 || !Within(s, 0, 2 * w)) return false;
    float a = s.Operand(0)[0], b = s.Operand(0)[w];
    float n = s.Operand(2)[0];
    float c = float(mCounter);
    float v = a + c / (kClosed ? n - 1 : n) * (b - a);
    ++mCounter;
    if (float(mCounter) + 1 > n) mCounter = 0;
    return s.Push(&v, 1);
  }

 private:
  // Belongs to the operator object, not to a particle, so particles run by the same program take
  // successive values.
  uint32_t mCounter = 0;
};
class FOpenCycle : public FCycle<FOpenCycle, false> {
 public:
  static constexpr const char* kName = "FOpenCycle";
};
class FClosedCycle : public FCycle<FClosedCycle, true> {
 public:
  static constexpr const char* kName = "FClosedCycle";
};

class FAlpha : public TOperator<FAlpha> {
 public:
  static constexpr const char* kName = "FAlpha";
  uint8_t ResultWidth(int, const uint8_t*) const override { return 4; }
  bool Evaluate(TParticleAttributeBlock&, TParticleStack& s) override {
    int w = s.Width(0);
    if (s.operandCount < 1 || w < 3 || !Within(s, 0, w + 1)) return false;
    const float* c = s.Operand(0);
    // The fourth value is the float right after operand 0, so a colour of width 4 has its own
    // alpha replaced by operand 1.
    float v[4] = {c[0], c[1], c[2], c[w]};
    return s.Push(v, 4);
  }
};

// Reports its operands as text and pushes nothing; (1, 2) and 3 print as (1.000000,2.000000)
// (3.000000).
class FDebug : public TOperator<FDebug> {
 public:
  static constexpr const char* kName = "FDebug";
  uint8_t ResultWidth(int, const uint8_t*) const override { return 0; }
  bool Evaluate(TParticleAttributeBlock&, TParticleStack& s) override {
    TString text;
    for (int i = 0; i < s.operandCount; ++i) {
      text += "(";
      for (int j = 0; j < s.Width(i); ++j) text += TString::Format(j == 0 ? "%f" : ",%f", double(s.Operand(i)[j]));
      text += ") ";
    }
    ParticleState().failure.Report(TString::Format("Particle Values: %s", text.CStr()));
    return true;
  }
};

class FRange : public TOperator<FRange> {
 public:
  static constexpr const char* kName = "FRange";
  uint8_t ResultWidth(int count, const uint8_t* widths) const override { return FirstWidth(count, widths); }
  bool Evaluate(TParticleAttributeBlock&, TParticleStack& s) override {
    int w = s.Width(0);
    if (s.operandCount != 2 || s.Width(1) != w) return false;
    float* a = s.Operand(0);
    const float* b = s.Operand(1);
    // Each component draws its own random number, so results spread over the box between a and b
    // rather than along the line. Without a random source the draw is 0 and a is returned.
    for (int i = 0; i < w; ++i) a[i] += float(ParticleUnitRandom()) * (b[i] - a[i]);
    return s.PushInPlace(w);
  }
};

class FPick : public TOperator<FPick> {
 public:
  static constexpr const char* kName = "FPick";
  uint8_t ResultWidth(int count, const uint8_t* widths) const override { return FirstWidth(count, widths); }
  bool Evaluate(TParticleAttributeBlock&, TParticleStack& s) override {
    int n = s.operandCount;
    if (n < 1 || !ParticleRandom()) return false;
    // Three operands and a draw of 0.7 give 2.1, so operand 2. The min keeps a product that
    // reaches n inside the operands.
    int k = std::min(n - 1, int(ParticleRandom()->NextDouble() * n));
    return s.Push(s.Operand(k), s.Width(k));
  }
};

// Takes a time, a start value and then pairs of duration and next value, and interpolates inside
// the pair the time falls in. Time 30 with 0, 20, 10, 20, 50 uses up the first 20, leaving 10, and
// goes halfway from 10 to 50, giving 30. Past the last pair the last value holds.
class FFade : public TOperator<FFade> {
 public:
  static constexpr const char* kName = "FFade";
  uint8_t ResultWidth(int count, const uint8_t* widths) const override {
    return count > 1 && widths ? widths[1] : 0;
  }
  bool Evaluate(TParticleAttributeBlock&, TParticleStack& s) override {
    int n = s.operandCount;
    if (n < 2) return false;
    int w = s.Width(1);
    if (w > kMaxVector) return false;
    float remaining = std::max(0.0f, s.Operand(0)[0]);
    const float* u = s.Operand(1);
    float out[kMaxVector];
    int i = 2;
    for (; i + 1 < n; i += 2) {
      float d = s.Operand(i)[0];
      const float* next = s.Operand(i + 1);
      if (s.Width(i + 1) != w) return false;
      // The remaining time is never negative here, so a duration of 0 is passed over and does not
      // divide.
      if (d > remaining) {
        for (int c = 0; c < w; ++c) out[c] = u[c] + remaining / d * (next[c] - u[c]);
        return s.Push(out, w);
      }
      remaining -= d;
      u = next;
    }
    std::memcpy(out, u, sizeof(float) * size_t(w));
    return s.Push(out, w);
  }
};

class F2dRadius : public TOperator<F2dRadius> {
 public:
  static constexpr const char* kName = "F2dRadius";
  uint8_t ResultWidth(int, const uint8_t*) const override { return 2; }
  bool Evaluate(TParticleAttributeBlock&, TParticleStack& s) override {
    int n = s.operandCount;
    if (n < 1 || n > 2 || s.Width(0) != 1 || (n == 2 && s.Width(1) != 2)) return false;
    float r = s.Operand(0)[0];
    // A random angle at a fixed distance gives points on the circle, not inside it.
    float theta = float(2.0 * M_PI) * float(ParticleUnitRandom());
    float v[2] = {r * std::cos(theta), r * std::sin(theta)};
    return s.Push(v, 2);
  }
};

class F2dRotation : public TOperator<F2dRotation> {
 public:
  static constexpr const char* kName = "F2dRotation";
  uint8_t ResultWidth(int, const uint8_t*) const override { return 2; }
  bool Evaluate(TParticleAttributeBlock&, TParticleStack& s) override {
    if (s.operandCount < 1 || s.Width(0) != 1) return false;
    float a = s.Operand(0)[0];
    float v[2] = {std::cos(a), std::sin(a)};
    return s.Push(v, 2);
  }
};

struct TOperatorEntry {
  const char* name;
  TParticleCreator create;
};

// The first kFirstScriptOperator entries are the ones before the script functions, so an entry
// added among them has to raise that constant. fLess and fLessEqual are second names for the
// creators of lt and le.
const TOperatorEntry kOperators[] = {
    {"assign", &FAssign::Create},   {"lt", &FLt::Create},
    {"le", &FLe::Create},           {"add", &FAdd::Create},
    {"unm", &FUnm::Create},         {"mul", &FMul::Create},
    {"div", &FDiv::Create},         {"sub", &FSub::Create},
    {"index", &FIndex::Create},     {"vindex", &FVIndex::Create},
    {"newindex", &FNewIndex::Create},
    // Script functions from here on.
    {"fTimeScale", &FTimeScale::Create}, {"fAge", &FAge::Create},
    {"fPick", &FPick::Create},           {"fFade", &FFade::Create},
    {"fOpenCycle", &FOpenCycle::Create}, {"fClosedCycle", &FClosedCycle::Create},
    {"fAlpha", &FAlpha::Create},         {"fDebug", &FDebug::Create},
    {"fDistance", &FDistance::Create},   {"f2dRadius", &F2dRadius::Create},
    {"f2dRotation", &F2dRotation::Create}, {"fVec", &FVec::Create},
    {"fRange", &FRange::Create},         {"fExpire", &FExpire::Create},
    {"fLess", &FLt::Create},             {"fLessEqual", &FLe::Create},
};
constexpr int kFirstScriptOperator = 11;

}  // namespace

void TFailure::Report(const TString& message, int line, const char* file) {
  Log("%s(%d): %s", file, line, message.CStr());
}

void TFailure::Report(const TString& message) { Log("%s", message.CStr()); }

TRandom* ParticleRandom() { return ParticleState().random; }
void SetParticleRandom(TRandom* random) { ParticleState().random = random; }
double ParticleUnitRandom() {
  return ParticleState().random ? ParticleState().random->Next() * 2.3283063671497593e-10 : 0.0;
}

TClassId TParticleFunction::ClassId() { return reinterpret_cast<TClassId>(&TParticleFunction::ClassId); }
TClassId TEmitterLocus::ClassId() { return reinterpret_cast<TClassId>(&TEmitterLocus::ClassId); }
TClassId TEmitterUp::ClassId() { return reinterpret_cast<TClassId>(&TEmitterUp::ClassId); }

void TParticleValueTable::SetWidths(uint32_t first, const uint8_t* source, uint32_t n) {
  if (first + n > uint32_t(kMaxEntries)) n = first < uint32_t(kMaxEntries) ? kMaxEntries - first : 0;
  // When the caller has already written into widths, only the offsets need rebuilding; memcpy onto
  // itself would be undefined.
  if (source != widths + first) std::memcpy(widths + first, source, n);
  count = first + n;
  // Each offset builds on the one before, so offsets[first] must already be right: widths 2, 1, 3
  // from 0 give 0, 2, 3, 6.
  for (uint32_t i = first; i < first + n; ++i) offsets[i + 1] = offsets[i] + widths[i];
}

TParticleStack::TParticleStack() {
  std::memset(mFloats, 0, sizeof mFloats);
  std::memset(mWidths, 0, sizeof mWidths);
  storage.values = mFloats;
  storage.widths = mWidths;
}

// Parameters count from 1, since handles store them negated and 0 is a table offset.
TParticleFunction* TParticleStack::Parameter(int n) const {
  if (!parameters || n < 1 || size_t(n) > parameters->size()) return nullptr;
  return (*parameters)[size_t(n - 1)];
}

bool TParticleStack::TakeOperands(int n) {
  // The operands stay where they are: with top 3 and n 2, base becomes 1. On false nothing has
  // changed.
  if (top < n) return false;
  base = uint8_t(top - n);
  operandCount = uint8_t(n);
  return true;
}

bool TParticleStack::Push(const float* floats, int w) {
  if (w < 0 || base >= kCapacity || w > RoomAtBase()) return false;
  // The source can lie in the stack itself, as in FPick, and overlap the target; memmove allows
  // that.
  std::memmove(storage.values + storage.offsets[base], floats, sizeof(float) * size_t(w));
  return PushInPlace(w);
}

bool TParticleStack::PushInPlace(int w) {
  if (w < 0 || w > 255 || base >= kCapacity || w > RoomAtBase()) return false;
  storage.widths[base] = uint8_t(w);
  // The end of the new entry is the start of the next, so a narrower result also moves where later
  // pushes land.
  storage.offsets[base + 1] = storage.offsets[base] + w;
  storage.count = base + 1u;
  ++base;
  top = base;
  return true;
}

uint8_t FGetParticleParam::ResultWidth(int, const uint8_t*) const { return uint8_t(HandleWidth(mHandle)); }

bool FGetParticleParam::Evaluate(TParticleAttributeBlock& block, TParticleStack& stack) {
  int base = HandleBase(mHandle);
  if (base < 0) {
    // A negative base names a parameter, which is evaluated anew and pushes its own result.
    TParticleFunction* f = stack.Parameter(-base);
    return f && f->Evaluate(block, stack);
  }
  int offset = base & 0xFF, width = HandleWidth(mHandle);
  if (offset + width > block.table.FloatCount()) return false;
  return stack.Push(block.table.values + offset, width);
}

bool TEmitterVector::Evaluate(TParticleAttributeBlock&, TParticleStack& stack) {
  // mValue is read at each call, so programs follow its current value.
  float v[2] = {mValue.x, mValue.y};
  return stack.Push(v, 2);
}

bool RunParticleProgram(TParticleProgram& program, TParticleAttributeBlock& block, TParticleStack& stack) {
  for (TParticleInstruction& step : program) {
    if (!stack.TakeOperands(step.operandCount)) {
      // A program can run many times, so a shortage is logged once per instruction, not on each
      // run.
      if (!step.reported) {
        ParticleState().failure.Report(TString::Format("Particle operator %s needs %d operands; the stack holds %d",
                                                       step.function->GetClassName().CStr(), step.operandCount,
                                                       stack.top));
        step.reported = true;
      }
      return false;
    }
    if (!step.function->Evaluate(block, stack)) return false;
    // After a push base lies past the result; after an operator that pushed nothing it is still at
    // the first operand, so the operands go.
    stack.top = stack.base;
  }
  return true;
}

// Gives null for an unknown name. Each call of the creator makes a new operator, so two uses of
// fOpenCycle count separately.
TParticleCreator FindParticleOperator(const TString& name) {
  for (const TOperatorEntry& e : kOperators)
    if (name == e.name) return e.create;
  return nullptr;
}

const std::vector<TString>& ParticleOperatorNames() {
  // Built once, in table order, so that FirstScriptOperator is also an index into this list.
  static const std::vector<TString> names = [] {
    std::vector<TString> out;
    for (const TOperatorEntry& e : kOperators) out.emplace_back(e.name);
    return out;
  }();
  return names;
}

int FirstScriptOperator() { return kFirstScriptOperator; }
