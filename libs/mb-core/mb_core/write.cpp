#include <mb_core/write.hpp>

#include <mb_core/value.hpp>

#include <hvx_core/shortest_decimal.hpp>

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace mb_core::write {
namespace {

constexpr std::size_t max_values = pdu::max_write_registers;
constexpr std::uint64_t address_space = 65536;

// A register [address, address + width) lies wholly inside the block [start, end).
bool inside(const Register& r, std::uint64_t start, std::uint64_t end) {
    return start <= r.address && r.address + std::uint64_t{r.word_count()} <= end;
}

}  // namespace

std::string WriteError::fmt() const {
    struct {
        std::string operator()(const Broadcast&) const {
            return "unit 0 is broadcast: every device on the line would apply it, and none answers";
        }
        std::string operator()(const UnitRange& e) const { return ::fmt::format("unit {} is outside 1..=247", e.unit); }
        std::string operator()(const NoValues&) const { return "no values"; }
        std::string operator()(const TooMany& e) const {
            return ::fmt::format("{} values: one FC16 carries at most 123", e.count);
        }
        std::string operator()(const PastEnd&) const { return "block runs past address 65535"; }
        std::string operator()(const NotInMap& e) const { return ::fmt::format("address {} is not in the map", e.address); }
        std::string operator()(const NotWritable& e) const { return ::fmt::format("{} is not writable", e.name); }
        std::string operator()(const PartlyInside& e) const {
            return ::fmt::format("{} is only partly inside the block", e.name);
        }
        // The value as the register shows its values; the limits as the map holds them, in their
        // shortest form ("-inf..=100", not "-inf..=100.0").
        std::string operator()(const OutOfLimits& e) const {
            return ::fmt::format("{}: {} is outside {}..={}", e.name, e.rule.text(e.value),
                                 hvx_core::shortest_decimal::plain(e.min), hvx_core::shortest_decimal::plain(e.max));
        }
        std::string operator()(const Invalid& e) const { return ::fmt::format("{}: {}", e.subject, e.reason); }
        std::string operator()(const GroupSplit& e) const {
            return ::fmt::format("group \"{}\" must be written together; the block covers only part of it", e.group);
        }
    } visit;
    return std::visit(visit, value);
}

std::vector<BlockPlan> plan_writes(std::span<const BlockInput> blocks, std::span<const Register> registers,
                                   bool allow_broadcast) {
    std::vector<const Register*> holding;
    for (const auto& r : registers)
        if (r.kind == RegisterKind::Holding) holding.push_back(&r);

    std::vector<BlockPlan> plans;
    plans.reserve(blocks.size());
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        const BlockInput& block = blocks[index];
        BlockPlan& plan = plans.emplace_back();
        plan.index = index;
        // Built in place: g++ 12 warns falsely about moving a whole variant of strings.
        auto add = [&]<class T>(T issue) { plan.issues.emplace_back().value.template emplace<T>(std::move(issue)); };

        if (!allow_broadcast && block.unit == 0) add(WriteError::Broadcast{});
        if (block.unit > 247) add(WriteError::UnitRange{block.unit});
        if (block.values.empty()) {
            add(WriteError::NoValues{});
            continue;
        }
        if (block.values.size() > max_values) add(WriteError::TooMany{block.values.size()});
        const std::uint64_t start = block.start;
        const std::uint64_t end = start + block.values.size();
        if (end > address_space) add(WriteError::PastEnd{});
        const std::uint64_t stop = std::min(end, address_space);  // addresses past 65535 do not exist

        // Which addresses of the block some holding register covers.
        std::vector<bool> covered(stop - start, false);
        for (const Register* r : holding) {
            const std::uint64_t lo = std::max<std::uint64_t>(r->address, start);
            const std::uint64_t hi = std::min<std::uint64_t>(r->address + std::uint64_t{r->word_count()}, stop);
            for (std::uint64_t a = lo; a < hi; ++a) covered[a - start] = true;
        }
        for (std::uint64_t a = start; a < stop; ++a)
            if (!covered[a - start]) add(WriteError::NotInMap{static_cast<std::uint16_t>(a)});
        if (holding.empty()) continue;

        std::vector<std::string> groups;
        for (const Register* r : holding) {
            const std::uint64_t width = r->word_count();
            if (!(r->address < end && r->address + width > start)) continue;
            if (!r->writable) {
                add(WriteError::NotWritable{r->name});
                continue;
            }
            if (!inside(*r, start, end)) {
                add(WriteError::PartlyInside{r->name});
                continue;
            }
            if (r->group && std::find(groups.begin(), groups.end(), *r->group) == groups.end())
                groups.push_back(*r->group);
            const auto words = std::span(block.values).subspan(r->address - start, width);
            const std::optional<double> v = value::format_value(*r, words).eng.numeric();
            if (!v) continue;  // text has no limits
            const double lo = r->min.value_or(-std::numeric_limits<double>::infinity());
            const double hi = r->max.value_or(std::numeric_limits<double>::infinity());
            // Limits are engineering values while the words are raw: 0.1-steps seldom land exactly,
            // and a float32 holds a typed limit such as 12.3 only to within half a step of its 24 bits.
            const double float_step = r->type.tag == ValueType::F32 ? std::fabs(*v) * 0x1p-23 : 0.0;
            const double tol = (std::fabs(*v) + 1) * 1e-9 + float_step;
            if (std::isnan(*v) || *v < lo - tol || *v > hi + tol)
                add(WriteError::OutOfLimits{*v, lo, hi, r->name, value::number_rule(*r)});
        }
        for (const std::string& group : groups) {
            const bool split = std::any_of(holding.begin(), holding.end(), [&](const Register* r) {
                return r->group == group && !inside(*r, start, end);
            });
            if (split) add(WriteError::GroupSplit{group});
        }

        if (plan.issues.empty())
            plan.request = pdu::Request{pdu::Request::WriteMultipleRegisters{block.start, block.values}};
    }
    return plans;
}

}  // namespace mb_core::write
