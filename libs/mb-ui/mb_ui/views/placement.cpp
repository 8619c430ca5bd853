/*
 * Finds a free address, an unused name and a write group by searching a map's registers, changing
 * none of them. Addresses are handled as half-open spans in 32 bits, so that the end of the table,
 * 65536, can be represented. group_registers returns references into the caller's registers, which
 * must outlive the result and stay where they are.
 */
#include <mb_ui/views/placement.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

namespace mb_ui::views {
namespace {

constexpr std::uint32_t address_space = 65536;

struct Span {
    std::uint32_t begin = 0, end = 0;  // end exclusive
};

}  // namespace

std::optional<std::uint16_t> next_free_address(std::span<const mb_core::Register> registers, mb_core::RegisterKind table,
                                               std::uint32_t preferred, std::uint32_t width) {
    std::vector<Span> taken;
    // Only 0, `preferred` and the ends of taken spans need testing: any other fitting place could
    // slide down until it meets one of these. With 0-1 and 4-5 taken, width 2 and preferred 1, the
    // candidates are 0, 1, 2 and 6, and 2 is the answer.
    std::vector<std::uint32_t> candidates{0};
    if (preferred < address_space) candidates.push_back(preferred);
    for (const auto& r : registers) {
        if (r.kind != table) continue;
        const Span s{r.address, std::uint32_t{r.address} + r.word_count()};
        taken.push_back(s);
        if (s.end < address_space) candidates.push_back(s.end);
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    const auto fits = [&](std::uint32_t a) {
        // The sum is made in 64 bits so that a huge width cannot wrap. Once it passes, a + width
        // below fits in 32 bits.
        if (std::uint64_t{a} + width > address_space) return false;
        return std::none_of(taken.begin(), taken.end(), [&](const Span& s) { return a < s.end && s.begin < a + width; });
    };
    // Sorted candidates make the first hit the lowest one. The second loop drops the preference
    // and starts again from 0.
    for (const std::uint32_t a : candidates)
        if (a >= preferred && fits(a)) return static_cast<std::uint16_t>(a);
    for (const std::uint32_t a : candidates)
        if (fits(a)) return static_cast<std::uint16_t>(a);
    return std::nullopt;
}

std::string unique_register_name(std::span<const mb_core::Register> registers, std::string_view wanted) {
    // The views point into the registers' names, so the set must not outlive them.
    std::unordered_set<std::string_view> names;
    for (const auto& r : registers) names.insert(r.name);
    if (!names.contains(wanted)) return std::string(wanted);
    // Ends at the latest after one more try than there are names, as each n gives a different
    // candidate.
    for (std::size_t n = 2;; ++n) {
        std::string candidate = fmt::format("{}_{}", wanted, n);
        if (!names.contains(candidate)) return candidate;
    }
}

}  // namespace mb_ui::views

namespace mb_ui::views::device::block {

std::optional<WriteGroup> group_registers(std::span<const mb_core::Register> registers) {
    const auto first = std::find_if(registers.begin(), registers.end(), [](const auto& r) { return r.group && r.writable; });
    if (first == registers.end()) return std::nullopt;
    WriteGroup out{*first->group, {}};
    for (auto it = first; it != registers.end(); ++it)
        if (it->group == out.name) out.members.emplace_back(*it);
    // The members may begin with an address below that of the writable register which chose the
    // group.
    std::stable_sort(out.members.begin(), out.members.end(),
                     [](const mb_core::Register& a, const mb_core::Register& b) { return a.address < b.address; });
    return out;
}

}  // namespace mb_ui::views::device::block
