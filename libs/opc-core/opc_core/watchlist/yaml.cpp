/*
 * Turns the text of a watch list file into a `WatchList`. The text first becomes a node tree;
 * small converters then check one scalar each, and `read_watch_list` puts the results together
 * section by section. Errors come back as `std::expected` values, so the first problem ends the
 * read and no partial list is returned. The lookups hand out pointers into the tree, which must
 * therefore stay in place while they are used. `parse_watch_list` adds file reading and a UTF-8
 * check in front, and flattens the structured error to one string that starts with the path.
 */
#include <opc_core/watchlist/yaml.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/unicode_text.hpp>
#include <hvx_core/utf8.hpp>
#include <hvx_core/yaml_scalar.hpp>

#include <fmt/format.h>

#include <cmath>

namespace opc_core::watchlist::yaml {
namespace {

constexpr std::string_view not_a_mapping_document =
    "the document must be a mapping with `version`, `server`, `subscription` and `items`";
constexpr std::string_view deadband_forms = "expected `{ absolute: <number> }` or `{ percent: <number> }`";

// `node` only supplies the line of the error, so callers pass the node the user has to edit,
// mostly the value and not the mapping around it. The result converts to any `Read<T>`.
std::unexpected<WatchListError> field(std::string_view key, std::string message, const YamlNode& node) {
    return std::unexpected(WatchListError::field(std::string(key), std::move(message), node.line));
}

// Negative zero counts as not negative.
bool finite_not_negative(double value) { return std::isfinite(value) && !(value < 0); }

// There are three outcomes: an error, an empty optional when the key is absent or Null, or a
// checked deadband.
Read<std::optional<Deadband>> read_deadband(const YamlNode& item) {
    const YamlNode* value = get(item, "deadband");
    if (!value) return std::nullopt;
    if (!value->is_mapping()) return field("deadband", std::string(deadband_forms), *value);
    const YamlNode* absolute = get(*value, "absolute");
    const YamlNode* percent = get(*value, "percent");
    // `get` hides Null values, so `absolute: 1` beside a `percent` that is Null does not conflict
    // and is read as an absolute deadband of 1.
    if (absolute && percent) return field("deadband", "`absolute` and `percent` cannot both be set", *value);
    if (absolute) {
        auto number = read_deadband_number(*absolute);
        if (!number) return std::unexpected(std::move(number.error()));
        return Deadband{Deadband::Absolute{*number}};
    }
    if (percent) {
        auto number = read_deadband_number(*percent);
        if (!number) return std::unexpected(std::move(number.error()));
        // `read_deadband_number` has already refused negative and non-finite values, so only the
        // upper bound is left: 100 passes, 100.5 does not.
        if (*number > 100) return field("deadband", "percent is between 0 and 100", *percent);
        return Deadband{Deadband::Percent{*number}};
    }
    // Reached by a mapping that is empty, has only other keys, or has Null under both names.
    return field("deadband", "expected `absolute` or `percent`", *value);
}

// An optional whole number under `key`.
Read<std::optional<std::uint32_t>> optional_u32(const YamlNode& mapping, std::string_view key) {
    // The outer `Read` carries a failure and the inner optional carries absence, so callers must
    // test the first before they copy the second.
    const YamlNode* value = get(mapping, key);
    if (!value) return std::nullopt;
    auto number = read_u32(*value, key);
    if (!number) return std::unexpected(std::move(number.error()));
    return *number;
}

// The section is optional: absent or Null gives an empty vector. Otherwise the aliases keep the
// order of the tree's entries.
Read<std::vector<Namespace>> read_namespaces(const YamlNode& root) {
    std::vector<Namespace> namespaces;
    const YamlNode* value = get(root, "namespaces");
    if (!value) return namespaces;
    if (!value->is_mapping()) return field("namespaces", "expected a mapping of alias to URI", *value);
    for (const YamlEntry& entry : value->entries) {
        if (!is_alias_name(entry.key))
            return field("namespaces",
                         fmt::format("`{}` is not a valid alias (letters, digits, `_`, `-`; not first a digit)",
                                     entry.key),
                         entry.value);
        auto uri = read_text(entry.value, "namespaces");
        if (!uri) return std::unexpected(std::move(uri.error()));
        if (uri->empty()) return field("namespaces", fmt::format("the alias `{}` has an empty URI", entry.key), entry.value);
        namespaces.push_back(Namespace{entry.key, std::move(*uri)});
    }
    return namespaces;
}

// Refuses an absent or Null key and a value that is no scalar. An empty scalar text is passed on
// as it is.
Read<std::string> required_text(const YamlNode& mapping, std::string_view key) {
    auto value = require(mapping, key);
    if (!value) return std::unexpected(std::move(value.error()));
    return read_text(**value, key);
}

}  // namespace

// Translates the shared reader's error into a `WatchListError`, so that the code above deals with
// one error type.
Read<YamlNode> parse_document(std::string_view text) {
    auto root = hvx_core::yaml::parse_document(text);
    if (!root) return std::unexpected(WatchListError::from_reader(root.error()));
    return std::move(*root);
}

// The pointer refers into `mapping` itself and is valid only as long as that node is neither
// changed nor destroyed.
const YamlNode* get(const YamlNode& mapping, std::string_view key) {
    const YamlEntry* entry = mapping.find(key);
    return entry && !entry->value.is_null() ? &entry->value : nullptr;
}

Read<const YamlNode*> require(const YamlNode& mapping, std::string_view key) {
    if (const YamlNode* value = get(mapping, key)) return value;
    return std::unexpected(WatchListError::missing(std::string(key), mapping.line));
}

Read<const YamlNode*> require_mapping(const YamlNode& mapping, std::string_view key) {
    auto value = require(mapping, key);
    // The test of `value` must come first, since a failed lookup holds no pointer to follow. A
    // Null value has already become `Missing` in `require`, so it never gets the "expected a
    // mapping" message.
    if (value && !(*value)->is_mapping()) return field(key, "expected a mapping", **value);
    return value;
}

Read<const YamlNode*> require_items(const YamlNode& document) {
    // Uses `find` and not `get`, because a Null value has a meaning here: `items:` with nothing
    // after it is a list without items, while leaving the key out is an error.
    if (const YamlEntry* entry = document.find("items")) return &entry->value;
    return std::unexpected(WatchListError::missing("items", document.line));
}

Read<std::string> read_text(const YamlNode& node, std::string_view key) {
    if (!node.is_scalar()) return field(key, "expected text", node);
    return node.text;
}

Read<std::string> read_label(const YamlNode& node) { return read_text(node, "label"); }

Read<std::uint32_t> read_u32(const YamlNode& node, std::string_view key) {
    auto text = read_text(node, key);
    if (!text) return std::unexpected(std::move(text.error()));
    std::string_view digits = *text;
    // Only one sign is removed. A lone "+" leaves no digits and is refused by the `empty` test
    // below; "++5" fails on its second sign.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    std::uint64_t value = 0;
    bool whole = !digits.empty();
    for (char c : digits) {
        // Testing `value` before the multiplication keeps the 64-bit sum from overflowing on digit
        // strings of any length: it is at most 4294967295 here, so the next result is at most
        // 42949672959.
        if (c < '0' || c > '9' || value > UINT32_MAX) {
            whole = false;
            break;
        }
        value = value * 10 + std::uint64_t(c - '0');
    }
    // The loop tests the value only before it adds a digit, so the last digit needs this check.
    // For "4294967296" the tenth digit turns 429496729 into 4294967296, the loop ends, and the
    // number is refused here.
    whole = whole && value <= UINT32_MAX;
    if (!whole) return field(key, fmt::format("`{}` is not a whole number", *text), node);
    return std::uint32_t(value);
}

Read<double> read_duration_ms(const YamlNode& node, std::string_view key) {
    auto text = read_text(node, key);
    if (!text) return std::unexpected(std::move(text.error()));
    std::string_view number = *text;
    double factor = 1;
    // "ms" must be tried before "s", because "500ms" ends with both; the other order would leave
    // "500m" as the number.
    if (number.ends_with("ms")) {
        number.remove_suffix(2);
    } else if (number.ends_with('s')) {
        factor = 1000;
        number.remove_suffix(1);
    } else {
        return field(key, fmt::format("`{}` needs a unit: `ms` or `s` (for example `500ms`)", *text), node);
    }
    // Trimming allows a space before the unit: "1.5 s" leaves "1.5 ", which is read as 1.5 and
    // multiplied by 1000 to give 1500.
    const auto value = hvx_core::yaml::parse_float(hvx_core::unicode::trim(number));
    // The product is checked too: "1e308s" is a finite number of seconds but no finite number of
    // milliseconds, and the writer would refuse the list it became.
    if (!value || !finite_not_negative(*value) || !std::isfinite(*value * factor))
        return field(key, fmt::format("`{}` is not a duration such as `500ms` or `2s`", *text), node);
    return *value * factor;
}

Read<double> read_deadband_number(const YamlNode& node) {
    auto text = read_text(node, "deadband");
    if (!text) return std::unexpected(std::move(text.error()));
    const auto value = hvx_core::yaml::parse_float(*text);
    if (!value || !finite_not_negative(*value))
        return field("deadband", fmt::format("`{}` is not a number that is zero or more", *text), node);
    return *value;
}

Read<WatchItem> parse_item(const YamlNode& node) {
    if (!node.is_mapping()) return field("items", "each item is a mapping with at least `node`", node);
    auto node_value = require(node, "node");
    if (!node_value) return std::unexpected(std::move(node_value.error()));
    auto node_text = read_text(**node_value, "node");
    if (!node_text) return std::unexpected(std::move(node_text.error()));
    auto node_ref = parse_node_ref(*node_text);
    // `parse_node_ref` reports a plain message without a position; the key and the line of the
    // `node` value are added here.
    if (!node_ref) return field("node", std::move(node_ref.error()), **node_value);

    WatchItem item{std::move(*node_ref), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    auto deadband = read_deadband(node);
    if (!deadband) return std::unexpected(std::move(deadband.error()));
    // The optional is copied whole, so an absent deadband stays absent in the item.
    item.deadband = *deadband;
    // A Null label counts as absent and leaves the field unset, which is not the same as an empty
    // text.
    if (const YamlNode* label = get(node, "label")) {
        auto text = read_label(*label);
        if (!text) return std::unexpected(std::move(text.error()));
        item.label = std::move(*text);
    }
    if (const YamlNode* sampling = get(node, "sampling")) {
        auto duration = read_duration_ms(*sampling, "sampling");
        if (!duration) return std::unexpected(std::move(duration.error()));
        item.sampling_interval_ms = *duration;
    }
    auto queue = optional_u32(node, "queue");
    if (!queue) return std::unexpected(std::move(queue.error()));
    item.queue_size = *queue;
    return item;
}

Read<WatchList> read_watch_list(std::string_view text) {
    auto document = parse_document(text);
    if (!document) return std::unexpected(std::move(document.error()));
    const YamlNode& root = *document;
    if (!root.is_mapping()) return std::unexpected(WatchListError::syntax(std::string(not_a_mapping_document), root.line));

    // The version is checked before any other key, so a file with another version number is
    // reported as that and not as a list of odd or missing fields. The node is kept because the
    // error needs its line.
    const YamlNode* version_node = get(root, "version");
    if (!version_node) return std::unexpected(WatchListError::missing("version", root.line));
    auto version = read_u32(*version_node, "version");
    if (!version) return std::unexpected(std::move(version.error()));
    if (*version != 1) return std::unexpected(WatchListError{WatchListError::Version{*version, version_node->line}});

    WatchList list;
    auto server = require_mapping(root, "server");
    if (!server) return std::unexpected(std::move(server.error()));
    auto application_uri = required_text(**server, "applicationUri");
    if (!application_uri) return std::unexpected(std::move(application_uri.error()));
    list.application_uri = std::move(*application_uri);

    auto namespaces = read_namespaces(root);
    if (!namespaces) return std::unexpected(std::move(namespaces.error()));
    list.namespaces = std::move(*namespaces);

    auto subscription = require_mapping(root, "subscription");
    if (!subscription) return std::unexpected(std::move(subscription.error()));
    auto name = required_text(**subscription, "name");
    if (!name) return std::unexpected(std::move(name.error()));
    list.subscription_name = std::move(*name);
    auto interval = require(**subscription, "publishingInterval");
    if (!interval) return std::unexpected(std::move(interval.error()));
    auto interval_ms = read_duration_ms(**interval, "publishingInterval");
    if (!interval_ms) return std::unexpected(std::move(interval_ms.error()));
    list.publishing_interval_ms = *interval_ms;
    auto keep_alive = optional_u32(**subscription, "keepAliveCount");
    if (!keep_alive) return std::unexpected(std::move(keep_alive.error()));
    list.keep_alive_count = *keep_alive;
    auto lifetime = optional_u32(**subscription, "lifetimeCount");
    if (!lifetime) return std::unexpected(std::move(lifetime.error()));
    list.lifetime_count = *lifetime;

    auto items = require_items(root);
    if (!items) return std::unexpected(std::move(items.error()));
    // A sequence is read item by item, and one bad item fails the whole file. Null passes through
    // both branches and leaves `list.items` empty; a scalar or a mapping is an error.
    if ((*items)->is_sequence()) {
        for (const YamlNode& node : (*items)->items) {
            auto item = parse_item(node);
            if (!item) return std::unexpected(std::move(item.error()));
            list.items.push_back(std::move(*item));
        }
    } else if (!(*items)->is_null()) {
        return field("items", "expected a list", **items);
    }
    return list;
}

std::expected<LoadedWatchList, std::string> parse_watch_list(const std::filesystem::path& path) {
    const std::string shown = hvx_core::utf8::lossy(path.string());
    auto text = hvx_core::read_file(path);
    if (!text) return std::unexpected(fmt::format("{}: {}", shown, text.error()));
    // Must come before parsing, since the error messages further down quote pieces of this text.
    if (!hvx_core::utf8::valid(*text)) return std::unexpected(fmt::format("{}: stream did not contain valid UTF-8", shown));
    auto list = read_watch_list(*text);
    if (!list) return std::unexpected(fmt::format("{}: {}", shown, list.error().message()));
    // The text is moved only now, after `read_watch_list` has finished with its view of it.
    return LoadedWatchList{std::move(*text), std::move(*list)};
}

}  // namespace opc_core::watchlist::yaml
