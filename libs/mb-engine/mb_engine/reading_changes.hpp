// Which readings of a unit were written, change by change. Each answered block names the registers
// it carried, so that a view of a large map brings those registers up to date alone instead of
// comparing every reading after every reply. The record keeps the latest changes only: a view that
// fell further behind, or that last read another record (the unit's model was made again), is told
// so and compares everything.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace mb_engine::model {

class ReadingChanges {
public:
    // How many of the latest changes are kept.
    static constexpr std::size_t kept = 64;

    // Where a reader stands: the record it read and how many of its changes it had seen.
    struct Seen {
        std::uint64_t origin = 0;
        std::uint64_t count = 0;
        friend bool operator==(const Seen&, const Seen&) = default;
    };

    // A record of its own. A copy is the same record: it keeps the origin and the changes.
    ReadingChanges();

    // One change: the readings of `registers` (indices into the map's registers) were written.
    void note(std::span<const std::uint32_t> registers);
    // One change that may have written any reading.
    void note_all();

    Seen now() const { return {origin_, count_}; }

    // Appends the registers written after `seen` to `out` (a register written twice comes twice)
    // and returns true; false, with `out` as it may have grown, when that cannot be told: `seen`
    // is of another record, a change since wrote any reading, or a change since is no longer kept.
    bool written_since(const Seen& seen, std::vector<std::uint32_t>& out) const;

private:
    struct Entry {
        bool all = false;
        std::vector<std::uint32_t> registers;  // keeps its storage when the ring comes round
    };
    Entry& next();

    std::uint64_t origin_;
    std::uint64_t count_ = 0;
    std::array<Entry, kept> entries_{};  // change n (counted from 1) at (n - 1) % kept
};

}  // namespace mb_engine::model
