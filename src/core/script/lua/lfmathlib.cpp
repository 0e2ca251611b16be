// The math library (angles in radians) and the global `__pow`.
#include <cmath>
#include <cstdint>

#include "core/script/lua/lfauxlib.h"
#include "core/script/lua/lflualib.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// F is a template argument, so each wrapped function yields its own function of the plain type
// that luaL_reg holds. A bad argument raises its error before F runs.
template <double (*F)(double)>
int unary(lua_State* L) {
  lua_pushnumber(L, F(luaL_checknumber(L, 1)));
  return 1;
}

template <double (*F)(double, double)>
int binary(lua_State* L) {
  lua_pushnumber(L, F(luaL_checknumber(L, 1), luaL_checknumber(L, 2)));
  return 1;
}

double absOf(double x) { return std::fabs(x); }
double ceilOf(double x) { return std::ceil(x); }
double floorOf(double x) { return std::floor(x); }
double modOf(double a, double b) {
  // Whole numbers within 2^53 divide exactly as integers (much faster than fmod); the result
  // keeps the dividend's sign, zero included.
  constexpr double kExact = 9007199254740992.0;
  // The bounds keep the casts below in range and turn away NaN and infinities, and b != 0 keeps
  // the integer remainder from dividing by zero; those cases go to fmod.
  if (a > -kExact && a < kExact && b > -kExact && b < kExact && b != 0) {
    auto ia = static_cast<int64_t>(a), ib = static_cast<int64_t>(b);
    if (static_cast<double>(ia) == a && static_cast<double>(ib) == b) {
      double r = static_cast<double>(ia % ib);
      // Integer zero has no sign, so it is restored from a: -7 and 3 give -1, while -6 and 3 give
      // -0.0.
      return r == 0 ? std::copysign(0.0, a) : r;
    }
  }
  return std::fmod(a, b);
}
double sqrtOf(double x) { return std::sqrt(x); }
double logOf(double x) { return std::log(x); }
double log10Of(double x) { return std::log10(x); }
double expOf(double x) { return std::exp(x); }
double powOf(double a, double b) { return std::pow(a, b); }
double sinOf(double x) { return std::sin(x); }
double cosOf(double x) { return std::cos(x); }
double tanOf(double x) { return std::tan(x); }
double asinOf(double x) { return std::asin(x); }
double acosOf(double x) { return std::acos(x); }
double atanOf(double x) { return std::atan(x); }
double atan2Of(double y, double x) { return std::atan2(y, x); }
double degOf(double x) { return x / (kPi / 180.0); }
double radOf(double x) { return x * (kPi / 180.0); }

int math_min(lua_State* L) {
  int n = lua_gettop(L);
  lua_Number best = luaL_checknumber(L, 1);
  for (int i = 2; i <= n; i++) {
    lua_Number d = luaL_checknumber(L, i);
    // Comparing with NaN is false, so a NaN is passed over unless it is the first argument, which
    // then stays the result.
    if (d < best) best = d;
  }
  lua_pushnumber(L, best);
  return 1;
}

int math_max(lua_State* L) {
  int n = lua_gettop(L);
  lua_Number best = luaL_checknumber(L, 1);
  for (int i = 2; i <= n; i++) {
    lua_Number d = luaL_checknumber(L, i);
    if (d > best) best = d;
  }
  lua_pushnumber(L, best);
  return 1;
}

// Returns two results, mantissa then exponent: 8 gives 0.5 and 4, since 0.5 * 2^4 = 8.
int math_frexp(lua_State* L) {
  int e;
  lua_pushnumber(L, std::frexp(luaL_checknumber(L, 1), &e));
  lua_pushnumber(L, e);
  return 2;
}

int math_ldexp(lua_State* L) {
  lua_pushnumber(L, std::ldexp(luaL_checknumber(L, 1), luaL_checkint(L, 2)));
  return 1;
}

// ---------------------------------------------------------------------------------------------
// random and randomseed share a generator kept in a userdata upvalue: a 32-bit linear
// congruential generator giving 15-bit values, seeded with 1.

constexpr uint32_t kRandMax = 32767;

uint32_t* generator(lua_State* L) { return static_cast<uint32_t*>(lua_touserdata(L, lua_upvalueindex(1))); }

// Relies on unsigned arithmetic wrapping modulo 2^32. The result is bits 16 to 30 of the new
// state: state 1 becomes 2745024, which gives 41.
uint32_t nextRandom(uint32_t* state) {
  *state = *state * 214013u + 2531011u;
  return (*state >> 16) & kRandMax;
}

int math_random(lua_State* L) {
  // The modulo turns 32767 into 0, so r stays below 1, as the interval formulas need. The step
  // comes before the arguments are looked at, so a call that fails also advances the sequence.
  lua_Number r = static_cast<lua_Number>(nextRandom(generator(L)) % kRandMax) / static_cast<lua_Number>(kRandMax);
  switch (lua_gettop(L)) {
    case 0:
      lua_pushnumber(L, r);
      break;
    case 1: {
      int u = luaL_checkint(L, 1);
      luaL_argcheck(L, 1 <= u, 1, "interval is empty");
      lua_pushnumber(L, std::floor(r * u) + 1);
      break;
    }
    case 2: {
      int l = luaL_checkint(L, 1);
      int u = luaL_checkint(L, 2);
      luaL_argcheck(L, l <= u, 2, "interval is empty");
      // Converting u first makes the width a double, so bounds such as INT_MIN and INT_MAX do not
      // overflow int. For l = -2 and u = 2 the width is 5 and results run from -2 to 2.
      lua_pushnumber(L, std::floor(r * (static_cast<lua_Number>(u) - l + 1)) + l);
      break;
    }
    default:
      return luaL_error(L, "wrong number of arguments");
  }
  return 1;
}

int math_randomseed(lua_State* L) {
  *generator(L) = static_cast<uint32_t>(luaL_checkint(L, 1));
  return 0;
}

const luaL_reg mathlib[] = {
    {"abs", unary<absOf>},
    {"ceil", unary<ceilOf>},
    {"floor", unary<floorOf>},
    {"mod", binary<modOf>},
    {"sqrt", unary<sqrtOf>},
    {"min", math_min},
    {"max", math_max},
    {"log", unary<logOf>},
    {"log10", unary<log10Of>},
    {"exp", unary<expOf>},
    {"pow", binary<powOf>},
    {"sin", unary<sinOf>},
    {"cos", unary<cosOf>},
    {"tan", unary<tanOf>},
    {"asin", unary<asinOf>},
    {"acos", unary<acosOf>},
    {"atan", unary<atanOf>},
    {"atan2", binary<atan2Of>},
    {"deg", unary<degOf>},
    {"rad", unary<radOf>},
    {"frexp", math_frexp},
    {"ldexp", math_ldexp},
    {nullptr, nullptr},
};

const luaL_reg randomlib[] = {
    {"random", math_random},
    {"randomseed", math_randomseed},
    {nullptr, nullptr},
};

}  // namespace

int luaopen_math(lua_State* L) {
  int top = lua_gettop(L);
  luaL_openlib(L, LUA_MATHLIBNAME, mathlib, 0);
  *static_cast<uint32_t*>(lua_newuserdata(L, sizeof(uint32_t))) = 1;
  // A null name adds the functions to the table just below the upvalue. Both closures share the
  // one userdata, so randomseed steers random, and the call pops it, leaving the table on top.
  luaL_openlib(L, nullptr, randomlib, 1);
  lua_pushliteral(L, "pi");
  lua_pushnumber(L, kPi);
  lua_rawset(L, -3);
  // The key waits on the stack under the lookup of pow, so the final rawset finds key and function
  // in order.
  lua_pushliteral(L, "__pow");
  lua_pushliteral(L, "pow");
  lua_rawget(L, -3);
  lua_rawset(L, LUA_GLOBALSINDEX);
  lua_settop(L, top);
  return 0;
}
