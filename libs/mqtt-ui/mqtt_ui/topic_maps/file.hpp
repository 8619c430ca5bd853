// The text of one topic-map file: a few fixed keys in a small subset of YAML, which the map page
// writes and the loader reads back. The loader walks the lines itself (top-level keys in any order
// and repeated, the entries' fields indented with any white space) and reads each value with
// `unquote_scalar`, not by YAML's rules: a plain `null` is that name, a tab before "#" starts no
// comment. Every value the writer writes reads back unchanged, line breaks included (they travel
// as "\n" and "\r" inside double quotes, so one value never spills onto a second line).
//
//   # plant.mqmap.yaml · topics and metrics → project tags
//   version: 1
//   broker: plant-broker   # Plant broker
//   sparkplug: { group: plant, resolveAliases: birth }
//   entries:
//     - topic: spBv1.0/plant/DDATA/line-a/pump-1
//       metric: temp
//       tag: pump_1.temp
//       unit: "°C"
#pragma once

#include <hvx_core/result.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::topic_maps {

// One binding of a value inside a topic's payload to a project tag. A valid entry has exactly one
// of `metric` (a Sparkplug B metric name) and `path` (a JSON path).
struct Entry {
    std::string topic;
    std::optional<std::string> metric;
    std::optional<std::string> path;
    std::string tag;
    std::string unit;  // empty: none
    friend bool operator==(const Entry&, const Entry&) = default;
};

struct MapDoc {
    std::string broker;  // the id of the saved connection the map belongs to; empty without one
    std::vector<Entry> entries;
    std::optional<std::string> group;  // the Sparkplug B group of the map's topics
    friend bool operator==(const MapDoc&, const MapDoc&) = default;
};

// The value as it stands when the reader takes it back so, else in the quoted form.
std::string quote_scalar(std::string_view value);
// The value between double quotes with backslashes, double quotes and line breaks escaped.
std::string quoted_form(std::string_view value);
// The value of the raw text after a key's colon: trimmed, a plain value cut at its " #" comment,
// single quotes taken off as they stand, double quotes with the quoted form's escapes undone.
std::string unquote_scalar(std::string_view raw);

// The whole file text; `title` heads it, `label` names the broker's connection in a comment.
std::string write_map(const MapDoc& doc, std::string_view title, std::string_view label);
// The document of a file's text, or the first error as "line 4: unknown key brokr".
hvx_core::Result<MapDoc> parse_map(std::string_view text);

// "~/" and the path below the home directory when it lies there, else the whole path.
std::string home_relative(const std::string& path);

// The unit of the first entry on `topic` whose metric or path is `key`; none when that entry has
// no unit or no entry matches.
std::optional<std::string> unit_for(const std::vector<Entry>& entries, std::string_view topic, std::string_view key);

// Entry { topic: "a", metric: Some("m"), path: None, tag: "t", unit: "" }
std::string debug_text(const Entry& entry);

}  // namespace mqtt_ui::topic_maps
