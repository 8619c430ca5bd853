#include <hvx_core/json_record.hpp>

#include <fmt/format.h>

namespace hvx_core::json {

bool contains(Keys keys, std::string_view key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

std::string listed(Keys names) {
    std::string out;
    for (auto name : names) out += fmt::format("{}`{}`", out.empty() ? "" : ", ", name);
    return out;
}

bool RecordReader::refuse(std::string text, const Position& where) {
    error = std::move(text) + at(where);
    return false;
}

bool RecordReader::invalid_type(const Node& n, std::string_view expected) {
    return refuse(fmt::format("invalid type: {}, expected {}", n.describe(), expected), n.position);
}

bool RecordReader::invalid_value(const Node& n, std::string_view expected) {
    return refuse(fmt::format("invalid value: {}, expected {}", n.describe(), expected), n.position);
}

bool RecordReader::duplicate(const Member& m) {
    return refuse(fmt::format("duplicate field `{}`", m.key), m.key_position);
}

bool RecordReader::missing(const Node& n, std::string_view key) {
    return refuse(fmt::format("missing field `{}`", key), n.position);
}

const Member* RecordReader::tag(const Node& n, std::string_view what, std::string_view key, Keys names) {
    if (n.kind != Node::Kind::Object) return invalid_type(n, what), nullptr;
    const Member* found = nullptr;
    for (const Member& m : n.members) {
        if (m.key != key) continue;
        if (found) return duplicate(m), nullptr;
        found = &m;
    }
    if (!found) return missing(n, key), nullptr;
    return variant_name(found->value, names) ? found : nullptr;
}

bool RecordReader::variant_name(const Node& v, Keys names) {
    if (v.kind != Node::Kind::String) return invalid_type(v, fmt::format("one of {}", listed(names)));
    if (!contains(names, v.text))
        return refuse(fmt::format("unknown variant `{}`, expected one of {}", v.text, listed(names)), v.position);
    return true;
}

std::string RecordReader::integer_range(std::uint64_t max) { return fmt::format("an integer 0..={}", max); }

bool RecordReader::unsigned_value(const Node& n, std::uint64_t max, std::string_view expected, std::uint64_t& out) {
    if (n.kind != Node::Kind::Integer) return invalid_type(n, expected);
    const auto v = n.as_u64();
    if (!v || *v > max) return invalid_value(n, expected);
    out = *v;
    return true;
}

bool RecordReader::string(const Node& n, std::string& out) {
    if (n.kind != Node::Kind::String) return invalid_type(n, "a string");
    out = n.text;
    return true;
}

}  // namespace hvx_core::json
