// Engine events as comparable, printable values for the pump tests.
#pragma once

#include "core/platform/event.h"

#include <ostream>

struct Ev {
  int type, code, x, y, flags;
  bool operator==(const Ev&) const = default;
};

inline Ev ToEv(const TEvent& event) { return {event.type, event.code, event.x, event.y, event.flags}; }

inline std::ostream& operator<<(std::ostream& out, const Ev& e) {
  return out << "{" << e.type << ", " << e.code << ", " << e.x << ", " << e.y << ", " << e.flags << "}";
}
