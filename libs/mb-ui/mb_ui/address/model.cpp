/*
 * Turns the form's text into a checked target and a finished read into table rows, and builds the
 * registers used for a write or a map entry. It draws nothing and keeps no state: the functions
 * work on their arguments, and add_to_map changes only the map it is given. Pickers arrive as
 * plain indexes, which are brought into range here before use. The word order rule in order_for is
 * shared by writing and adding, so both store a value the same way.
 */
#include <mb_ui/address/model.hpp>

#include <mb_ui/scan/form.hpp>
#include <mb_ui/views/placement.hpp>

#include <hvx_core/shortest_decimal.hpp>
#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

#include <bit>
#include <cmath>

namespace mb_ui::address {
namespace {

using mb_core::RegisterKind;
using Done = mb_engine::model::RequestResult::Done;

// Swaps the two bytes of a register: 0x1234 becomes 0x3412.
std::uint16_t swap16(std::uint16_t w) { return std::uint16_t((w << 8) | (w >> 8)); }

std::uint16_t clamped_address(std::uint32_t a) { return static_cast<std::uint16_t>(std::min<std::uint32_t>(a, 65535)); }

// Null for a read that is pending or failed. The pointer leads into the entry, so it is valid only
// as long as the entry is.
const std::vector<std::uint16_t>* done_words(const mb_engine::model::RequestEntry& read) {
    const auto* done = std::get_if<Done>(&read.result.value);
    return done ? &done->words : nullptr;
}

bool wide_type(mb_core::ValueType::Tag t) {
    using T = mb_core::ValueType::Tag;
    return t == T::I32 || t == T::U32 || t == T::F32 || t == T::I64 || t == T::U64 || t == T::F64;
}

// The word order chosen for 32-bit views orders the words of a wide value; a one-word value keeps
// ABCD, which under BADC or DCBA would swap its bytes.
mb_core::WordOrder order_for(mb_core::ValueType::Tag t, std::size_t word_order) {
    return wide_type(t) ? word_order_of(word_order) : mb_core::WordOrder::ABCD;
}

}  // namespace

mb_core::WordOrder word_order_of(std::size_t index) {
    // The picker's index is used as the enum's own value, so the names in the picker have to
    // follow the order of the enumerators. A larger index gives ABCD.
    return index <= 3 ? static_cast<mb_core::WordOrder>(index) : mb_core::WordOrder::ABCD;
}

mb_core::ValueType write_type_of(std::size_t index) {
    using T = mb_core::ValueType::Tag;
    // The order must match the names in the type picker; an index past the end gives F32.
    constexpr T types[] = {T::U16, T::I16, T::U32, T::I32, T::F32};
    return types[std::min<std::size_t>(index, 4)];
}

std::expected<AddressTarget, std::string> parse_target(std::string_view unit, std::string_view address,
                                                       std::string_view quantity, std::size_t table,
                                                       mb_core::Notation notation) {
    // Checks unit, address and quantity in that order and returns the first problem as text for
    // the page. The table has to be settled before the address is parsed, and the address before
    // the quantity is checked against the end of the table.
    AddressTarget t;
    t.table = tables[std::min<std::size_t>(table, 3)];
    // Units above 247 are reserved on a serial line, but a Modbus TCP device is often addressed as
    // 255 (Modbus Messaging on TCP/IP Implementation Guide V1.0b): any unit but broadcast reads.
    const auto u = scan::number_in(unit, 0, 255);
    if (!u) return std::unexpected(fmt::format("“{}” is not a unit id (1 to 247)", hvx_core::unicode::trim(unit)));
    // Zero is let through the range check above so that it can get a message of its own.
    if (*u == 0) return std::unexpected(std::string("Unit 0 is the broadcast address: nothing answers a read"));
    t.unit = static_cast<std::uint8_t>(*u);
    // A typed range such as 40001-40010 reads from its first address; the quantity says how far.
    const std::string_view typed = hvx_core::unicode::trim(address);
    // Cuts at the first hyphen or en dash, whichever comes first. With neither, both searches give
    // npos and the whole text is kept. "40001 - 40010" yields "40001" after the second trim.
    const std::string_view first = hvx_core::unicode::trim(typed.substr(0, std::min(typed.find('-'), typed.find("–"))));
    // A Modicon address names its table by its leading digit, which wins over the picker.
    if (notation == mb_core::Notation::Modicon)
        if (const auto named = mb_core::kind_from_modicon_digit(first)) t.table = *named;
    const auto a = mb_core::parse_address(first, t.table, notation);
    if (!a) return std::unexpected(a.error().fmt());
    t.address = *a;
    const bool bits = views::bit_table(t.table);
    // The most that Modbus allows in one read request: 2000 bits or 125 registers.
    const std::uint32_t most = bits ? 2000 : 125;
    const auto q = scan::number_in(quantity, 1, most);
    if (!q) return std::unexpected(fmt::format("Quantity is 1 to {} {}", most, bits ? "bits" : "registers"));
    // Added in 32 bits so that the sum cannot wrap. From 65530 a quantity of 6 just fits, as it
    // ends on 65535, and 7 is refused.
    if (std::uint32_t(t.address) + *q > 65536)
        return std::unexpected(fmt::format("{} from {} pass the last address, {}", *q,
                                           mb_core::format_address(t.address, t.table, notation),
                                           mb_core::format_address(65535, t.table, notation)));
    t.quantity = static_cast<std::uint16_t>(*q);
    return t;
}

std::string cell_text(const Number& number) {
    return std::visit(
        [](const auto& n) -> std::string {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, std::string>) return n;
            else if constexpr (std::is_same_v<T, double>) {
                if (std::isnan(n)) return "NaN";
                if (std::isinf(n)) return "inf";
                // Narrowed to float so that the shortest digits are those of a 32-bit value: 0.1f
                // held in a double would otherwise print as 0.10000000149011612.
                const float f = static_cast<float>(n);
                const float m = std::fabs(f);
                namespace sd = hvx_core::shortest_decimal;
                // Zero and sizes from 0.0001 up to just below 1e9 are written plainly, the rest
                // with an exponent, which keeps the cells short.
                if (f == 0 || (m >= 0.0001f && m < 1e9f)) return sd::plain(f);
                return sd::exponent_text(sd::digits_of(f));
            } else return fmt::format("{}", n);
        },
        number);
}

std::vector<Row> value_rows(const mb_engine::model::RequestEntry& read, mb_core::Notation notation) {
    std::vector<Row> rows;
    const auto* words = done_words(read);
    if (!words) return rows;
    rows.reserve(words->size());
    for (std::size_t i = 0; i < words->size(); ++i) {
        const std::uint16_t w = (*words)[i];
        std::string address = mb_core::format_address(clamped_address(read.start + std::uint32_t(i)), read.table, notation);
        // A bit has one reading, shown as a digit and a word. A register is shown three ways:
        // 0xFFFE is also 65534 and -2.
        if (views::bit_table(read.table))
            rows.push_back({std::move(address), w ? "1" : "0", w ? "ON" : "OFF"});
        else
            rows.push_back({std::move(address), fmt::format("0x{:04X}", w), cell_text(std::uint16_t(w)),
                            cell_text(std::int64_t(std::int16_t(w)))});
    }
    return rows;
}

std::vector<Row> pair_rows(const mb_engine::model::RequestEntry& read, std::size_t word_order, mb_core::Notation notation) {
    std::vector<Row> rows;
    const auto* words = done_words(read);
    if (!words || views::bit_table(read.table) || words->size() < 2) return rows;
    // The pairs overlap, since a value may start at any register: three words from address 0 give
    // the rows 0–1 and 1–2.
    for (std::size_t i = 0; i + 1 < words->size(); ++i) {
        const std::uint16_t w1 = (*words)[i], w2 = (*words)[i + 1];
        // For the words 0x1234 and 0x5678, ABCD gives 0x12345678, CDAB 0x56781234, BADC 0x34127856
        // and DCBA 0x78563412.
        std::uint16_t hi = w1, lo = w2;
        switch (word_order_of(word_order)) {
            case mb_core::WordOrder::ABCD: break;
            case mb_core::WordOrder::CDAB: hi = w2, lo = w1; break;
            case mb_core::WordOrder::BADC: hi = swap16(w1), lo = swap16(w2); break;
            case mb_core::WordOrder::DCBA: hi = swap16(w2), lo = swap16(w1); break;
        }
        // Widened before the shift, because a 16-bit value would be promoted to a signed int.
        // 0x41C8 and 0x0000 give 0x41C80000, which is 25 as a float.
        const std::uint32_t pattern = (std::uint32_t(hi) << 16) | lo;
        const std::uint16_t a = clamped_address(read.start + std::uint32_t(i));
        // Stays at the last address instead of wrapping to 0.
        const std::uint16_t b = a == 65535 ? a : std::uint16_t(a + 1);
        rows.push_back({fmt::format("{}–{}", mb_core::format_address(a, read.table, notation),
                                    mb_core::format_address(b, read.table, notation)),
                        cell_text(std::uint64_t(pattern)), cell_text(std::int64_t(std::int32_t(pattern))),
                        cell_text(double(std::bit_cast<float>(pattern)))});
    }
    return rows;
}

WriteTarget write_register(const AddressTarget& target, std::size_t write_type, std::size_t word_order,
                           mb_core::Notation notation, const mb_engine::model::RequestEntry* read) {
    WriteTarget out;
    auto& r = out.reg;
    r.name = mb_core::format_address(target.address, target.table, notation);
    r.kind = target.table;
    r.address = target.address;
    // A coil is one bit, so the type picker is ignored for it.
    r.type = target.table == RegisterKind::Coil ? mb_core::ValueType(mb_core::ValueType::Bool) : write_type_of(write_type);
    r.order = order_for(r.type.tag, word_order);
    r.writable = true;
    const auto* words = read ? done_words(*read) : nullptr;
    // Old words are passed on only if the read began at this very address of the same unit and
    // table; otherwise they would belong to another register.
    if (words && read->unit == target.unit && read->table == target.table && read->start == target.address) {
        // A read may be shorter than the type: one register read before writing an F32 gives one
        // word out of two.
        const std::size_t n = std::min<std::size_t>(r.type.word_count(), words->size());
        out.words.assign(words->begin(), words->begin() + std::ptrdiff_t(n));
    }
    return out;
}

AddResult add_to_map(mb_core::Map& map, const AddressTarget& target, std::size_t write_type, std::size_t word_order) {
    auto& regs = map.registers;
    // An entry counts as present when its table and its first address are the same, and the map is
    // then left unchanged.
    for (const auto& r : regs)
        if (r.kind == target.table && r.address == target.address) return AlreadyPresent{r.name};
    mb_core::Register reg;
    reg.name = views::unique_register_name(regs, fmt::format("reg_{}", target.address));
    reg.kind = target.table;
    reg.address = target.address;
    reg.type = views::bit_table(target.table) ? mb_core::ValueType(mb_core::ValueType::Bool) : write_type_of(write_type);
    reg.order = order_for(reg.type.tag, word_order);
    // New entries start out read-only, even for a table that can be written.
    reg.writable = false;
    auto at = regs.end();
    // Searches from the back for the last register of this table with a lower address, and base()
    // points just behind it. Adding 15 to 0, 10, 20 puts it between 10 and 20. If none is lower,
    // it goes to the end of the list.
    for (auto it = regs.rbegin(); it != regs.rend(); ++it)
        if (it->kind == target.table && it->address < target.address) {
            at = it.base();
            break;
        }
    // Copied first, because the register is moved into the list on the next line.
    const std::string name = reg.name;
    regs.insert(at, std::move(reg));
    return Added{name};
}

}  // namespace mb_ui::address
