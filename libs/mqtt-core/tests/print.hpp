// Readable failure output for the codec's values in test assertions.
#pragma once

#include <mqtt_core/wire_field.hpp>

#include <ostream>

namespace mqtt_core {

inline void PrintTo(const WireField& f, std::ostream* os) {
    *os << (f.section ? "§" : "") << f.name << " | " << f.encoding << " | " << f.value << " [" << f.start << ", "
        << f.end << ") kind " << int(f.kind) << " depth " << int(f.depth);
}

}  // namespace mqtt_core
