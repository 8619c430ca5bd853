// The sequence numbers of one subscription's notification messages (OPC 10000-4 §7.21): which
// numbers a message shows to be missing, and which messages were handed on already. Numbers run
// 1 to 4,294,967,295 and start again at 1; a keep-alive carries the number the next message will
// use and consumes none.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_set>
#include <vector>

namespace ua::client {

// The numbers after `n` and before it in the wrapping order (0 is never a sequence number).
std::uint32_t next_sequence(std::uint32_t n);
std::uint32_t previous_sequence(std::uint32_t n);

struct SequenceGap {
    // The numbers to fetch again, oldest first: the last `fetch_limit` numbers before the message.
    std::vector<std::uint32_t> fetch;
    // Lost numbers older than those: gone for good, to be counted as lost.
    std::uint64_t beyond = 0;
    // The number was behind the expected one: the watch goes on from it.
    bool behind = false;
};

class SequenceWatch {
public:
    static constexpr std::uint32_t fetch_limit = 64;

    // Takes the next message's number; `consumes` is false for a keep-alive. A message behind
    // the expected number (a server that restarted its numbering) only resets the watch.
    SequenceGap observe(std::uint32_t sequence_number, bool consumes);
    void reset() { expected_.reset(); }
    std::optional<std::uint32_t> expected() const { return expected_; }

private:
    std::optional<std::uint32_t> expected_;
};

// The numbers of the last `limit` messages handed on. After a broken channel a message can come
// twice, fetched by Republish and sent once more through Publish: its number tells the copy.
class HandedOnNumbers {
public:
    static constexpr std::size_t limit = 1024;

    bool contains(std::uint32_t sequence_number) const { return numbers_.contains(sequence_number); }
    void add(std::uint32_t sequence_number);
    void clear();

private:
    std::deque<std::uint32_t> order_;  // oldest first
    std::unordered_set<std::uint32_t> numbers_;
};

}  // namespace ua::client
