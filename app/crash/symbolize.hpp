// Names for the addresses of a captured stack: the function from the symbol tables and, where the
// program carries debug information, the source file and line.
#pragma once

#include <string>
#include <vector>

namespace halvex::crash {

struct FrameName {
    std::string function;  // demangled; "<unknown>" when no symbol covers the address
    std::string location;  // "file:line", else "module (+0xoffset)"
};

// Looks up each return address of this process.
std::vector<FrameName> symbolize(const std::vector<void*>& addresses);

}  // namespace halvex::crash
