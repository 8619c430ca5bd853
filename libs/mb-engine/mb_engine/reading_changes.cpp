#include <mb_engine/reading_changes.hpp>

#include <atomic>

namespace mb_engine::model {
namespace {

// Origins are never 0, the origin of a reader that has seen nothing.
std::uint64_t fresh_origin() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

}  // namespace

ReadingChanges::ReadingChanges() : origin_(fresh_origin()) {}

ReadingChanges::Entry& ReadingChanges::next() {
    Entry& e = entries_[count_ % kept];
    ++count_;
    return e;
}

void ReadingChanges::note(std::span<const std::uint32_t> registers) {
    Entry& e = next();
    e.all = false;
    e.registers.assign(registers.begin(), registers.end());
}

void ReadingChanges::note_all() {
    Entry& e = next();
    e.all = true;
    e.registers.clear();
}

bool ReadingChanges::written_since(const Seen& seen, std::vector<std::uint32_t>& out) const {
    if (seen.origin != origin_ || seen.count > count_ || count_ - seen.count > kept) return false;
    for (std::uint64_t n = seen.count; n < count_; ++n) {
        const Entry& e = entries_[n % kept];
        if (e.all) return false;
        out.insert(out.end(), e.registers.begin(), e.registers.end());
    }
    return true;
}

}  // namespace mb_engine::model
