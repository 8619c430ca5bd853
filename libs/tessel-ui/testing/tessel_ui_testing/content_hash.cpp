#include <tessel_ui_testing/content_hash.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace tessel_ui::testing {
namespace {

constexpr std::uint64_t odd_a = 0x9e3779b97f4a7c15ull;  // the golden ratio's fraction, odd
constexpr std::uint64_t odd_b = 0xbf58476d1ce4e5b9ull;
constexpr std::uint64_t odd_c = 0x94d049bb133111ebull;

// Each step is a bijection of the lane for a fixed word, so two inputs that differ in one word
// always leave that lane different.
std::uint64_t step(std::uint64_t lane, std::uint64_t word) { return std::rotl(lane ^ (word * odd_b), 29) * odd_a; }

std::uint64_t finish(std::uint64_t h) {
    h = (h ^ (h >> 30)) * odd_b;
    h = (h ^ (h >> 27)) * odd_c;
    return h ^ (h >> 31);
}

}  // namespace

std::uint64_t content_hash(std::span<const std::byte> bytes) {
    // Four independent lanes keep the multiplier busy on a buffer of megabytes.
    std::array<std::uint64_t, 4> lanes{odd_a, odd_b, odd_c, odd_a ^ odd_b};
    constexpr std::size_t block = sizeof(std::uint64_t) * 4;
    std::size_t at = 0;
    for (; at + block <= bytes.size(); at += block)
        for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + at + lane * sizeof word, sizeof word);
            lanes[lane] = step(lanes[lane], word);
        }
    std::uint64_t h = finish(bytes.size() * odd_c);
    for (std::uint64_t lane : lanes) h = step(h, finish(lane));
    for (; at < bytes.size(); at += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, std::min(sizeof word, bytes.size() - at));
        h = step(h, word);
    }
    return finish(h);
}

}  // namespace tessel_ui::testing
