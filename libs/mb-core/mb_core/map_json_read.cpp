// The ".mbmap.json" reader. A map, a register and an "invalid_when" reference are objects (keys in
// any order, each at most once, unknown keys skipped) or arrays of their values in key order, with
// missing values at the end taking their defaults. Every refusal names the value's line and column.
#include <mb_core/map.hpp>

#include <hvx_core/json_record.hpp>

#include <charconv>
#include <fmt/format.h>
#include <set>

namespace mb_core {
namespace {

using hvx_core::json::at;
using hvx_core::json::Member;
using hvx_core::json::Node;
using Kind = Node::Kind;

// The order is part of the file format: in the array form a value's position selects its key, so
// [1, "Pump"] sets schema and title. A key inserted in the middle would shift the meaning of
// existing arrays. Each key also needs its branch in the map method, which otherwise accepts the
// value and drops it.
constexpr std::string_view map_keys[] = {"schema", "title", "category", "address_base", "max_per_read", "note",
                                         "registers"};
// New keys belong at the end here too, for the same array form. A key without its own branch in
// reg would be read as the note, because the note is that method's final fallback.
constexpr std::string_view register_keys[] = {"address", "name",   "label",   "kind",     "type",
                                              "order",   "scale",  "offset",  "unit",     "writable",
                                              "min",     "max",    "step",    "accepts",  "bits",
                                              "enum",    "sentinel", "invalid_when", "group", "note"};
constexpr std::string_view bit_ref_keys[] = {"address", "bit"};

// Reads the tree into the model; the first refusal is kept in `error`.
class Reader : public hvx_core::json::RecordReader {
public:
    // Each upper limit passed to unsigned_int matches the width of the field it fills. On a
    // refusal the map stays partly filled, so the caller must discard it.
    bool map(const Node& n, Map& m) {
        return record(n, "a register map", map_keys, [&](std::string_view key, const Node& v) {
            if (key == "schema") return unsigned_int(v, 4294967295u, m.schema);
            if (key == "title") return string(v, m.title);
            if (key == "category") return string(v, m.category);
            if (key == "address_base") return unsigned_int(v, 255u, m.address_base);
            if (key == "max_per_read") return unsigned_int(v, 65535u, m.max_per_read);
            if (key == "note") return optional_string(v, m.note);
            if (key == "registers") return list(v, "a list of registers", m.registers, [&](const Node& item, Register& r) {
                return reg(item, r);
            });
            return true;
        });
    }

private:
    // An object or an array form of a record with the given keys. `field` reads one value.
    template <std::size_t N, class Field>
    bool record(const Node& n, std::string_view what, const std::string_view (&keys)[N], Field field,
                std::size_t required = 0) {
        // The array form has no key names, so the length check does the work of the missing-key
        // check. With two required keys out of two, [5] is refused as length 1 with "exactly 2
        // values"; a longer array than the key list is refused in both cases, which keeps keys[i]
        // within bounds.
        if (n.kind == Kind::Array) {
            if (n.items.size() > N || n.items.size() < required)
                return refuse(fmt::format("invalid length {}, expected {} with {} {} values", n.items.size(), what,
                                          required == N ? "exactly" : "at most", N),
                              n.position);
            for (std::size_t i = 0; i < n.items.size(); ++i)
                if (!field(keys[i], n.items[i])) return false;
            return true;
        }
        if (n.kind != Kind::Object) return invalid_type(n, what);
        // The views point into the keys of the node tree, which outlives this call.
        std::set<std::string_view> seen;
        for (const Member& m : n.members) {
            // The duplicate check runs before the known-key check, so even an unknown key may not
            // appear twice.
            if (!seen.insert(m.key).second) return duplicate(m);
            bool known = false;
            for (auto k : keys) known = known || k == m.key;
            if (known && !field(m.key, m.value)) return false;
        }
        // The required keys must be the first ones of the key list, since only their number is
        // passed.
        for (std::size_t i = 0; i < required; ++i)
            if (!seen.contains(keys[i])) return missing(n, keys[i]);
        return true;
    }

    bool signed_int(const Node& n, std::int64_t& out) {
        constexpr std::string_view expected = "a signed 64-bit integer";
        // The two refusals differ: a fraction or a text has the wrong type, while a whole number
        // too large for 64 signed bits has the right type but an invalid value.
        if (n.kind != Kind::Integer) return invalid_type(n, expected);
        const auto v = n.as_i64();
        if (!v) return invalid_value(n, expected);
        out = *v;
        return true;
    }

    bool number(const Node& n, double& out) {
        // Both number kinds are accepted, so 10 and 10.0 read alike. The target is a double, so
        // whole numbers beyond 2^53 may be rounded.
        if (n.kind != Kind::Integer && n.kind != Kind::Float) return invalid_type(n, "a number");
        out = n.number;
        return true;
    }

    bool optional_number(const Node& n, std::optional<double>& out) {
        // Null and an absent key end the same way, with no value. Otherwise emplace first creates
        // a 0.0 for number to overwrite, and that 0.0 remains if the value is refused.
        if (n.kind == Kind::Null) return out.reset(), true;
        return number(n, out.emplace());
    }

    bool optional_string(const Node& n, std::optional<std::string>& out) {
        // Only null clears the text; "" is kept as a present but empty string, which compares
        // unequal to an absent one.
        if (n.kind == Kind::Null) return out.reset(), true;
        return string(n, out.emplace());
    }

    bool boolean(const Node& n, bool& out) {
        if (n.kind != Kind::Bool) return invalid_type(n, "true or false");
        out = n.boolean;
        return true;
    }

    template <class E, std::size_t N>
    bool variant_name(const Node& n, const std::string_view (&names)[N], const E (&values)[N], E& out) {
        // Names and values pair up by index. The shared N makes a difference in length a compile
        // error, but a difference in order would go unnoticed. The match is exact, so "Coil" is
        // refused although the CSV reader takes it.
        std::string expected = "one of ";
        for (std::size_t i = 0; i < N; ++i) expected += fmt::format("{}`{}`", i ? ", " : "", names[i]);
        if (n.kind != Kind::String) return invalid_type(n, expected);
        for (std::size_t i = 0; i < N; ++i)
            if (n.text == names[i]) return out = values[i], true;
        return refuse(fmt::format("unknown variant `{}`, expected {}", n.text, expected), n.position);
    }

    bool kind(const Node& n, RegisterKind& out) {
        static constexpr std::string_view names[] = {"coil", "discrete", "input", "holding"};
        static constexpr RegisterKind values[] = {RegisterKind::Coil, RegisterKind::Discrete, RegisterKind::Input,
                                                  RegisterKind::Holding};
        return variant_name(n, names, values, out);
    }

    bool order(const Node& n, WordOrder& out) {
        static constexpr std::string_view names[] = {"ABCD", "CDAB", "BADC", "DCBA"};
        static constexpr WordOrder values[] = {WordOrder::ABCD, WordOrder::CDAB, WordOrder::BADC, WordOrder::DCBA};
        return variant_name(n, names, values, out);
    }

    bool type(const Node& n, ValueType& out) {
        if (n.kind != Kind::String) return invalid_type(n, "a data type such as \"int16\"");
        // Going through ValueType::parse gives the file the same aliases and the same tolerance
        // for case and blanks as the CSV type cell, so "Float" is accepted and later written as
        // "float32".
        auto parsed = ValueType::parse(n.text);
        if (!parsed) return refuse(value_type_error(parsed.error()), n.position);
        out = *parsed;
        return true;
    }

    bool scale(const Node& n, Scale& out) {
        constexpr std::string_view expected = "a scale such as { \"div\": 10.0 }";
        if (n.kind != Kind::Object) return invalid_type(n, expected);
        // Exactly one key keeps the operation unambiguous, and it guarantees that front() below
        // has a member to return. { "div": 10 } sets Div with 10, a factor of 0.1.
        if (n.members.size() != 1)
            return refuse(
                fmt::format("invalid length {}, expected a scale with exactly one key, mul or div", n.members.size()),
                n.position);
        const Member& m = n.members.front();
        if (m.key == "mul") out.op = Scale::Op::Mul;
        else if (m.key == "div") out.op = Scale::Op::Div;
        else return refuse(fmt::format("unknown variant `{}`, expected `mul` or `div`", m.key), m.key_position);
        return number(m.value, out.value);
    }

    bool accepts(const Node& n, std::optional<std::pair<double, double>>& out) {
        if (n.kind == Kind::Null) return out.reset(), true;
        if (n.kind != Kind::Array) return invalid_type(n, "a pair of numbers [low, high]");
        if (n.items.size() != 2)
            return refuse(fmt::format("invalid length {}, expected a pair of numbers [low, high]", n.items.size()),
                          n.position);
        auto& pair = out.emplace();
        // The && stops at the first bad bound, so the error names that one.
        return number(n.items[0], pair.first) && number(n.items[1], pair.second);
    }

    bool enum_labels(const Node& n, std::map<std::int64_t, std::string>& out) {
        if (n.kind != Kind::Object) return invalid_type(n, "an object of labels by value");
        out.clear();
        for (const Member& m : n.members) {
            std::int64_t value = 0;
            // Different keys can meet on one value: "0" and "-0" both pass enum_key and give 0.
            if (!enum_key(m.key, value))
                return refuse(fmt::format("invalid value: string \"{}\", expected a whole number in decimal", m.key),
                              m.key_position);
            // A later entry for the same value replaces the earlier one.
            if (!string(m.value, out[value])) return false;
        }
        return true;
    }

    // A JSON integer inside a string: "-1", "0", "42"; no "+", no leading zeros, no blanks.
    static bool enum_key(std::string_view key, std::int64_t& value) {
        // The minus is set aside only for the digit check. from_chars gets the whole key, so the
        // lowest 64-bit value fits, and a number out of range fails through ec.
        std::string_view digits = key.starts_with('-') ? key.substr(1) : key;
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
        if (digits.size() > 1 && digits[0] == '0') return false;
        auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
        return ec == std::errc{} && end == key.data() + key.size();
    }

    bool bit_ref(const Node& n, std::optional<BitRef>& out) {
        if (n.kind == Kind::Null) return out.reset(), true;
        // The reference stays valid while record runs because nothing replaces the optional in the
        // meantime.
        BitRef& b = out.emplace();
        return record(
            n, "a status bit reference", bit_ref_keys,
            [&](std::string_view key, const Node& v) {
                if (key == "address") return unsigned_int(v, 65535u, b.address);
                // Only "bit" can arrive here, since record passes on known keys alone. Numbers
                // from 16 to 255 are accepted, and BitRef::is_set then reports them as not set.
                return unsigned_int(v, 255u, b.bit);
            },
            2);
    }

    // Runs once for each element of the "registers" list. No key is required, so {} is accepted
    // and leaves the register with its defaults, a holding register of type U16 at address 0.
    bool reg(const Node& n, Register& r) {
        return record(n, "a register", register_keys, [&](std::string_view key, const Node& v) {
            if (key == "address") return unsigned_int(v, 65535u, r.address);
            if (key == "name") return string(v, r.name);
            if (key == "label") return string(v, r.label);
            if (key == "kind") return kind(v, r.kind);
            if (key == "type") return type(v, r.type);
            if (key == "order") return order(v, r.order);
            if (key == "scale") return scale(v, r.scale);
            if (key == "offset") return number(v, r.offset);
            if (key == "unit") return string(v, r.unit);
            if (key == "writable") return boolean(v, r.writable);
            if (key == "min") return optional_number(v, r.min);
            if (key == "max") return optional_number(v, r.max);
            if (key == "step") return optional_number(v, r.step);
            if (key == "accepts") return accepts(v, r.accepts);
            if (key == "bits")
                return list(v, "a list of bit names", r.bits, [&](const Node& i, std::string& s) { return string(i, s); });
            if (key == "enum") return enum_labels(v, r.enum_labels);
            if (key == "sentinel")
                return list(v, "a list of integers", r.sentinel,
                            [&](const Node& i, std::int64_t& s) { return signed_int(i, s); });
            if (key == "invalid_when") return bit_ref(v, r.invalid_when);
            if (key == "group") return optional_string(v, r.group);
            return optional_string(v, r.note);
        });
    }
};

}  // namespace

std::expected<Map, MapError> Map::from_json(std::string_view text) {
    auto tree = hvx_core::json::parse_tree(text);
    if (!tree) return std::unexpected(MapError{MapError::Json{std::move(tree.error())}});
    // Starting from a default map is what gives absent keys their values, such as 64 for
    // max_per_read.
    Map m;
    Reader reader;
    if (!reader.map(*tree, m)) return std::unexpected(MapError{MapError::Json{std::move(reader.error)}});
    // The schema is checked after the whole read because its key may stand anywhere in the object.
    // A document of schema 2 that also holds a refused value therefore reports the Json error, not
    // the Schema one.
    if (m.schema > current_schema) return std::unexpected(MapError{MapError::Schema{m.schema}});
    return m;
}

}  // namespace mb_core
