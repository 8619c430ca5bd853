#include <mb_ui/device/rows.hpp>
#include <mb_ui/views/register_tables.hpp>

#include <mb_engine/conn.hpp>

#include <mb_core/value.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <cmath>
#include <numeric>

namespace mb_ui::device {
namespace {

using mb_core::RegisterKind;
using mb_core::ValueType;
using mb_core::value::Value;

bool wide(const ValueType& type) {
    switch (type.tag) {
        case ValueType::I32: case ValueType::U32: case ValueType::F32:
        case ValueType::I64: case ValueType::U64: case ValueType::F64: return true;
        case ValueType::Ascii: return type.len > 2;
        default: return false;
    }
}

bool unscaled_type(ValueType::Tag tag) {
    return tag == ValueType::Bool || tag == ValueType::Bits || tag == ValueType::Enum || tag == ValueType::TimeOfDay ||
           tag == ValueType::Ascii;
}

// A decoded integer as a number a sentinel can equal; floats and texts never do.
std::optional<std::int64_t> comparable(const Value& v) {
    if (const auto* i = std::get_if<Value::Int>(&v.value)) return i->value;
    if (const auto* u = std::get_if<Value::UInt>(&v.value)) {
        if (u->value > std::uint64_t(INT64_MAX)) return std::nullopt;
        return std::int64_t(u->value);
    }
    if (const auto* f = std::get_if<Value::Flags>(&v.value)) return f->value;
    return std::nullopt;
}

void hex_words(std::string& out, std::span<const std::uint16_t> words) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i) out += ' ';
        for (int shift = 12; shift >= 0; shift -= 4) out += digits[(words[i] >> shift) & 0xF];
    }
}

// Empties a row's value texts for their next build; they keep their storage, so a rebuild of a long
// table allocates little.
void reset_value(RegisterRow& row) {
    for (std::string* text : {&row.raw, &row.number, &row.value, &row.suffix}) text->clear();
    row.on = false;
    row.shown_as = ShownAs::Nothing;
}

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    // The 64-bit finaliser of splitmix: every input bit reaches every output bit.
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
}

void fill_value(RegisterRow& row, const mb_core::Register& reg, std::span<const std::uint16_t> words) {
    hex_words(row.raw, words);
    const auto formatted = mb_core::value::format_value(reg, words);
    const auto tag = reg.type.tag;
    if (tag == ValueType::Bits) fmt::format_to(std::back_inserter(row.number), "{}", words.empty() ? 0 : words[0]);
    else if (tag != ValueType::F32 && tag != ValueType::F64) row.number = formatted.raw.fmt();
    row.value = formatted.text;
    using Eng = mb_core::value::Eng;
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, Eng::Bool>) row.shown_as = ShownAs::Label;
            else if constexpr (std::is_same_v<T, Eng::Enum>) {
                row.shown_as = ShownAs::Label;
                if (reg.enum_labels.contains(e.value)) fmt::format_to(std::back_inserter(row.suffix), " {}", e.value);
            } else if constexpr (std::is_same_v<T, Eng::Flags>)
                row.shown_as = reg.bits.empty() ? ShownAs::Digits : ShownAs::Label;
            else if constexpr (std::is_same_v<T, Eng::Text>) row.shown_as = ShownAs::Text;
            else row.shown_as = ShownAs::Number;
        },
        formatted.eng.value);
}

}  // namespace

std::string type_name(const ValueType& type) {
    switch (type.tag) {
        case ValueType::Bool: return "bool";
        case ValueType::I16: return "int16";
        case ValueType::U16: return "uint16";
        case ValueType::I32: return "int32";
        case ValueType::U32: return "uint32";
        case ValueType::F32: return "float32";
        case ValueType::I64: return "int64";
        case ValueType::U64: return "uint64";
        case ValueType::F64: return "float64";
        case ValueType::Bits: return "bits";
        case ValueType::Enum: return "uint16 enum";
        case ValueType::TimeOfDay: return "uint16 hh:mm";
        case ValueType::Bcd16: return "bcd16";
        case ValueType::Ascii: return fmt::format("ascii:{}", type.len);
    }
    return "uint16";
}

std::string function_text(RegisterKind kind) { return fmt::format("FC{:02}", mb_core::read_function(kind)); }

std::string ranges_text(std::span<const mb_core::ReadBlock> blocks, mb_core::Notation notation) {
    std::string out;
    for (const auto& b : blocks) {
        if (!out.empty()) out += ", ";
        const std::uint32_t last = b.count == 0 ? b.start : std::min<std::uint32_t>(65535, std::uint32_t(b.start) + b.count - 1);
        out += mb_core::format_address(b.start, b.kind, notation);
        out += "–";
        out += mb_core::format_address(std::uint16_t(last), b.kind, notation);
    }
    return out;
}

std::string plan_text(std::span<const mb_core::ReadBlock> blocks) {
    std::string out = fmt::format("{} {} · ", blocks.size(), blocks.size() == 1 ? "read" : "reads");
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i) out += ", ";
        out += fmt::format("{} {}+{}", function_text(blocks[i].kind), blocks[i].start, blocks[i].count);
    }
    return out;
}

std::vector<std::size_t> sorted_indices(std::span<const mb_core::Register> registers, RegisterKind kind) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < registers.size(); ++i)
        if (registers[i].kind == kind) out.push_back(i);
    std::stable_sort(out.begin(), out.end(),
                     [&](std::size_t a, std::size_t b) { return registers[a].address < registers[b].address; });
    return out;
}

namespace {

bool stale_reading(const StatusInputs& in) {
    if (!in.reading || in.unit_down) return true;
    const std::uint64_t lag_limit = 3000ULL * std::max<std::uint32_t>(in.interval_ms, 100);
    return in.reading->time_us + lag_limit < in.newest;
}

// The status of a reading's words whatever its age: a sentinel, status-bit, non-finite or not-BCD
// note, else fine.
RowStatus value_status(const mb_core::Register& reg, const std::optional<mb_engine::model::Reading>& reading,
                       const WordMap& words) {
    if (!reading || reading->words.empty()) return {RowStatus::Fine{}};
    const auto& w = reading->words;
    const Value decoded = mb_core::value::decode_words(w, reg.type, reg.order);
    const auto number = comparable(decoded);
    const bool one_word = !wide(reg.type);
    for (const std::int64_t s : reg.sentinel)
        if ((number && *number == s) || (one_word && s == std::int64_t(w[0])))
            return {RowStatus::Note{fmt::format("sentinel {}", s)}};
    if (reg.invalid_when && !words.empty()) {
        const auto at = words.find(reg.invalid_when->address);
        if (at != words.end() && reg.invalid_when->is_set(at->second))
            return {RowStatus::Note{fmt::format("status bit {} of register {} is set", reg.invalid_when->bit,
                                                reg.invalid_when->address)}};
    }
    if (const auto* f = std::get_if<Value::Float>(&decoded.value); f && !std::isfinite(f->value))
        return {RowStatus::Note{decoded.fmt()}};
    if (reg.type.tag == ValueType::Bcd16)
        if (const auto* t = std::get_if<Value::Text>(&decoded.value)) return {RowStatus::Note{t->value + " is not BCD"}};
    return {RowStatus::Fine{}};
}

// The value texts of a row from its reading.
void fill_reading(RegisterRow& row, const mb_core::Register& reg, RegisterKind kind,
                  const std::optional<mb_engine::model::Reading>& reading) {
    reset_value(row);
    const bool has_words = reading && !reading->words.empty();
    if (views::bit_table(kind)) {
        row.on = has_words && reading->words[0] != 0;
        row.raw.assign(row.on ? "FF00" : "0000");
        if (has_words) {
            row.value.assign(row.on ? "ON" : "OFF");
            row.shown_as = ShownAs::Label;
        }
    } else if (has_words) {
        fill_value(row, reg, reading->words);
    }
}

bool same_reading(const std::optional<std::vector<std::uint16_t>>& seen, const std::optional<mb_engine::model::Reading>& reading) {
    if (seen.has_value() != reading.has_value()) return false;
    return !seen || *seen == reading->words;
}

// True when a reading of `words` words from `address` reaches one of `addresses` (sorted): a
// status bit of another register may have moved with it.
bool reaches(std::span<const std::uint16_t> addresses, std::uint16_t address, std::size_t words) {
    for (std::size_t k = 0; k < words; ++k)
        if (std::binary_search(addresses.begin(), addresses.end(), std::uint16_t(address + k))) return true;
    return false;
}

std::size_t word_count(const std::optional<std::vector<std::uint16_t>>& words) { return words ? words->size() : 0; }
std::size_t word_count(const std::optional<mb_engine::model::Reading>& reading) { return reading ? reading->words.size() : 0; }

constexpr std::size_t npos = std::size_t(-1);

}  // namespace

// What one refresh works from.
struct RegisterRows::Pass {
    const mb_engine::model::UnitModel& unit;
    const std::vector<mb_core::Register>& registers;
    RegisterKind kind;
    mb_core::Notation notation;
    bool unit_down = false;       // not answering, exception replies, disabled
    std::uint64_t lag_us = 0;     // a reading this much older than the newest is stale
    bool words_changed = false;   // some row's words changed
    bool bits_reached = false;    // and reached an address a status bit is in

    const std::optional<mb_engine::model::Reading>& reading(std::size_t i) const {
        static const std::optional<mb_engine::model::Reading> none;
        return i < unit.readings.size() ? unit.readings[i] : none;
    }
};

void RegisterRows::set_status(Pass& pass, std::size_t k) {
    const std::size_t i = order_[k];
    const auto& reading = pass.reading(i);
    RegisterRow& row = rows[k];
    if (stale_reading({pass.registers[i], reading, newest, pass.unit.interval_ms, pass.unit_down})) {
        if (!row.status.stale()) row.status = {RowStatus::Stale{}};
        return;
    }
    if (row.status != notes_[k]) row.status = notes_[k];
    oldest_fresh_ = std::min(oldest_fresh_, reading->time_us);
}

void RegisterRows::check_status_bits(Pass& pass, std::span<const std::size_t> rows_to_check) {
    for (const std::size_t k : rows_to_check) {
        notes_[k] = value_status(pass.registers[order_[k]], pass.reading(order_[k]), words_);
        set_status(pass, k);
    }
}

// One pass over every row (a long table does not fit the cache twice): a new layout first, then
// the rows whose reading appeared, went or holds other words get new value texts and notes; every
// row's staleness, which moves with the newest reading and the unit's status, is compared and set
// where it changed.
void RegisterRows::compare_all(Pass& pass, bool layout) {
    const auto& registers = pass.registers;
    const RegisterKind kind = pass.kind;
    newest = 0;
    for (const auto& r : pass.unit.readings)
        if (r) newest = std::max(newest, r->time_us);
    if (layout) {
        rows.resize(order_.size());
        // Resized, not refilled: the kept words of each row keep their storage.
        seen_.resize(order_.size());
        notes_.resize(order_.size());
        widest_address.clear();
    }
    const auto lay_out = [&](std::size_t k) {
        const std::size_t i = order_[k];
        const auto& reg = registers[i];
        RegisterRow& row = rows[k];
        for (std::string* text : {&row.type, &row.scale, &row.order}) text->clear();
        row.index = i;
        row.address = mb_core::format_address(reg.address, kind, pass.notation);
        if (!views::bit_table(kind)) {
            row.type = type_name(reg.type);
            if (reg.scale.factor() != 1.0 && !unscaled_type(reg.type.tag)) {
                row.scale += ' ';
                row.scale += reg.scale.fmt();
            }
            if (wide(reg.type)) row.order.assign(mb_core::order_text(reg.order));
        }
        if (row.address.size() > widest_address.size()) widest_address = row.address;
    };
    static const WordMap no_words;
    oldest_fresh_ = std::numeric_limits<std::uint64_t>::max();
    for (std::size_t k = 0; k < order_.size(); ++k) {
        const std::size_t i = order_[k];
        const auto& reading = pass.reading(i);
        if (layout) lay_out(k);
        ++compared;
        if (layout || !same_reading(seen_[k], reading)) {
            fill_reading(rows[k], registers[i], kind, reading);
            if (!reading) seen_[k].reset();
            else if (seen_[k]) seen_[k]->assign(reading->words.begin(), reading->words.end());
            else seen_[k] = reading->words;
            notes_[k] = value_status(registers[i], reading, no_words);
            pass.words_changed = true;
        }
        set_status(pass, k);
    }
    pass.bits_reached = pass.words_changed;
}

// The rows of the registers written alone; the others' staleness only once the newest reading has
// passed the oldest fresh one by the lag, since before that none of them can have turned stale.
void RegisterRows::compare_written(Pass& pass, std::span<const std::uint32_t> written) {
    for (const std::uint32_t i : written)
        if (const auto& r = pass.reading(i)) newest = std::max(newest, r->time_us);
    static const WordMap no_words;
    std::vector<std::size_t> bits_to_check;
    for (const std::uint32_t i : written) {
        if (i >= row_of_.size() || row_of_[i] == npos) continue;  // another table's register
        const std::size_t k = row_of_[i];
        const auto& reading = pass.reading(i);
        ++compared;
        if (!same_reading(seen_[k], reading)) {
            const std::uint16_t address = pass.registers[i].address;
            if (reaches(status_addresses_, address, std::max(word_count(seen_[k]), word_count(reading))))
                pass.bits_reached = true;
            fill_reading(rows[k], pass.registers[i], pass.kind, reading);
            if (!reading) seen_[k].reset();
            else if (seen_[k]) seen_[k]->assign(reading->words.begin(), reading->words.end());
            else seen_[k] = reading->words;
            notes_[k] = value_status(pass.registers[i], reading, no_words);
            if (pass.registers[i].invalid_when) bits_to_check.push_back(k);
            pass.words_changed = true;
        }
        set_status(pass, k);
    }
    if (newest > pass.lag_us && newest - pass.lag_us > oldest_fresh_) {
        oldest_fresh_ = std::numeric_limits<std::uint64_t>::max();
        for (std::size_t k = 0; k < order_.size(); ++k) set_status(pass, k);
    }
    // The status bits of rows whose own words changed, read from the kept words when no written
    // reading reached a status bit's address.
    if (!pass.bits_reached) check_status_bits(pass, bits_to_check);
}

void RegisterRows::refresh(std::uint64_t stamp, mb_core::Notation notation, RegisterKind kind,
                           const mb_engine::model::UnitModel& unit, const mb_core::Map& map,
                           const WrittenReadings* written, std::uint16_t max_per_read) {
    const RowKeys keys{stamp, notation, kind, &map, max_per_read};
    if (built_ && keys == keys_) return;
    const auto& registers = map.registers;
    // The plan and the order depend on the map and the table only; new readings reuse them.
    if (!built_ || keys.map != keys_.map || keys.kind != keys_.kind || keys.max_per_read != keys_.max_per_read) {
        blocks = mb_engine::conn::polled_blocks(map, kind, max_per_read);
        plan_text = device::plan_text(blocks);
        order_ = sorted_indices(registers, kind);
        row_of_.assign(registers.size(), npos);
        status_rows_.clear();
        status_addresses_.clear();
        for (std::size_t k = 0; k < order_.size(); ++k) {
            row_of_[order_[k]] = k;
            if (const auto& bit = registers[order_[k]].invalid_when) {
                status_rows_.push_back(k);
                status_addresses_.push_back(bit->address);
            }
        }
        std::sort(status_addresses_.begin(), status_addresses_.end());
        status_addresses_.erase(std::unique(status_addresses_.begin(), status_addresses_.end()), status_addresses_.end());
    }
    // A new map, table or notation lays every row out again; new readings only redo the rows whose
    // words changed.
    const bool layout = !built_ || keys.map != keys_.map || keys.kind != keys_.kind || keys.notation != keys_.notation;
    if (layout) ranges_text = device::ranges_text(blocks, notation);
    const std::size_t status = unit.status.value.index();
    // Staleness moves for every row with the unit's status and interval; a list of written
    // readings tells nothing then.
    const bool only_written = !layout && written && !written->all() && status == status_ &&
                              unit.interval_ms == interval_ms_ && unit.readings.size() == reading_count_;
    keys_ = keys;
    built_ = true;
    ++builds;
    status_ = status;
    interval_ms_ = unit.interval_ms;
    reading_count_ = unit.readings.size();

    Pass pass{unit, registers, kind, notation, status >= 2, 3000ULL * std::max<std::uint32_t>(unit.interval_ms, 100)};
    if (only_written) compare_written(pass, written->registers());
    else compare_all(pass, layout);

    // A status bit is another register's word: when a changed reading reached a status bit's
    // address, every register with one is checked again against the table's words.
    if (status_rows_.empty() || !pass.bits_reached) return;
    words_.clear();
    for (std::size_t i = 0; i < registers.size(); ++i) {
        if (registers[i].kind != kind || !pass.reading(i)) continue;
        const auto& w = pass.reading(i)->words;
        for (std::size_t k = 0; k < w.size(); ++k) words_[std::uint16_t(registers[i].address + k)] = w[k];
    }
    check_status_bits(pass, status_rows_);
}

std::uint64_t readings_stamp(const mb_engine::model::ConnectionModel& connection,
                             const mb_engine::model::UnitModel& unit) {
    std::uint64_t h = mix(0, unit.reads);
    h = mix(h, unit.errors);
    h = mix(h, unit.status.value.index());
    h = mix(h, unit.enabled);
    h = mix(h, reinterpret_cast<std::uintptr_t>(unit.map.get()));
    h = mix(h, unit.readings.size());
    h = mix(h, unit.interval_ms);
    // The poller counts every answered block in `reads`; the bench simulator's publisher rewrites
    // every reading of its unit at once without counting, which the first and last readings' times
    // show.
    if (!unit.readings.empty()) {
        if (const auto& first = unit.readings.front()) h = mix(h, first->time_us);
        if (const auto& last = unit.readings.back()) h = mix(h, last->time_us);
    }
    h = mix(h, connection.writes.size());
    if (!connection.writes.empty()) {
        h = mix(h, connection.writes.back().request_id);
        h = mix(h, connection.writes.back().result.value.index());
    }
    return h;
}

std::uint64_t writes_stamp(const mb_engine::model::ConnectionModel& connection) {
    std::uint64_t h = mix(0, connection.writes.size());
    for (const auto& w : connection.writes) h = mix(mix(h, w.request_id), w.result.value.index());
    return h;
}

}  // namespace mb_ui::device
