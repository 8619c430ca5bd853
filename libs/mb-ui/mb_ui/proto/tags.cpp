/*
 * Turns polled Modbus registers into graded tag readings, and turns typed text and saved device
 * maps into tags. A tag stores only a unit and a register number, no table, so `read`, `label`,
 * `source_view`, `candidates` and `parse` all resolve the number through `find_register` and agree
 * on which register it means. `read` works on the engine's connection model, while the others work
 * on the plug-in's saved connections and loaded maps. `read` first rules out the cases with no
 * value, then formats the stored words, and last grades the result. An error carries a sentence
 * meant for the user.
 */
#include <mb_ui/proto/tags.hpp>

#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/views/register_tables.hpp>

#include <mb_core/value.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace mb_ui::proto::tags {
namespace {

using mb_core::RegisterKind;
using mb_core::ValueType;
using mb_engine::model::UnitModel;
namespace value = mb_core::value;

// A reading older than this many poll intervals no longer stands for the present value.
constexpr std::uint64_t stale_after_intervals = 3;

// The types for which `bad_note` also compares a sentinel with the first raw word. ASCII counts up
// to two characters, which is what one 16-bit register holds.
bool one_word_type(const ValueType& t) {
    switch (t.tag) {
        case ValueType::Bool: case ValueType::I16: case ValueType::U16: case ValueType::Bits: case ValueType::Enum:
        case ValueType::TimeOfDay: case ValueType::Bcd16: return true;
        case ValueType::Ascii: return t.len <= 2;
        default: return false;
    }
}

// False for types that `other_decodings` must not reinterpret in another word order. The rest
// pass, but that function also insists on exactly two words.
bool has_other_decodings(const ValueType& t) {
    switch (t.tag) {
        case ValueType::Bool: case ValueType::Bits: case ValueType::Enum: case ValueType::TimeOfDay:
        case ValueType::Bcd16: case ValueType::Ascii: return false;
        default: return true;
    }
}

// Compares a sentinel with the decoded value by the kind of number it is. Floats and text give
// false here.
bool equals_raw(std::int64_t sentinel, const value::Value& raw) {
    if (const auto* i = std::get_if<value::Value::Int>(&raw.value)) return i->value == sentinel;
    // The sign is checked before the cast: -1 would otherwise become the largest 64-bit unsigned
    // value and could match a real reading.
    if (const auto* u = std::get_if<value::Value::UInt>(&raw.value)) return sentinel >= 0 && u->value == std::uint64_t(sentinel);
    if (const auto* f = std::get_if<value::Value::Flags>(&raw.value)) return f->value == sentinel;
    return false;
}

// There are two ways to have no reading, and callers check both: a null pointer when the list of
// readings is shorter than the map, and an empty optional when the slot holds nothing yet.
const std::optional<mb_engine::model::Reading>* reading_at(const UnitModel& unit, std::size_t index) {
    return index < unit.readings.size() ? &unit.readings[index] : nullptr;
}

// Gives the reason why a value must not be believed, or nothing. The checks run in a fixed order
// and the first hit supplies the text: sentinel, status bit, non-finite float, bad BCD.
std::optional<std::string> bad_note(const mb_core::Map& map, const UnitModel& unit, const mb_core::Register& reg,
                                    std::span<const std::uint16_t> words) {
    const auto raw = value::decode_words(words, reg.type, reg.order);
    for (const auto sentinel : reg.sentinel) {
        // The raw word is tested beside the decoded value because a map may write the sentinel
        // either way. For an i16 holding 0xFFFF, a sentinel of 65535 matches the word, and -1
        // matches the signed value.
        const bool first_word = one_word_type(reg.type) && !words.empty() && std::int64_t(words[0]) == sentinel;
        if (first_word || equals_raw(sentinel, raw)) return fmt::format("sentinel {}", sentinel);
    }
    if (reg.invalid_when) {
        const auto& ref = *reg.invalid_when;
        // The status register is looked up like a tag's address, so an input or holding register
        // wins over a coil with the same number. A status register that is not in the map or has
        // no reading yet raises no complaint.
        if (const auto index = find_register(map, ref.address)) {
            const auto* status = reading_at(unit, *index);
            if (status && *status && !(*status)->words.empty() && ref.is_set((*status)->words[0]))
                return fmt::format("status bit {} of register {} is set", ref.bit, ref.address);
        }
    }
    // Catches NaN and both infinities.
    if (const auto* f = std::get_if<value::Value::Float>(&raw.value); f && !std::isfinite(f->value)) return raw.fmt();
    // For this type a decoded text, in place of a number, marks digits that are not BCD, and the
    // text goes into the note.
    if (reg.type.tag == ValueType::Bcd16)
        if (const auto* t = std::get_if<value::Value::Text>(&raw.value)) return fmt::format("{} is not BCD", t->value);
    return std::nullopt;
}

// Looks through the whole unit, not just the register being read, so one active alarm lowers the
// grade of the unit's other tags too. The first match in map order is reported.
std::optional<std::string> alarm_note(const mb_core::Map& map, const UnitModel& unit) {
    // Map registers and readings are parallel lists matched by index; the shorter one sets the
    // limit.
    const std::size_t n = std::min(map.registers.size(), unit.readings.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto& reg = map.registers[i];
        const auto& r = unit.readings[i];
        // The match is case-sensitive, and a register without enum labels does not count as an
        // alarm even if its name fits.
        if (reg.name.find("alarm") == std::string::npos || reg.enum_labels.empty()) continue;
        // Zero means no alarm; a register not read yet is passed over.
        if (!r || r->words.empty() || r->words[0] == 0) continue;
        const std::int64_t code = value::enum_code(reg, r->words[0]);
        const auto label = reg.enum_labels.find(code);
        // A code without a label is still reported, by its number alone.
        if (label == reg.enum_labels.end()) return fmt::format("{} {}", reg.name, code);
        return fmt::format("{} {}: {}", reg.name, code, label->second);
    }
    return std::nullopt;
}

// Maps the formatted value onto the shell's value type. Bool, number and text pass through, and
// what remains is stored as a signed 64-bit integer.
halvex::TagValue tag_value(const value::Eng& eng) {
    return std::visit(
        [](const auto& v) -> halvex::TagValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, value::Eng::Bool>) return v.value;
            else if constexpr (std::is_same_v<T, value::Eng::Number>) return v.value;
            else if constexpr (std::is_same_v<T, value::Eng::Text>) return v.value;
            else return static_cast<std::int64_t>(v.value);
        },
        eng.value);
}

// Shows what the same two words would give in each of the four word orders, the register's own
// included, so a user can spot a wrongly configured order.
std::vector<halvex::Decoding> other_decodings(const mb_core::Register& reg, std::span<const std::uint16_t> words) {
    std::vector<halvex::Decoding> out;
    if (words.size() != 2 || !has_other_decodings(reg.type)) return out;
    for (const auto order : {mb_core::WordOrder::ABCD, mb_core::WordOrder::CDAB, mb_core::WordOrder::BADC, mb_core::WordOrder::DCBA}) {
        // Only the order changes in the copy, so the register's other settings apply to each
        // decoding alike.
        auto copy = reg;
        copy.order = order;
        const auto eng = value::format_value(copy, words).eng;
        // Results that are neither an integer nor a number are left out of the list.
        if (const auto* i = std::get_if<value::Eng::Int>(&eng.value)) out.push_back({std::string(mb_core::order_text(order)), double(i->value)});
        else if (const auto* f = std::get_if<value::Eng::Number>(&eng.value)) out.push_back({std::string(mb_core::order_text(order)), f->value});
    }
    return out;
}

// Four upper-case hex digits for each word, in stored order: the words 1 and 255 give "0001 00FF".
std::string raw_text(std::span<const std::uint16_t> words) {
    std::string out;
    for (auto w : words) out += fmt::format("{}{:04X}", out.empty() ? "" : " ", w);
    return out;
}

// Serving counts as up just like Connected; in the other states `read` gives no value, even if an
// old one is stored.
bool link_up(const mb_engine::conn::ConnState& s) {
    return std::holds_alternative<mb_engine::conn::ConnState::Connected>(s.value) ||
           std::holds_alternative<mb_engine::conn::ConnState::Serving>(s.value);
}

// Null both when the store has no entry for the file and when the entry holds something other than
// a map. Callers keep the shared pointer while they use registers from it.
std::shared_ptr<const mb_core::Map> loaded_map(const plugin::PluginView& plugin, const std::string& file) {
    const auto it = plugin.store().maps.find(file);
    if (it == plugin.store().maps.end()) return nullptr;
    const auto* map = std::get_if<std::shared_ptr<const mb_core::Map>>(&it->second);
    return map ? *map : nullptr;
}

// The first device with this unit wins. The pointer leads into the profile's own list, so it must
// not outlive `c`.
const mb_engine::DeviceProfile* device_of(const mb_engine::ConnectionProfile& c, std::uint8_t unit) {
    const auto it = std::find_if(c.devices.begin(), c.devices.end(), [&](const auto& d) { return d.unit == unit; });
    return it == c.devices.end() ? nullptr : &*it;
}

std::string trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

// Splits at white space, "/", ":" and "·", dropping empty pieces.
std::vector<std::string> pieces_of(std::string_view s) {
    // Two bytes in UTF-8, so it is matched as a substring and skipped whole; a test of single
    // characters could not find it.
    static constexpr std::string_view middle_dot = "\u00B7";
    std::vector<std::string> out;
    std::string piece;
    const auto flush = [&] {
        if (!piece.empty()) out.push_back(std::move(piece));
        // A moved-from string has no guaranteed content, so it is cleared before the next piece is
        // collected.
        piece.clear();
    };
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '/' || c == ':') {
            flush();
            ++i;
        } else if (s.substr(i, middle_dot.size()) == middle_dot) {
            flush();
            i += middle_dot.size();
        } else {
            // Bytes of other multi-byte characters, such as the en dash in "40013–40014", stay in
            // the piece.
            piece += c;
            ++i;
        }
    }
    flush();
    return out;
}

// Reads 0 to 255 with an optional "+": "+7" and "007" both give 7, while "256", "+" and "1a" give
// none.
std::optional<std::uint8_t> unit_id(std::string_view piece) {
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    // At most three digits keeps `v` at 999 or below, so the sum cannot overflow before the range
    // check.
    if (piece.empty() || piece.size() > 3) return std::nullopt;
    unsigned v = 0;
    for (char c : piece) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + unsigned(c - '0');
    }
    if (v > 255) return std::nullopt;
    return static_cast<std::uint8_t>(v);
}

// "coil", "discrete input", "input register", "holding register".
std::string_view table_noun(RegisterKind kind) {
    switch (kind) {
        case RegisterKind::Coil: return "coil";
        case RegisterKind::Discrete: return "discrete input";
        case RegisterKind::Input: return "input register";
        case RegisterKind::Holding: return "holding register";
    }
    // Reached only by a value outside the four tables.
    return "register";
}

std::string capitalised(std::string_view noun) {
    std::string out(noun);
    // Only a lower-case ASCII letter is changed; an empty text stays empty.
    if (!out.empty() && out.front() >= 'a' && out.front() <= 'z') out.front() = char(out.front() - 'a' + 'A');
    return out;
}

// "a tag at unit 10 · 40006 reads the holding register speed".
std::string what_a_tag_reads(const plugin::PluginView& plugin, std::uint8_t unit, const mb_core::Register& read) {
    return fmt::format("a tag at unit {} · {} reads the {} {}", unit, address_text(read, plugin.notation()),
                       table_noun(read.kind), read.name);
}

// "valve is a coil at 00006; a tag at unit 10 · 40006 reads the holding register speed".
std::string another_register_read(const plugin::PluginView& plugin, std::uint8_t unit, const mb_core::Register& typed,
                                  const mb_core::Register& read) {
    const auto noun = table_noun(typed.kind);
    // "input register" is the only noun here that needs "an".
    return fmt::format("{} is {} {} at {}; {}", typed.name, noun.starts_with('i') ? "an" : "a", noun,
                       address_text(typed, plugin.notation()), what_a_tag_reads(plugin, unit, read));
}

}  // namespace

// Two passes, because the table matters more than the position: with a coil 5 at index 0 and a
// holding register 5 at index 3, the result is 3. Among registers of equal rank the first in map
// order wins. `candidates` and `parse` rely on this to tell whether a register can be reached by a
// tag.
std::optional<std::size_t> find_register(const mb_core::Map& map, std::uint16_t address) {
    const auto& regs = map.registers;
    for (std::size_t i = 0; i < regs.size(); ++i)
        if (views::word_table(regs[i].kind) && regs[i].address == address) return i;
    for (std::size_t i = 0; i < regs.size(); ++i)
        if (!views::word_table(regs[i].kind) && regs[i].address == address) return i;
    return std::nullopt;
}

std::string address_text(const mb_core::Register& reg, mb_core::Notation notation) {
    std::string out = mb_core::format_address(reg.address, reg.kind, notation);
    const unsigned width = reg.word_count();
    if (views::word_table(reg.kind) && width > 1) {
        // Computed in unsigned and capped: four words from 65534 would end at 65537, which as a
        // 16-bit number would wrap round to 1.
        const auto last = static_cast<std::uint16_t>(std::min<unsigned>(65535, reg.address + width - 1));
        out += "\u2013" + mb_core::format_address(last, reg.kind, notation);
    }
    return out;
}

std::string type_name(const ValueType& type) {
    // Indexed by the numeric value of the tag, so the order here must follow the enum's.
    static constexpr std::array<std::string_view, 13> names{"bool", "i16",  "u16",  "i32",       "u32",  "f32",  "i64",
                                                            "u64",  "f64",  "bits", "enum", "timeofday", "bcd16"};
    // Handled before the lookup because the table has no entry for ASCII. The doubled braces print
    // as single ones.
    if (type.tag == ValueType::Ascii) return fmt::format("ascii {{ len: {} }}", type.len);
    return std::string(names[static_cast<std::size_t>(type.tag)]);
}

// Keeps ASCII letters and digits, and turns each run of anything else into one "_", with none at
// either end: " Pump #2 " gives "pump_2". The result is empty when no letter or digit is left.
std::string device_slug(std::string_view name) {
    std::string out;
    for (char c : name) {
        // A non-ASCII character acts as a separator: its first byte may add "_" and its later
        // bytes are dropped, so "Küche" gives "k_che".
        if (c >= 'A' && c <= 'Z') out += char(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
        else if (static_cast<unsigned char>(c) >= 0x80 && (static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;  // rest of one character
        else if (!out.empty() && out.back() != '_') out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out;
}

// The checks go from the outside in: link, unit, map, register, stored reading. The error
// therefore names the outermost obstacle, and the code below the checks can rely on a map and a
// reading being there.
hvx_core::Result<halvex::Reading> read(const mb_engine::model::ConnectionModel& connection,
                                            const halvex::project::ModbusAddress& address, mb_core::Notation notation,
                                            Clocks clocks) {
    const auto& name = connection.profile.name;
    if (!link_up(connection.state)) return hvx_core::fail(fmt::format("{} is not connected", name));
    const auto unit = std::find_if(connection.units.begin(), connection.units.end(), [&](const auto& u) { return u.unit == address.unit; });
    if (unit == connection.units.end())
        return hvx_core::fail(fmt::format("Unit {} is not configured on {}: add it in Edit connection", address.unit, name));
    if (!unit->map) return hvx_core::fail(fmt::format("{} does not load: open it to fix it", unit->map_file));
    const auto& map = *unit->map;
    const auto index = find_register(map, address.reg);
    // The address is written as a holding register, since a tag does not say which table was
    // meant.
    if (!index)
        return hvx_core::fail(fmt::format("Register {} is not in {}: add it to the map",
                                          mb_core::format_address(address.reg, RegisterKind::Holding, notation), unit->map_file));
    const auto& reg = map.registers[*index];
    const auto* stored = reading_at(*unit, *index);
    if (!stored || !*stored) return hvx_core::fail(fmt::format("{} has not been read yet", reg.name));
    const auto& words = (*stored)->words;

    halvex::Reading out;
    const auto formatted = value::format_value(reg, words);
    out.value = tag_value(formatted.eng);
    // A reading stamped later than the clock passed in gets age 0; the unsigned subtraction would
    // otherwise wrap to a huge age. With the engine at 5,000,000 µs and a reading at 3,500,000 µs
    // the age is 1500 ms.
    const std::uint64_t age_ms = clocks.engine_us > (*stored)->time_us ? (clocks.engine_us - (*stored)->time_us) / 1000 : 0;
    // The engine clock is not wall time, so the time of reading is found by going back from now by
    // the age.
    out.read_at = clocks.now_ms - static_cast<std::int64_t>(age_ms);
    out.raw = raw_text(words);
    // A bool with no text of its own gets no value text, so a unit is not shown standing alone.
    if (!(reg.type.tag == ValueType::Bool && formatted.text.empty()))
        out.value_text = reg.unit.empty() ? formatted.text : fmt::format("{} {}", formatted.text, reg.unit);
    out.decodings = other_decodings(reg, words);

    // A unit interval of 0 means the connection's interval applies.
    const std::uint32_t interval = unit->interval_ms ? unit->interval_ms : connection.profile.interval_ms;
    const bool disabled = !unit->enabled || std::holds_alternative<mb_engine::model::UnitStatus::Disabled>(unit->status.value);
    // With a 1000 ms interval a reading is fresh up to 3000 ms and stale from 3001 ms. An interval
    // of 0 counts as 1 ms.
    out.stale = !connection.polling || disabled || age_ms > stale_after_intervals * std::max<std::uint32_t>(interval, 1);

    // The order ranks the causes: a fault in this value first, then a silent unit, then an alarm
    // elsewhere in the unit. The value stays in the reading whatever the grade.
    if (auto bad = bad_note(map, *unit, reg, words)) {
        out.quality = halvex::Quality::Bad;
        out.detail = std::move(bad);
    } else if (std::holds_alternative<mb_engine::model::UnitStatus::NotAnswering>(unit->status.value)) {
        out.quality = halvex::Quality::Bad;
        out.detail = fmt::format("Unit {} is not answering", address.unit);
    } else if (auto alarm = alarm_note(map, *unit)) {
        out.quality = halvex::Quality::Uncertain;
        out.detail = std::move(alarm);
    }
    return out;
}

// Each step needs the one before it: saved connection, device, loaded map, register. Failing at
// any of them falls through to the plain address.
std::string label(const plugin::PluginView& plugin, std::string_view connection, const halvex::project::ModbusAddress& address) {
    if (const auto* c = plugin.saved(connection))
        if (const auto* device = device_of(*c, address.unit))
            if (const auto map = loaded_map(plugin, device->map_file))
                if (const auto index = find_register(*map, address.reg)) {
                    const auto& reg = map->registers[*index];
                    return fmt::format("unit {} · {} {}", address.unit, address_text(reg, plugin.notation()), reg.name);
                }
    // With no register known there is no table either, so the number is written as a holding
    // register.
    return fmt::format("unit {} · {}", address.unit, mb_core::format_address(address.reg, RegisterKind::Holding, plugin.notation()));
}

// Leaves the tag's id and engineering unit unset, unlike `candidates`, which fills both.
halvex::project::ProjectTag tag_at(const plugin::PluginView& plugin, std::string_view connection,
                                   const halvex::project::ModbusAddress& address) {
    halvex::project::ProjectTag tag;
    tag.connection = std::string(connection);
    tag.address = address;
    tag.label = label(plugin, connection, address);
    return tag;
}

std::optional<halvex::SourceView> source_view(const plugin::PluginView& plugin, std::string_view connection,
                                              const halvex::project::ModbusAddress& address) {
    const auto* c = plugin.saved(connection);
    if (!c || !device_of(*c, address.unit)) return std::nullopt;
    // The key takes the id from the saved connection. `part` stays empty until a register is
    // found.
    halvex::SourceView out{proto::tab_key(proto::Device{address.unit}, c->id), std::nullopt};
    if (const auto map = loaded_map(plugin, device_of(*c, address.unit)->map_file))
        if (const auto index = find_register(*map, address.reg)) {
            const auto& reg = map->registers[*index];
            out.part = fmt::format("reg:{}:{}", mb_core::kind_text(reg.kind), reg.address);
        }
    return out;
}

std::vector<halvex::project::ProjectTag> candidates(const plugin::PluginView& plugin, std::string_view connection) {
    std::vector<halvex::project::ProjectTag> out;
    const auto* c = plugin.saved(connection);
    if (!c) return out;
    for (const auto& device : c->devices) {
        const auto map = loaded_map(plugin, device.map_file);
        // A device whose map is not loaded adds no tags, but the devices after it are still
        // listed.
        if (!map) continue;
        const std::string slug = device_slug(device.name);
        for (std::size_t i = 0; i < map->registers.size(); ++i) {
            const auto& reg = map->registers[i];
            // Skips a register hidden by another at the same address, such as a coil behind a
            // holding register: a tag there would read the other one.
            if (find_register(*map, reg.address) != i) continue;
            halvex::project::ProjectTag tag;
            // The slug goes in front of the name, as in "cold_room_1.temp_room". A device name
            // that leaves no slug gives the bare register name, not one starting with a dot.
            tag.id = slug.empty() ? reg.name : fmt::format("{}.{}", slug, reg.name);
            tag.label = fmt::format("unit {} · {} · {} · {}", device.unit, address_text(reg, plugin.notation()),
                                    mb_core::kind_text(reg.kind), type_name(reg.type));
            tag.connection = c->id;
            tag.eu = reg.unit;
            tag.address = halvex::project::ModbusAddress{device.unit, reg.address};
            out.push_back(std::move(tag));
        }
    }
    return out;
}

// Reads the unit first, then tries the second piece as a register name in the device's map, and
// only then as an address in the plug-in's notation.
hvx_core::Result<halvex::project::ModbusAddress> parse(const plugin::PluginView& plugin, std::string_view connection,
                                                       std::string_view typed) {
    std::string text = trim(typed);
    // The blank after "unit" is not needed: "unit10 12" works like "unit 10 12". Only the
    // lower-case word is recognised.
    if (text.size() > 3 && text.starts_with("unit")) text.erase(0, 4);
    const auto pieces = pieces_of(text);
    // Pieces after the second are ignored, so a whole label such as "unit 2 · 40013–40014
    // energy_total" can be typed back.
    if (pieces.size() < 2) return hvx_core::fail("Write the unit and the register: unit 10 · 12");
    const auto unit = unit_id(pieces[0]);
    if (!unit) return hvx_core::fail(fmt::format("\u201C{}\u201D is not a unit id (0 to 255)", pieces[0]));
    const auto* c = plugin.saved(connection);
    if (!c) return hvx_core::fail("The connection is not saved");
    const auto* device = device_of(*c, *unit);
    if (!device) return hvx_core::fail(fmt::format("{} has no device with unit {}", c->name, *unit));
    std::string reg_text = pieces[1];
    // Keeps the first address of a range: "40013–40014" becomes "40013". Where neither dash occurs
    // both searches give npos and the text stays whole.
    reg_text = reg_text.substr(0, std::min(reg_text.find("\u2013"), reg_text.find('-')));
    const auto map = loaded_map(plugin, device->map_file);
    if (map) {
        const auto named = std::find_if(map->registers.begin(), map->registers.end(), [&](const auto& r) { return r.name == reg_text; });
        if (named != map->registers.end()) {
            // The lookup cannot come back empty here, because the named register itself sits at
            // that address.
            const auto& read = map->registers[*find_register(*map, named->address)];
            // Compares identity, not content: a different element means a tag at this address
            // would read that other register.
            if (&read != &*named) return hvx_core::fail(another_register_read(plugin, *unit, *named, read));
            return halvex::project::ModbusAddress{*unit, named->address};
        }
    }
    std::optional<RegisterKind> named_table;
    // Only Modicon notation carries the table in the number itself. In other notations the table
    // stays unnamed, and the number is parsed as a holding register.
    if (plugin.notation() == mb_core::Notation::Modicon) named_table = mb_core::kind_from_modicon_digit(reg_text);
    const RegisterKind table = named_table.value_or(RegisterKind::Holding);
    const auto address = mb_core::parse_address(reg_text, table, plugin.notation());
    if (!address) return hvx_core::fail(address.error().fmt());
    // A tag keeps no table: an address typed in one table must be the register the tag reads.
    if (const auto index = map && named_table ? find_register(*map, *address) : std::nullopt) {
        const auto& read = map->registers[*index];
        // Suppose 00006 is typed and the map has a holding register with the same number. The
        // typed table is coil but the tag would read the holding register, so the address is
        // refused; the message depends on whether the map has that coil as well.
        if (read.kind != table) {
            const auto typed = std::find_if(map->registers.begin(), map->registers.end(),
                                            [&](const auto& r) { return r.kind == table && r.address == *address; });
            if (typed != map->registers.end()) return hvx_core::fail(another_register_read(plugin, *unit, *typed, read));
            return hvx_core::fail(fmt::format("{} {} is not in {}; {}", capitalised(table_noun(table)),
                                              mb_core::format_address(*address, table, plugin.notation()),
                                              device->map_file, what_a_tag_reads(plugin, *unit, read)));
        }
    }
    // An address that no register in the map has is still accepted; `read` then answers that it is
    // not in the map.
    return halvex::project::ModbusAddress{*unit, *address};
}

}  // namespace mb_ui::proto::tags
