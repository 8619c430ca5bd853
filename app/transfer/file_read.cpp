/*
 * Checks the text with a strict parser, parses it again into a tree, and picks one of three
 * layouts by a marker text at the root. Two layouts imply one protocol for the whole list; the
 * third names a protocol in each entry and also carries sites. The helpers take a null list as an
 * empty one, so a recognised file whose list is absent or not an array still reads, with no
 * entries.
 */
#include "transfer/file_read.hpp"

#include <hvx_core/json_tree.hpp>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>

namespace halvex::transfer {
namespace {

using Json = nlohmann::json;

// Invalid UTF-8 is replaced by U+FFFD; with the default handler `dump` would throw on it.
std::string compact(const Json& object) { return object.dump(-1, ' ', false, Json::error_handler_t::replace); }

const Json* array_at(const Json& root, const char* key) {
    auto it = root.find(key);
    return it != root.end() && it->is_array() ? &*it : nullptr;
}

std::optional<ProtocolKind> kind_named(const Json& protocol) {
    if (!protocol.is_string()) return std::nullopt;
    for (ProtocolKind kind : {ProtocolKind::Modbus, ProtocolKind::OpcUa, ProtocolKind::Mqtt})
        if (protocol.get_ref<const std::string&>() == kind_text(kind)) return kind;
    return std::nullopt;
}

// With `fixed` set, each element is itself the connection. Without it, each element is a wrapper
// whose `protocol` gives the kind and whose `connection` holds the object.
std::vector<TransferEntry> entries_of(const Json* list, std::optional<ProtocolKind> fixed) {
    std::vector<TransferEntry> out;
    if (!list) return out;
    std::size_t n = 0;
    for (const Json& element : *list) {
        // Counts from 1 and includes failed elements, so the number in a message is the element's
        // position in the file.
        ++n;
        TransferEntry entry;
        const Json* connection = &element;
        if (fixed) {
            entry.kind = fixed;
        } else {
            // `contains` comes first because the const `operator[]` must not be given a missing
            // key.
            entry.kind = element.is_object() && element.contains("protocol") ? kind_named(element["protocol"]) : std::nullopt;
            if (!entry.kind) {
                entry.error = fmt::format("Entry {} names no protocol Halvex knows", n);
            } else if (!element.contains("connection")) {
                entry.error = fmt::format("Entry {} holds no connection", n);
            } else {
                connection = &element["connection"];
            }
        }
        if (!entry.error && !connection->is_object()) entry.error = fmt::format("Entry {} is not a connection", n);
        if (!entry.error) entry.text = compact(*connection);
        // The kind may already be set, as for a known protocol without a connection; clearing it
        // keeps an entry from having both a kind and an error.
        if (entry.error) entry.kind.reset();
        out.push_back(std::move(entry));
    }
    return out;
}

// Every element that is an object with a text `id` and a text `name`, neither empty (a project
// file cannot hold an empty one); others are skipped.
std::vector<project::ProjectSite> sites_of(const Json* list) {
    std::vector<project::ProjectSite> out;
    if (!list) return out;
    for (const Json& element : *list) {
        if (!element.is_object()) continue;
        auto id = element.find("id");
        auto name = element.find("name");
        if (id == element.end() || name == element.end() || !id->is_string() || !name->is_string()) continue;
        if (id->get_ref<const std::string&>().empty() || name->get_ref<const std::string&>().empty()) continue;
        out.push_back({id->get<std::string>(), name->get<std::string>()});
    }
    return out;
}

bool text_is(const Json& root, const char* key, std::string_view value) {
    auto it = root.find(key);
    return it != root.end() && it->is_string() && it->get_ref<const std::string&>() == value;
}

}  // namespace

hvx_core::Result<TransferFile> read_transfer_file(std::string_view text) {
    // The strict reader gives the message with its line and column; the tree then serves the data.
    if (auto tree = hvx_core::json::parse_tree(text); !tree) return hvx_core::fail("Not a connections file: " + tree.error());
    // The `false` turns off exceptions: a failed parse gives a discarded value, which the next
    // line tests.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return hvx_core::fail("Not a connections file of Halvex, Pellam or Tamsel");
    if (text_is(root, "format", "opc-ui-connections"))
        return TransferFile{{}, entries_of(array_at(root, "profiles"), ProtocolKind::OpcUa)};
    if (text_is(root, "type", "Pellam Connections"))
        return TransferFile{{}, entries_of(array_at(root, "connections"), ProtocolKind::Modbus)};
    if (text_is(root, "type", "Halvex Connections")) {
        auto version = root.find("version");
        // Versions 0 and 1 are read and 2 or above is refused as newer. A version that is absent,
        // negative, fractional or a text falls through to the general failure below.
        if (version != root.end() && version->is_number_unsigned()) {
            const auto number = version->get<std::uint64_t>();
            if (number > 1) return hvx_core::fail(fmt::format("This file is version {}, from a newer Halvex: update to import it", number));
            return TransferFile{sites_of(array_at(root, "sites")), entries_of(array_at(root, "connections"), std::nullopt)};
        }
    }
    return hvx_core::fail("Not a connections file of Halvex, Pellam or Tamsel");
}

}  // namespace halvex::transfer
