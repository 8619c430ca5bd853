/*
 * Turns project text into a `Project` and back. `parse` takes the tree from `read_document`,
 * checks the root, then hands each list item to `build_site`, `build_tag` or `build_pair`, which
 * fetch their fields through the value readers. The first failure ends the reading: its error
 * passes up unchanged through the early returns, so a caller gets a whole project or one error,
 * not a part. `parse` itself holds the checks that span items, namely unique ids and pairs that
 * name known tags. `write` leaves out fields that equal the defaults filled in by reading, so both
 * directions must change together.
 */
#include "project/project_file.hpp"

#include "fmt/display.hpp"

#include <hvx_core/yaml_scalar.hpp>

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <set>

namespace halvex::project::yaml {
namespace {

// `check_keys` refuses a key that its list lacks, so a new key needs an entry here besides the
// code that reads and writes it.
constexpr std::array<std::string_view, 5> root_keys{"version", "name", "sites", "tags", "pairs"};
constexpr std::array<std::string_view, 2> site_keys{"id", "name"};
// One list serves all three protocols, so `unit` beside `node` passes the key check; `build_tag`
// refuses the mixture afterwards.
constexpr std::array<std::string_view, 10> tag_keys{"id",   "label", "connection", "eu",     "unit",
                                                    "reg",  "node",  "topic",      "metric", "path"};
constexpr std::array<std::string_view, 6> pair_keys{"id", "label", "source", "published", "via", "tolerance"};

// Carries an error from a result of one value type into a function that returns another, as when a
// failed `YamlResult<std::string>` ends `build_tag`. The error is moved out, so `result` must hold
// an error and should not be used afterwards.
template <class T>
std::unexpected<ProjectError> failed(YamlResult<T>& result) {
    return std::unexpected(std::move(result.error()));
}

// Runs before `check_keys` in each builder, so a list item that is plain text is reported as the
// wrong shape rather than as a missing key. `std::monostate` stands for success without a value.
YamlResult<std::monostate> expect_mapping(const YamlNode& node, std::string_view owner) {
    if (node.is_mapping()) return std::monostate{};
    return std::unexpected(ProjectError::syntax(node.line, ::fmt::format("{} must be a mapping of `key: value`", owner)));
}

template <std::size_t N>
YamlResult<std::monostate> check_keys(const YamlNode& mapping, const std::array<std::string_view, N>& allowed,
                                      std::string_view owner) {
    // Entries are checked in the order the tree holds them, and the first unknown one is reported
    // on its own line rather than the mapping's.
    for (const auto& entry : mapping.entries) {
        bool known = false;
        for (auto key : allowed) known = known || entry.key == key;
        if (!known) return std::unexpected(ProjectError::unknown_key(entry.line, entry.key, std::string(owner)));
    }
    return std::monostate{};
}

// Inside a flow mapping a comma ends a plain value, so such a value is always quoted.
void quote_flow_scalar(std::string& out, std::string_view value) {
    if (value.find(',') != std::string_view::npos)
        hvx_core::yaml::write_double_quoted(out, value);
    else
        quote_scalar(out, value);
}

ProjectError field_error(const YamlEntry& entry, std::string message) {
    return ProjectError::field(entry.line, entry.key, std::move(message));
}

}  // namespace

const YamlEntry* entry_value(const YamlNode& mapping, std::string_view key) { return mapping.find(key); }

YamlResult<std::optional<std::string>> optional_text(const YamlNode& mapping, std::string_view key) {
    const YamlEntry* entry = entry_value(mapping, key);
    if (!entry) return std::optional<std::string>{};
    if (entry->value.is_mapping() || entry->value.is_sequence())
        return std::unexpected(field_error(*entry, "must be text"));
    // A key with no value gives a present but empty string, not nullopt. A caller's `value_or`
    // therefore keeps the empty text: `label:` alone gives a tag an empty label, while leaving the
    // key out gives it the id.
    return std::optional<std::string>{entry->value.is_null() ? std::string() : entry->value.text};
}

YamlResult<std::string> required_text(const YamlNode& mapping, std::string_view key) {
    const YamlEntry* entry = entry_value(mapping, key);
    // An absent key has no line of its own, so the error points at the mapping. A key that is
    // there but Null or empty is reported on the key's line instead.
    if (!entry) return std::unexpected(ProjectError::missing(mapping.line, std::string(key)));
    if (entry->value.is_mapping() || entry->value.is_sequence())
        return std::unexpected(field_error(*entry, "must be text"));
    if (entry->value.is_null() || entry->value.text.empty())
        return std::unexpected(field_error(*entry, "must not be empty"));
    return entry->value.text;
}

YamlResult<std::vector<YamlNode>> optional_list(const YamlNode& mapping, std::string_view key) {
    const YamlEntry* entry = entry_value(mapping, key);
    if (!entry || entry->value.is_null()) return std::vector<YamlNode>{};
    if (!entry->value.is_sequence()) return std::unexpected(field_error(*entry, "must be a list"));
    return entry->value.items;
}

YamlResult<std::uint64_t> whole_number(const YamlEntry& entry) {
    if (entry.value.is_mapping() || entry.value.is_sequence()) return std::unexpected(field_error(entry, "must be text"));
    // Null becomes an empty view and so ends in the same refusal as an empty text or a lone "+".
    std::string_view digits = entry.value.is_null() ? std::string_view() : std::string_view(entry.value.text);
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::unexpected(field_error(entry, "must be a whole number"));
    std::uint64_t value = 0;
    for (char c : digits) {
        // The conversion to unsigned wraps characters below '0' to huge values, so the single test
        // `digit > 9` refuses them along with letters and a minus sign.
        const unsigned digit = unsigned(c - '0');
        // Tests for overflow before multiplying, as the product itself would wrap silently. With
        // 1844674407370955161 read so far, a next digit 5 gives exactly UINT64_MAX and passes,
        // because (UINT64_MAX - 5) / 10 is that same value; with a 6 the limit drops by one and
        // the number is refused.
        if (digit > 9 || value > (UINT64_MAX - digit) / 10)
            return std::unexpected(field_error(entry, "must be a whole number"));
        value = value * 10 + digit;
    }
    return value;
}

YamlResult<double> number(const YamlEntry& entry) {
    if (entry.value.is_mapping() || entry.value.is_sequence()) return std::unexpected(field_error(entry, "must be text"));
    // Infinity and NaN count as numbers here, so a caller that needs a finite value must test for
    // it, as `build_pair` does.
    auto value = entry.value.is_null() ? std::nullopt : hvx_core::yaml::parse_float(entry.value.text);
    if (!value) return std::unexpected(field_error(entry, "must be a number"));
    return *value;
}

YamlResult<ProjectSite> build_site(const YamlNode& node) {
    if (auto ok = expect_mapping(node, "a site"); !ok) return failed(ok);
    if (auto ok = check_keys(node, site_keys, "a site"); !ok) return failed(ok);
    auto id = required_text(node, "id");
    if (!id) return failed(id);
    auto name = required_text(node, "name");
    if (!name) return failed(name);
    return ProjectSite{std::move(*id), std::move(*name)};
}

YamlResult<ProjectTag> build_tag(const YamlNode& node) {
    if (auto ok = expect_mapping(node, "a tag"); !ok) return failed(ok);
    if (auto ok = check_keys(node, tag_keys, "a tag"); !ok) return failed(ok);
    ProjectTag tag;
    auto id = required_text(node, "id");
    if (!id) return failed(id);
    tag.id = std::move(*id);
    auto label = optional_text(node, "label");
    if (!label) return failed(label);
    // The id must be set before this line, since it stands in for an absent label. `write` leaves
    // out a label equal to the id for the same reason.
    tag.label = label->value_or(tag.id);
    auto connection = required_text(node, "connection");
    if (!connection) return failed(connection);
    tag.connection = std::move(*connection);

    // Only the presence of a key counts here, not its value: `reg:` with nothing after it still
    // marks the tag as Modbus, and `whole_number` then refuses the Null.
    auto has = [&](std::string_view key) { return node.find(key) != nullptr; };
    const bool modbus = has("unit") || has("reg");
    const bool opcua = has("node");
    const bool mqtt = has("topic") || has("metric") || has("path");
    // Counts protocols, not keys. `unit` with `reg` gives 1 and goes on; `unit` with `node` gives
    // 2 and is refused as a mixture; a tag with just `id` and `connection` gives 0. Exactly one
    // flag is set past these checks, so the final `else` below can only be MQTT.
    const int kinds = int(modbus) + int(opcua) + int(mqtt);
    if (kinds == 0)
        return std::unexpected(
            ProjectError::field(node.line, "connection", "the tag has no address: `unit` and `reg`, `node`, or `topic`"));
    if (kinds > 1)
        return std::unexpected(
            ProjectError::field(node.line, "connection", "the tag mixes addresses of different protocols"));

    if (modbus) {
        const YamlEntry* unit_entry = node.find("unit");
        // One key of the two is enough to choose Modbus, so each is looked up here and its absence
        // reported by name before either number is read.
        if (!unit_entry) return std::unexpected(ProjectError::missing(node.line, "unit"));
        const YamlEntry* reg_entry = node.find("reg");
        if (!reg_entry) return std::unexpected(ProjectError::missing(node.line, "reg"));
        auto unit = whole_number(*unit_entry);
        if (!unit) return failed(unit);
        // The range check has to come before the narrowing cast below: 256 cast to `std::uint8_t`
        // would become unit 0, and 65536 cast to `std::uint16_t` register 0, with no error.
        if (*unit > 255) return std::unexpected(field_error(*unit_entry, "must be 0 to 255"));
        auto reg = whole_number(*reg_entry);
        if (!reg) return failed(reg);
        if (*reg > 65535) return std::unexpected(field_error(*reg_entry, "must be 0 to 65535"));
        tag.address = ModbusAddress{std::uint8_t(*unit), std::uint16_t(*reg)};
    } else if (opcua) {
        // `ns=2;s=Pump` is refused, while `ns=0;` passes because index 0 is the OPC UA standard's
        // own namespace on every server. The `nsu=` form is not caught by the test, as its third
        // character differs from "ns=". The lookup for the error cannot give nullptr, since
        // `required_text` has already found the key.
        auto node_id = required_text(node, "node");
        if (!node_id) return failed(node_id);
        // A namespace index means something only on one server; the URI travels with the file.
        if (node_id->starts_with("ns=") && !node_id->starts_with("ns=0;"))
            return std::unexpected(field_error(
                *node.find("node"), "a namespace index is not portable: write `nsu=<namespace URI>;…`"));
        tag.address = OpcUaAddress{std::move(*node_id)};
    } else {
        auto metric = optional_text(node, "metric");
        if (!metric) return failed(metric);
        auto path = optional_text(node, "path");
        if (!path) return failed(path);
        // Tests whether the keys are present, so an empty `metric:` beside a `path` is refused
        // too. Neither key is required; a tag with a topic alone is accepted.
        if (*metric && *path)
            return std::unexpected(
                ProjectError::field(node.line, "metric", "a tag has a Sparkplug `metric` or a JSON `path`, not both"));
        // A tag with only `metric` or `path` also reaches this branch, and is then reported as
        // missing its `topic`.
        auto topic = required_text(node, "topic");
        if (!topic) return failed(topic);
        tag.address = MqttAddress{std::move(*topic), std::move(*metric), std::move(*path)};
    }

    auto eu = optional_text(node, "eu");
    if (!eu) return failed(eu);
    tag.eu = eu->value_or(std::string());
    return tag;
}

YamlResult<ProjectPair> build_pair(const YamlNode& node) {
    if (auto ok = expect_mapping(node, "a pair"); !ok) return failed(ok);
    if (auto ok = check_keys(node, pair_keys, "a pair"); !ok) return failed(ok);
    ProjectPair pair;
    auto id = required_text(node, "id");
    if (!id) return failed(id);
    pair.id = std::move(*id);
    if (const YamlEntry* entry = node.find("tolerance")) {
        auto tolerance = number(*entry);
        if (!tolerance) return failed(tolerance);
        // `isfinite` is needed besides the sign test, because NaN compares false with `< 0` and
        // positive infinity is not negative; `number` lets both through.
        if (!std::isfinite(*tolerance) || *tolerance < 0)
            return std::unexpected(field_error(*entry, "must be zero or more"));
        pair.tolerance = *tolerance == 0 ? 0.0 : *tolerance;  // -0 is zero
    }
    auto label = optional_text(node, "label");
    if (!label) return failed(label);
    pair.label = label->value_or(pair.id);
    auto source = required_text(node, "source");
    if (!source) return failed(source);
    pair.source = std::move(*source);
    auto published = required_text(node, "published");
    if (!published) return failed(published);
    pair.published = std::move(*published);
    auto via = optional_text(node, "via");
    if (!via) return failed(via);
    pair.via = via->value_or(std::string());
    return pair;
}

YamlResult<Project> parse(std::string_view text) {
    auto document = read_document(text);
    if (!document) return failed(document);
    // A document without significant lines has a Null root, which the mapping check below refuses,
    // so an empty file is an error and not an empty project.
    const YamlNode& root = *document;
    if (auto ok = expect_mapping(root, "the project"); !ok) return failed(ok);
    if (auto ok = check_keys(root, root_keys, "the project"); !ok) return failed(ok);

    const YamlEntry* version_entry = root.find("version");
    if (!version_entry) return std::unexpected(ProjectError::missing(root.line, "version"));
    auto version = whole_number(*version_entry);
    if (!version) return failed(version);
    // Only version 1 gets past these two lines. Zero is a bad value, while 2 and above get their
    // own error kind, which carries the number found.
    if (*version == 0) return std::unexpected(field_error(*version_entry, "must be 1"));
    if (*version >= 2) return std::unexpected(ProjectError::newer_version(version_entry->line, *version));

    Project project;
    auto name = required_text(root, "name");
    if (!name) return failed(name);
    project.name = std::move(*name);

    auto sites = optional_list(root, "sites");
    if (!sites) return failed(sites);
    std::set<std::string, std::less<>> site_ids;
    for (const auto& item : *sites) {
        auto site = build_site(item);
        if (!site) return failed(site);
        // `insert` copies the id and reports whether it was new, so this must run before the site
        // is moved into the project. The error points at the second item with that id. Sites, tags
        // and pairs each have their own set, so a site and a tag may share an id.
        if (!site_ids.insert(site->id).second)
            return std::unexpected(ProjectError::field(item.line, "id", ::fmt::format("the site `{}` appears twice", site->id)));
        project.sites.push_back(std::move(*site));
    }

    auto tags = optional_list(root, "tags");
    if (!tags) return failed(tags);
    std::set<std::string, std::less<>> tag_ids;
    for (const auto& item : *tags) {
        auto tag = build_tag(item);
        if (!tag) return failed(tag);
        if (!tag_ids.insert(tag->id).second)
            return std::unexpected(ProjectError::field(item.line, "id", ::fmt::format("the tag `{}` appears twice", tag->id)));
        project.tags.push_back(std::move(*tag));
    }

    // Every tag is known by now, so the root keys may come in any order.
    auto pairs = optional_list(root, "pairs");
    if (!pairs) return failed(pairs);
    std::set<std::string, std::less<>> pair_ids;
    for (const auto& item : *pairs) {
        auto pair = build_pair(item);
        if (!pair) return failed(pair);
        if (!pair_ids.insert(pair->id).second)
            return std::unexpected(
                ProjectError::field(item.line, "id", ::fmt::format("the pair `{}` appears twice", pair->id)));
        // A pair refers to tags by id, not by label. In the sample, `cr1.temp` is found, whereas
        // the label `cold_room_1.temp` would be refused.
        if (!tag_ids.contains(pair->source))
            return std::unexpected(
                ProjectError::field(item.line, "source", ::fmt::format("`{}` is not a tag of this file", pair->source)));
        if (!tag_ids.contains(pair->published))
            return std::unexpected(ProjectError::field(item.line, "published",
                                                       ::fmt::format("`{}` is not a tag of this file", pair->published)));
        project.pairs.push_back(std::move(*pair));
    }
    return project;
}

void write_field(std::string& out, std::string_view key, std::string_view value, bool first) {
    // Both prefixes are four characters wide, so the keys of one item start in the same column,
    // which is what makes them one YAML mapping.
    out += first ? "  - " : "    ";
    out += key;
    out += ": ";
    quote_scalar(out, value);
    out += '\n';
}

// Items go out in the order the project holds them and keys in a fixed order, so equal projects
// give equal text. The version written is the one `parse` accepts.
std::string write(const Project& project) {
    std::string out = "# Halvex project\nversion: 1\nname: ";
    quote_scalar(out, project.name);
    out += '\n';

    // An empty list is left out together with its key, since `optional_list` reads an absent key
    // as no items. The same holds for tags and pairs.
    if (!project.sites.empty()) {
        out += "sites:\n";
        for (const auto& site : project.sites) {
            // Sites are written as flow mappings on one line, which is why their values go through
            // `quote_flow_scalar` and not `write_field`.
            out += "  - { id: ";
            quote_flow_scalar(out, site.id);
            out += ", name: ";
            quote_flow_scalar(out, site.name);
            out += " }\n";
        }
    }

    if (!project.tags.empty()) {
        out += "tags:\n";
        for (const auto& tag : project.tags) {
            write_field(out, "id", tag.id, true);
            if (tag.label != tag.id) write_field(out, "label", tag.label);
            write_field(out, "connection", tag.connection);
            if (const auto* modbus = std::get_if<ModbusAddress>(&tag.address)) {
                out += ::fmt::format("    unit: {}\n    reg: {}\n", modbus->unit, modbus->reg);
            } else if (const auto* opcua = std::get_if<OpcUaAddress>(&tag.address)) {
                write_field(out, "node", opcua->node);
            } else if (const auto* mqtt = std::get_if<MqttAddress>(&tag.address)) {
                write_field(out, "topic", mqtt->topic);
                // Presence decides, not content: an empty metric is still written, because leaving
                // it out would read back as no metric at all.
                if (mqtt->metric) write_field(out, "metric", *mqtt->metric);
                if (mqtt->path) write_field(out, "path", *mqtt->path);
            }
            // Reading turns an absent `eu` into empty text, so nothing is lost by omitting it;
            // `via` below works the same way.
            if (!tag.eu.empty()) write_field(out, "eu", tag.eu);
        }
    }

    if (!project.pairs.empty()) {
        out += "pairs:\n";
        for (const auto& pair : project.pairs) {
            write_field(out, "id", pair.id, true);
            if (pair.label != pair.id) write_field(out, "label", pair.label);
            write_field(out, "source", pair.source);
            write_field(out, "published", pair.published);
            if (!pair.via.empty()) write_field(out, "via", pair.via);
            // Tests whether a tolerance is set, not its value, so a tolerance of 0 is written and
            // stays distinct from none.
            if (pair.tolerance) out += ::fmt::format("    tolerance: {}\n", halvex::display::shortest_decimal(*pair.tolerance));
        }
    }
    return out;
}

}  // namespace halvex::project::yaml
