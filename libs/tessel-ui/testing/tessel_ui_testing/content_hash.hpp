// A fast 64-bit hash of a run of bytes: names font faces by their content and checks cached files.
// Not for anything an adversary chooses; every change to one aligned word changes the value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tessel_ui::testing {

std::uint64_t content_hash(std::span<const std::byte> bytes);

}  // namespace tessel_ui::testing
