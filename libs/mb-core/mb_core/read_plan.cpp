// The read plan of a map: per table, registers in address order are gathered into spans that one
// request reads. A span takes the next register while the hole before it is at most 8 addresses
// (reading a few unused addresses costs less than another round trip) and the whole span stays
// within the map's largest read; a span longer than that is a single wide register, read in pieces.
#include <mb_core/map.hpp>

#include <algorithm>

namespace mb_core {
namespace {

constexpr std::uint32_t max_gap = 8;
constexpr std::uint32_t address_space = 65536;

// The map's largest read as a usable request size: 0 reads one at a time, nothing above the
// FC3/FC4 limit of 125 registers (Modbus Application Protocol V1.1b3 §6.3).
std::uint32_t read_cap(std::uint16_t max_per_read) { return std::clamp<std::uint32_t>(max_per_read, 1, 125); }

void close_span(std::vector<ReadBlock>& out, std::uint32_t start, std::uint32_t end, std::uint32_t cap,
                RegisterKind kind) {
    for (std::uint32_t at = start; at < end;) {
        const std::uint32_t count = std::min(cap, end - at);
        out.push_back({static_cast<std::uint16_t>(at), static_cast<std::uint16_t>(count), kind});
        at += count;
    }
}

}  // namespace

std::vector<const Register*> registers_of_kind(std::span<const Register> registers, RegisterKind kind) {
    std::vector<const Register*> out;
    for (const auto& r : registers)
        if (r.kind == kind) out.push_back(&r);
    std::stable_sort(out.begin(), out.end(), [](const Register* a, const Register* b) { return a->address < b->address; });
    return out;
}

std::vector<ReadBlock> plan_read_blocks(const Map& map, RegisterKind kind) {
    return plan_read_blocks(map.registers, kind, map.max_per_read);
}

std::vector<ReadBlock> plan_read_blocks(std::span<const Register> registers, RegisterKind kind, std::uint16_t max_per_read) {
    const std::uint32_t cap = read_cap(max_per_read);
    const std::vector<const Register*> regs = registers_of_kind(registers, kind);
    std::vector<ReadBlock> out;
    if (regs.empty()) return out;
    // A register at the top of the table is cut short at 65535.
    auto end_of = [](const Register* r) { return std::min<std::uint32_t>(r->address + r->word_count(), address_space); };

    std::uint32_t span_start = regs.front()->address, span_end = end_of(regs.front());
    for (std::size_t i = 1; i < regs.size(); ++i) {
        const std::uint32_t address = regs[i]->address, end = end_of(regs[i]);
        const std::uint32_t gap = address >= span_end ? address - span_end : 0;
        const std::uint32_t joined = std::max(span_end, end);
        if (gap <= max_gap && joined - span_start <= cap) {
            span_end = joined;
        } else {
            close_span(out, span_start, span_end, cap, kind);
            span_start = address;
            span_end = end;
        }
    }
    close_span(out, span_start, span_end, cap, kind);
    return out;
}

std::vector<RegisterKind> map_kinds(std::span<const Register> registers) {
    std::vector<RegisterKind> kinds;
    for (const auto& r : registers)
        if (std::find(kinds.begin(), kinds.end(), r.kind) == kinds.end()) kinds.push_back(r.kind);
    std::sort(kinds.begin(), kinds.end(),
              [](RegisterKind a, RegisterKind b) { return read_function(a) < read_function(b); });
    return kinds;
}

std::vector<ReadBlock> Map::read_blocks() const {
    std::vector<ReadBlock> plan;
    for (RegisterKind kind : map_kinds(registers)) {
        const auto blocks = plan_read_blocks(*this, kind);
        plan.insert(plan.end(), blocks.begin(), blocks.end());
    }
    return plan;
}

}  // namespace mb_core
