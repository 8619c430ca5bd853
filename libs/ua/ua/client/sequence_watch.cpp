#include <ua/client/sequence_watch.hpp>

#include <algorithm>

namespace ua::client {

std::uint32_t next_sequence(std::uint32_t n) { return n == 0xFFFFFFFFu ? 1 : n + 1; }
std::uint32_t previous_sequence(std::uint32_t n) { return n <= 1 ? 0xFFFFFFFFu : n - 1; }

namespace {

// Steps from `from` forward to `to` in the order that skips 0, read as a signed 32-bit number.
std::int64_t distance(std::uint32_t from, std::uint32_t to) {
    // Over the 2^32 - 1 numbers of the cycle: map 1..max onto 0..max-1 and count modulo the cycle.
    constexpr std::int64_t cycle = 0xFFFFFFFFll;
    std::int64_t steps = (static_cast<std::int64_t>(to) - 1) - (static_cast<std::int64_t>(from) - 1);
    steps = ((steps % cycle) + cycle) % cycle;
    if (steps > 0x7FFFFFFFll) steps -= cycle;
    return steps;
}

}  // namespace

SequenceGap SequenceWatch::observe(std::uint32_t sequence_number, bool consumes) {
    SequenceGap gap;
    if (sequence_number == 0) return gap;
    if (expected_) {
        const std::int64_t lost = distance(*expected_, sequence_number);
        gap.behind = lost < 0;
        if (lost > 0) {
            const auto fetched = static_cast<std::uint32_t>(std::min<std::int64_t>(lost, fetch_limit));
            gap.beyond = static_cast<std::uint64_t>(lost - fetched);
            gap.fetch.resize(fetched);
            std::uint32_t n = sequence_number;
            for (std::uint32_t i = fetched; i > 0; --i) gap.fetch[i - 1] = n = previous_sequence(n);
        }
    }
    expected_ = consumes ? next_sequence(sequence_number) : sequence_number;
    return gap;
}

void HandedOnNumbers::add(std::uint32_t sequence_number) {
    if (!numbers_.insert(sequence_number).second) return;
    order_.push_back(sequence_number);
    if (order_.size() > limit) {
        numbers_.erase(order_.front());
        order_.pop_front();
    }
}

void HandedOnNumbers::clear() {
    order_.clear();
    numbers_.clear();
}

}  // namespace ua::client
