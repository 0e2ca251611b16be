// Particle programs: small function objects run in postfix order over a particle's attribute
// floats and an evaluation stack. Every instruction pops its operands and pushes at most one
// result; evaluation allocates nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/platform/tstring.h"
#include "core/platform/vecmath.h"
#include "core/render/asset.h"

class TRandom;
class TParticleFunction;

// Floats grouped in entries of a few floats each.
struct TParticleValueTable {
  static constexpr int kMaxEntries = 255;

  float* values = nullptr;
  uint8_t* widths = nullptr;
  int32_t offsets[kMaxEntries + 1] = {};
  uint32_t count = 0;

  // Copies n widths to entry first on and recomputes the offsets after it.
  void SetWidths(uint32_t first, const uint8_t* source, uint32_t n);
  // Floats in all entries.
  int32_t FloatCount() const { return offsets[count]; }
};

// The particle a program runs on.
struct TParticleAttributeBlock {
  TParticleValueTable table;  // the particle's floats, one entry per member
  uint32_t frameTime = 0;     // ms of this step; 0 in the init stream
  uint8_t alive = 1;          // cleared by fExpire
};

// The evaluation stack of one program pass, reused for every particle.
struct TParticleStack {
  static constexpr int kCapacity = 255;
  static constexpr int kFloats = 1020;

  TParticleStack();
  TParticleStack(const TParticleStack&) = delete;
  TParticleStack& operator=(const TParticleStack&) = delete;

  // Parameter function n (from 1) of the system, or null.
  TParticleFunction* Parameter(int n) const;
  // Makes the top n entries the current operands; false when fewer are on the stack.
  bool TakeOperands(int n);
  // Writes an entry of w floats at base (the floats may overlap the operands); false when the
  // stack is full.
  bool Push(const float* floats, int w);
  // Completes an entry of w floats already written at base's offset.
  bool PushInPlace(int w);
  // Operand i of the current instruction.
  float* Operand(int i) { return storage.values + storage.offsets[base + i]; }
  int Width(int i) const { return storage.widths[base + i]; }
  // Room for floats at base's offset.
  int RoomAtBase() const { return kFloats - storage.offsets[base]; }

  const std::vector<TParticleFunction*>* parameters = nullptr;
  TParticleValueTable storage;
  uint8_t base = 0;
  uint8_t top = 0;
  uint8_t operandCount = 0;

 private:
  float mFloats[kFloats];
  uint8_t mWidths[kCapacity];
};

class TParticleFunction {
 public:
  static TClassId ClassId();

  TParticleFunction() = default;
  virtual ~TParticleFunction() = default;
  TParticleFunction(const TParticleFunction&) = delete;
  TParticleFunction& operator=(const TParticleFunction&) = delete;

  virtual TString GetClassName() const { return "TParticleFunction"; }
  virtual bool IsKindOf(TClassId id) const { return id == ClassId(); }
  // Width of the entry pushed for operands of these widths (0: nothing pushed).
  virtual uint8_t ResultWidth(int count, const uint8_t* widths) const = 0;
  // Consumes the current operands and pushes the result; false when they don't fit.
  virtual bool Evaluate(TParticleAttributeBlock& block, TParticleStack& stack) = 0;

  TString mName;
};

using TParticleFunctionRef = std::shared_ptr<TParticleFunction>;
using TParticleCreator = TParticleFunctionRef (*)();

// One program step.
struct TParticleInstruction {
  TParticleFunctionRef function;
  const uint8_t* operandWidths = nullptr;  // compile time only
  uint8_t inlineWidths[3] = {};
  uint8_t operandCount = 0;
  bool reported = false;  // a too-short stack was logged for this step
};

using TParticleProgram = std::vector<TParticleInstruction>;

// Runs the program on one particle; false when an instruction failed (the rest is skipped).
bool RunParticleProgram(TParticleProgram& program, TParticleAttributeBlock& block,
                        TParticleStack& stack);

// Constants.
template <int N>
class FPush : public TParticleFunction {
 public:
  explicit FPush(const float* values) {
    for (int i = 0; i < N; ++i) mValues[i] = values[i];
  }
  uint8_t ResultWidth(int, const uint8_t*) const override { return N; }
  bool Evaluate(TParticleAttributeBlock&, TParticleStack& stack) override {
    return stack.Push(mValues, N);
  }

 private:
  float mValues[N];
};

// A member of the particle (handle base >= 0) or a parameter function (base < 0).
class FGetParticleParam : public TParticleFunction {
 public:
  explicit FGetParticleParam(uint32_t handle) : mHandle(handle) {}
  uint8_t ResultWidth(int, const uint8_t*) const override;
  bool Evaluate(TParticleAttributeBlock& block, TParticleStack& stack) override;

 private:
  uint32_t mHandle;
};

// Emitter position and up direction, written by the owning effect sprite.
class TEmitterVector : public TParticleFunction {
 public:
  explicit TEmitterVector(const TVec2& v) : mValue(v) {}
  uint8_t ResultWidth(int, const uint8_t*) const override { return 2; }
  bool Evaluate(TParticleAttributeBlock& block, TParticleStack& stack) override;
  TVec2 mValue;
};
class TEmitterLocus : public TEmitterVector {
 public:
  static TClassId ClassId();
  TEmitterLocus() : TEmitterVector(TVec2(400, 300)) {}
  TString GetClassName() const override { return "TEmitterLocus"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || TParticleFunction::IsKindOf(id); }
};
class TEmitterUp : public TEmitterVector {
 public:
  static TClassId ClassId();
  TEmitterUp() : TEmitterVector(TVec2(0, -1)) {}
  TString GetClassName() const override { return "TEmitterUp"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || TParticleFunction::IsKindOf(id); }
};

// Member handles: low 16 bits the signed base, high 16 bits the width.
inline uint32_t MakeMemberHandle(int base, int width) {
  return uint32_t(uint16_t(int16_t(base))) | uint32_t(uint16_t(width)) << 16;
}
inline int HandleBase(uint32_t handle) { return int16_t(handle & 0xFFFF); }
inline int HandleWidth(uint32_t handle) { return int(handle >> 16); }

// The operator creator of a script name ("add", "fFade"...), or null.
TParticleCreator FindParticleOperator(const TString& name);
// The names with creators, in registration order: the eleven node operators, then the functions
// scripts call by name.
const std::vector<TString>& ParticleOperatorNames();
// Where the first script function name starts in ParticleOperatorNames.
int FirstScriptOperator();

// Reports operator failures to the log.
class TFailure {
 public:
  virtual ~TFailure() = default;
  // "%s(%d): %s": file, line, message.
  virtual void Report(const TString& message, int line, const char* file);
  virtual void Report(const TString& message);
};

// The generator shared by every particle system; null while none exists.
TRandom* ParticleRandom();
void SetParticleRandom(TRandom* random);
// A unit random in [0, 1) from the next 32-bit output.
double ParticleUnitRandom();
