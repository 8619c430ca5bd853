/*
 * Turns the secrets text into name and text pairs and back, touching no file itself. Parsing
 * builds a JSON tree and checks it member by member before anything is moved out of it, so a
 * refusal yields no partial list. Both directions keep the order of the entries.
 */
#include "store_file.hpp"

#include <hvx_core/json_quote.hpp>
#include <hvx_core/json_tree.hpp>

#include <fmt/format.h>

#include <string_view>
#include <unordered_set>

namespace halvex::secrets {

namespace json = hvx_core::json;

hvx_core::Result<StoreEntries> parse_store_file(std::string_view text) {
    auto tree = json::parse_tree(text);
    if (!tree) return std::unexpected(std::move(tree.error()));
    auto refuse = [](std::string what, json::Position at) { return hvx_core::fail(what + json::at(at)); };
    if (tree->kind != json::Node::Kind::Object)
        return refuse(fmt::format("invalid type: {}, expected a map", tree->describe()), tree->position);
    StoreEntries entries;
    // These views point into the keys of the tree, which is why the keys are moved out only in a
    // second loop, after the last lookup.
    std::unordered_set<std::string_view> seen;
    for (const json::Member& member : tree->members) {
        if (!seen.insert(member.key).second)
            return refuse(fmt::format("the name `{}` is given twice", member.key), member.key_position);
        if (member.value.kind != json::Node::Kind::String)
            return refuse(fmt::format("invalid type: {}, expected a string", member.value.describe()),
                          member.value.position);
    }
    entries.reserve(tree->members.size());
    for (json::Member& member : tree->members) entries.emplace_back(std::move(member.key), std::move(member.value.text));
    return entries;
}

// Names are not compared here: two equal ones would give text that parse_store_file refuses.
std::string format_store_file(const StoreEntries& entries) {
    if (entries.empty()) return "{}";
    std::string out = "{";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += ',';
        out += "\n  ";
        out += hvx_core::json::quoted(entries[i].first);
        out += ": ";
        out += hvx_core::json::quoted(entries[i].second);
    }
    out += "\n}";
    return out;
}

}  // namespace halvex::secrets
