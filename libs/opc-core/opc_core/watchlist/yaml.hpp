// Reading ".uawatch.yaml" files: the program's YAML-subset reader (hvx_core/yaml_reader.hpp) gives
// a tree whose nodes know their lines, and the functions below turn it into a `WatchList`, naming
// the line of every problem. The reader takes more than the writer produces: durations in seconds
// as well as milliseconds, comments, quoted and flow forms, keys in any order, and keys it does not
// know, which it ignores.
#pragma once

#include <opc_core/watchlist/error.hpp>
#include <opc_core/watchlist/watch_list.hpp>

#include <hvx_core/yaml_reader.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace opc_core::watchlist::yaml {

using hvx_core::yaml::YamlEntry;
using hvx_core::yaml::YamlNode;

template <class T>
using Read = std::expected<T, WatchListError>;

// The root node of a document; an empty document gives Null on line 1. Nesting deeper than
// `hvx_core::yaml::max_depth` is a `Syntax` error, so that a file a user was sent cannot exhaust
// the stack.
Read<YamlNode> parse_document(std::string_view text);

// Lookups in a mapping node. A key whose value is Null counts as absent.
// The value of `key`, or nullptr.
const YamlNode* get(const YamlNode& mapping, std::string_view key);
// As `get`; absent is `Missing` on the mapping's line.
Read<const YamlNode*> require(const YamlNode& mapping, std::string_view key);
// As `require`; a value that is no mapping is "expected a mapping" on the value's line.
Read<const YamlNode*> require_mapping(const YamlNode& mapping, std::string_view key);
// The value of "items" in the document, also when it is Null; absent is `Missing`.
Read<const YamlNode*> require_items(const YamlNode& document);

// Converters; their errors are `Field` errors of `key` on the node's line.
// The text of a scalar; any other node is "expected text".
Read<std::string> read_text(const YamlNode& node, std::string_view key);
Read<std::string> read_label(const YamlNode& node);
// An optional "+" and decimal digits (leading zeros allowed) up to 4294967295.
Read<std::uint32_t> read_u32(const YamlNode& node, std::string_view key);
// A number and the unit "ms" or "s" ("500ms", "2s", "1.5 s"), in milliseconds; finite and not
// negative.
Read<double> read_duration_ms(const YamlNode& node, std::string_view key);
// A number that is finite and not negative, for the key "deadband".
Read<double> read_deadband_number(const YamlNode& node);
// One item: "node" (required), then "deadband", "label", "sampling" and "queue", checked in that
// order.
Read<WatchItem> parse_item(const YamlNode& node);

// The watch list in `text`, checked by every rule above. Whether each item's alias is declared is
// left to resolving the list against a session (and to the writer's checks).
Read<WatchList> read_watch_list(std::string_view text);

struct LoadedWatchList {
    std::string text;  // the file exactly as read, header comment and byte order mark included
    WatchList list;
};

// Reads the file at `path`. The error is the path (bytes that are not UTF-8 replaced), ": " and
// the reason: the system's text when the file cannot be read, else the `WatchListError` text.
std::expected<LoadedWatchList, std::string> parse_watch_list(const std::filesystem::path& path);

}  // namespace opc_core::watchlist::yaml
