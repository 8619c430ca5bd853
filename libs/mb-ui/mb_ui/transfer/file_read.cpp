// Reading a Modbus connections export. See file_read.hpp.
#include <mb_ui/transfer/file_read.hpp>

#include <mb_ui/transfer/seal.hpp>

#include <hvx_core/json_tree.hpp>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace mb_ui::transfer {
namespace {

using nlohmann::json;
using hvx_core::json::Node;

constexpr std::string_view file_type = "Pellam Connections";

}  // namespace

// Checks the outer object first, where any fault ends the reading, and then reads each entry on
// its own, where a fault stays in that entry's result.
hvx_core::Result<ReadFile> read_text(std::string_view text, std::optional<std::string_view> passphrase) {
    auto tree = hvx_core::json::parse_tree(text);
    if (!tree) return hvx_core::fail(fmt::format("Not a recognized connections file: {}", tree.error()));
    const Node* type = tree->kind == Node::Kind::Object ? member(*tree, "type") : nullptr;
    if (!type || type->kind != Node::Kind::String || type->text != file_type)
        return hvx_core::fail("Unrecognized file (expected a Modbus connections export, Halvex's or Pellam's)");
    const Node* version = member(*tree, "version");
    // Zero, negative and non-integer versions are damage, while 2 and above get the advice to
    // update, so the two cases need separate tests.
    if (!version || version->kind != Node::Kind::Integer || version->negative || version->magnitude == 0)
        return hvx_core::fail("Not a recognized connections file: no valid version");
    if (version->magnitude > 1)
        return hvx_core::fail(fmt::format("This file is version {}, from a newer Pellam or Halvex: update to import it", version->magnitude));
    const Node* list = member(*tree, "connections");
    if (!list || list->kind != Node::Kind::Array) return hvx_core::fail("Not a recognized connections file: no connections list");
    ReadFile out;
    // The text is parsed a second time because unseal takes an nlohmann value, not a Node.
    // Exceptions are off: a failure gives a discarded value, which is not an object, and then no
    // entry has sealed secrets. Both lists are matched by index.
    const json raw = json::parse(text, nullptr, false);
    const json* raw_list = raw.is_object() && raw.contains("connections") ? &raw["connections"] : nullptr;
    for (std::size_t i = 0; i < list->items.size(); ++i) {
        auto entry = transfer::read_entry(i, list->items[i]);
        const json* sealed = raw_list && i < raw_list->size() && (*raw_list)[i].is_object() && (*raw_list)[i].contains(transfer::sealed_secrets_key)
                                 ? &(*raw_list)[i][std::string(transfer::sealed_secrets_key)]
                                 : nullptr;
        // An entry that could not be read keeps its error, and its sealed secrets are neither
        // opened nor counted.
        if (entry && sealed) {
            if (!passphrase) {
                ++out.sealed_skipped;
            } else if (auto opened = transfer::unseal(*sealed, *passphrase); !opened) {
                // Unlike a bad entry, a seal that does not open ends the whole reading, so a
                // mistyped passphrase does not lead to an import that lacks its secrets.
                return hvx_core::fail(fmt::format("\"{}\": {}", entry->profile.name, opened.error()));
            } else {
                const json secrets = json::parse(*opened, nullptr, false);
                std::fill(opened->begin(), opened->end(), '\0');
                for (std::string_view key : {transfer::ssh_password_key, transfer::ssh_key_passphrase_key}) {
                    auto it = secrets.is_object() ? secrets.find(key) : secrets.end();
                    // Appended after any plaintext secrets of the entry, so store_import_secrets
                    // writes the sealed value later than a plaintext one with the same key.
                    if (it != secrets.end() && it->is_string()) entry->secrets.emplace_back(std::string(key), it->get<std::string>());
                }
            }
        }
        out.entries.push_back(std::move(entry));
    }
    return out;
}

hvx_core::Result<ReadFile> read_file(const std::filesystem::path& path, std::optional<std::string_view> passphrase) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // An empty file passes here: copying nothing marks the output stream as failed, not this one,
    // and read_text judges the empty text.
    if (!in || in.bad()) return hvx_core::fail(fmt::format("{}: {}", path.string(), std::strerror(errno)));
    return read_text(text.str(), passphrase);
}

}  // namespace mb_ui::transfer
