// Comparing two versions of a map in the terms a reviewer reads: header fields with both values,
// registers added and removed by name, and per changed register each key of its file form that
// differs. A register that moved shows as a change of its "address" key.
#include <mb_core/map.hpp>

#include <nlohmann/json.hpp>

#include <set>
#include <string_view>
#include <unordered_map>

namespace mb_core {
namespace {

// Compact JSON text; bytes that are not UTF-8 are replaced rather than thrown on.
std::string compact(const nlohmann::json& v) { return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// The first register of each name; a later one with the same name is never compared.
std::unordered_map<std::string_view, const Register*> by_name(const std::vector<Register>& regs) {
    std::unordered_map<std::string_view, const Register*> index;
    for (const auto& r : regs) index.try_emplace(r.name, &r);
    return index;
}

void compare_registers(const Register& a, const Register& b, std::vector<MapChange>& out) {
    if (a == b) return;
    const nlohmann::json ja = a.to_json_value(), jb = b.to_json_value();
    std::set<std::string> keys;
    for (const auto& [key, _] : ja.items()) keys.insert(key);
    for (const auto& [key, _] : jb.items()) keys.insert(key);
    for (const std::string& key : keys) {
        const auto ia = ja.find(key), ib = jb.find(key);
        const bool in_a = ia != ja.end(), in_b = ib != jb.end();
        if (in_a && in_b && *ia == *ib) continue;
        out.emplace_back().value.emplace<MapChange::Changed>(
            MapChange::Changed{b.name, key, in_a ? compact(*ia) : "", in_b ? compact(*ib) : ""});
    }
}

}  // namespace

// Changes are built in place (emplace_back, then the alternative): g++ 12 warns falsely about
// moving a whole variant that holds strings.
std::vector<MapChange> Map::diff(const Map& before, const Map& after) {
    std::vector<MapChange> out;
    auto header = [&](std::string field, std::string a, std::string b) {
        if (a != b)
            out.emplace_back().value.emplace<MapChange::Header>(MapChange::Header{std::move(field), std::move(a), std::move(b)});
    };
    header("schema", std::to_string(before.schema), std::to_string(after.schema));
    header("title", before.title, after.title);
    header("category", before.category, after.category);
    header("address_base", std::to_string(before.address_base), std::to_string(after.address_base));
    header("max_per_read", std::to_string(before.max_per_read), std::to_string(after.max_per_read));
    header("note", before.note.value_or(""), after.note.value_or(""));

    const auto earlier = by_name(before.registers), later = by_name(after.registers);
    for (const Register& r : after.registers) {
        if (const auto old = earlier.find(r.name); old != earlier.end())
            compare_registers(*old->second, r, out);
        else
            out.emplace_back().value.emplace<MapChange::Added>(MapChange::Added{r});
    }
    for (const Register& r : before.registers)
        if (!later.contains(r.name)) out.emplace_back().value.emplace<MapChange::Removed>(MapChange::Removed{r});
    return out;
}

}  // namespace mb_core
