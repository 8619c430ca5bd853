// The font files built into the program: Inter (Regular, Medium, SemiBold, Italic), JetBrains Mono
// (Regular, Medium, Italic), the Lucide icon font and DejaVu Sans as the last fallback. Nothing is
// read from disk at run time.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tessel_ui::embedded {

struct Face {
    std::string_view name;               // "Inter-Regular", "lucide", ...
    std::span<const std::uint8_t> bytes; // the whole TrueType/OpenType file
};

std::span<const Face> faces();

// The bytes of the face of that name; empty when there is none.
std::span<const std::uint8_t> face(std::string_view name);

}  // namespace tessel_ui::embedded
