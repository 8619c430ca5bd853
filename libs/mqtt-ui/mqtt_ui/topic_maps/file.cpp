/*
 * Turns a topic-map document into its file text and back. Writing goes through write_map, which
 * passes values to quote_scalar or quoted_form. Reading goes through parse_map, which cuts the
 * text into lines, splits each at its colon and hands the rest to unquote_scalar, or to read_group
 * for the sparkplug line. The two directions are a pair: whatever quote_scalar leaves plain must
 * come back unchanged from unquote_scalar, so a change to one side needs the matching change on
 * the other.
 */
#include <mqtt_ui/topic_maps/file.hpp>

#include <hvx_core/secret_store.hpp>
#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace mqtt_ui::topic_maps {
namespace {

using hvx_core::unicode::trim;

// A value that starts with one of these is written in quotes. The reader itself gives a meaning
// only to the two quote characters in this place.
constexpr std::string_view plain_forbidden_first = "$\"'[{|>%@`#&*!";

void debug_optional(std::string& out, const std::optional<std::string>& text) {
    if (!text) {
        out += "None";
        return;
    }
    out += "Some(" + hvx_core::debug_quoted(*text) + ')';
}

struct KeyValue {
    std::string_view key;
    std::string_view rest;  // the raw text after the colon
};

// A significant line split at its first colon, the key trimmed; none for a line without one.
std::optional<KeyValue> split_line(std::string_view line) {
    // Only the first colon counts, so a value may hold more of them: "tag: a:b" gives the key
    // "tag" and the rest " a:b".
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    return KeyValue{trim(line.substr(0, colon)), line.substr(colon + 1)};
}

// The escapes of the quoted form, undone in one pass; any other backslash stays as it is.
std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // One pass is needed because an escaped backslash may stand before an "n": the three
        // characters \\n become a backslash and an "n", not a line break. A lone backslash at the
        // very end has no partner and is copied.
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == '\\' || next == '"') { out += next; ++i; continue; }
            if (next == 'n') { out += '\n'; ++i; continue; }
            if (next == 'r') { out += '\r'; ++i; continue; }
        }
        out += text[i];
    }
    return out;
}

// Where the double-quoted text that opens `text` ends (the index of its closing quote).
std::optional<std::size_t> closing_quote(std::string_view text) {
    // The scan starts after the opening quote, and a backslash skips the character behind it, so
    // an escaped quote does not end the text: in "a\"b" the closing quote is found at index 5, not
    // 3.
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '\\') ++i;
        else if (text[i] == '"') return i;
    }
    return std::nullopt;
}

// A double-quoted value followed by nothing or by a comment: what the writer puts on a broker line
// whose value needed quoting.
std::optional<std::string> leading_quoted(std::string_view text) {
    if (!text.starts_with('"')) return std::nullopt;
    const auto end = closing_quote(text);
    if (!end) return std::nullopt;
    const std::string_view rest = trim(text.substr(*end + 1));
    // Anything else after the closing quote, as in "a" b, means the quotes do not wrap the whole
    // value; unquote_scalar then goes on with its other rules.
    if (!rest.empty() && !rest.starts_with('#')) return std::nullopt;
    return unescape(text.substr(1, *end - 1));
}

// The group of a sparkplug line's value: up to the first "," and without trailing "}", unless it
// was written in the quoted form, which may hold both.
std::optional<std::string> read_group(std::string_view value) {
    const auto at = value.find("group:");
    if (at == std::string_view::npos) return std::nullopt;
    // 6 is the length of "group:". From "{ group: plant, resolveAliases: birth }" this leaves
    // "plant, resolveAliases: birth }", which the comma cut below shortens to "plant".
    std::string_view rest = trim(value.substr(at + 6));
    if (rest.starts_with('"')) {
        // What follows the closing quote is not looked at, since the rest of the braces normally
        // stands there; leading_quoted would refuse that. Without a closing quote the text is cut
        // like a plain group.
        if (const auto end = closing_quote(rest)) {
            std::string group = unescape(rest.substr(1, *end - 1));
            return group.empty() ? std::nullopt : std::optional(std::move(group));
        }
    }
    if (const auto comma = rest.find(','); comma != std::string_view::npos) rest = rest.substr(0, comma);
    while (rest.ends_with('}')) rest.remove_suffix(1);
    std::string group = unquote_scalar(rest);
    // An empty group reads as no group at all, in the quoted form above as well.
    return group.empty() ? std::nullopt : std::optional(std::move(group));
}

}  // namespace

std::string quoted_form(std::string_view value) {
    std::string out = "\"";
    for (const char c : value) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    out += '"';
    return out;
}

std::string quote_scalar(std::string_view value) {
    // Each test keeps out a value the plain form could not carry: an empty one, one that " #"
    // would cut as a comment, one that a line break would split, and one whose outer white space
    // would be trimmed away. The ": " test is for YAML's own rules, as split_line stops at the
    // key's colon anyway.
    const bool plain = !value.empty() && plain_forbidden_first.find(value.front()) == std::string_view::npos &&
                       value.find(": ") == std::string_view::npos && value.find(" #") == std::string_view::npos &&
                       value.find_first_of("\r\n") == std::string_view::npos && trim(value).size() == value.size();
    return plain ? std::string(value) : quoted_form(value);
}

std::string unquote_scalar(std::string_view raw) {
    std::string_view text = trim(raw);
    // The quoted form is tried before the comment cut, so that a " #" between the quotes stays:
    // "plant #1"   # Plant gives plant #1.
    if (auto value = leading_quoted(text)) return std::move(*value);
    if (!text.starts_with('"')) {
        if (const auto comment = text.find(" #"); comment != std::string_view::npos) text = trim(text.substr(0, comment));
    }
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') return std::string(text.substr(1, text.size() - 2));
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return unescape(text.substr(1, text.size() - 2));
    return std::string(text);
}

namespace {

// A comment ends at its line: a line break in a name (an imported connection's) would start a line
// of the document itself.
std::string one_line(std::string_view text) {
    std::string out(text);
    std::ranges::replace_if(out, [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return out;
}

}  // namespace

std::string write_map(const MapDoc& doc, std::string_view title, std::string_view label) {
    // The label is a comment for people and is dropped on reading. An empty broker has to be
    // written as "" here: with nothing before the comment, trimming would leave "# Plant", which
    // holds no " #" to cut at and would be read as the broker.
    std::string out = fmt::format("# {} · topics and metrics → project tags\nversion: 1\nbroker: {}   # {}\n",
                                  one_line(title), quote_scalar(doc.broker), one_line(label));
    if (doc.group) {
        // Inside the braces a comma, a bracket or a brace would end a plain group early when read back.
        const bool needs_quotes = doc.group->find_first_of(",[]{}") != std::string::npos;
        // Doubled braces are fmt's way to print one brace. The resolveAliases part is fixed text;
        // read_group looks only for "group:".
        out += fmt::format("sparkplug: {{ group: {}, resolveAliases: birth }}\n", needs_quotes ? quoted_form(*doc.group) : quote_scalar(*doc.group));
    }
    out += "entries:\n";
    for (const Entry& e : doc.entries) {
        out += fmt::format("  - topic: {}\n", quote_scalar(e.topic));
        // Entries are not checked while writing; parse_map does that on reading. When both are set
        // the metric is the one written.
        if (e.metric) out += fmt::format("    metric: {}\n", quote_scalar(*e.metric));
        else if (e.path) out += fmt::format("    path: {}\n", quoted_form(*e.path));
        out += fmt::format("    tag: {}\n", quote_scalar(e.tag));
        if (!e.unit.empty()) out += fmt::format("    unit: {}\n", quoted_form(e.unit));
    }
    return out;
}

std::string debug_text(const Entry& e) {
    std::string out = "Entry { topic: " + hvx_core::debug_quoted(e.topic);
    out += ", metric: ";
    debug_optional(out, e.metric);
    out += ", path: ";
    debug_optional(out, e.path);
    out += ", tag: " + hvx_core::debug_quoted(e.tag);
    out += ", unit: " + hvx_core::debug_quoted(e.unit);
    out += " }";
    return out;
}

hvx_core::Result<MapDoc> parse_map(std::string_view text) {
    MapDoc doc;
    bool in_entries = false;
    // The entry being filled. It joins the document only when close accepts it, at the next "- "
    // line or at the end of the text.
    std::optional<Entry> open;
    const auto close = [&]() -> hvx_core::Status {
        if (!open) return hvx_core::ok();
        Entry e = std::move(*open);
        open.reset();
        if (e.topic.empty() || e.tag.empty()) return hvx_core::fail(fmt::format("an entry needs a topic and a tag: {}", debug_text(e)));
        // Equal flags mean both or neither were given. The topic and tag are checked first, so the
        // tag is there to name the entry in this message. A metric written as "" still counts as
        // given.
        if (e.metric.has_value() == e.path.has_value()) return hvx_core::fail(fmt::format("{}: give a metric or a path", e.tag));
        doc.entries.push_back(std::move(e));
        return hvx_core::ok();
    };
    // Writes through `open`, so it may be called only while an entry is open. A field given twice
    // keeps its last value.
    const auto field = [&](std::size_t number, std::string_view line) -> hvx_core::Status {
        const auto split = split_line(line);
        if (!split) return hvx_core::fail(fmt::format("line {}: expected key: value", number));
        const std::string_view key = split->key;
        std::string value = unquote_scalar(split->rest);
        if (key == "topic") open->topic = std::move(value);
        else if (key == "metric") open->metric = std::move(value);
        else if (key == "path") open->path = std::move(value);
        else if (key == "tag") open->tag = std::move(value);
        else if (key == "unit") open->unit = std::move(value);
        else return hvx_core::fail(fmt::format("line {}: unknown field {}", number, key));
        return hvx_core::ok();
    };
    const auto top_level = [&](std::size_t number, std::string_view line) -> hvx_core::Status {
        const auto split = split_line(line);
        if (!split) return hvx_core::fail(fmt::format("line {}: expected key: value", number));
        const std::string_view key = split->key;
        // Set anew by each top-level key, so a "broker:" line after the entries ends the block,
        // and indented lines are then refused until another "entries:" line.
        in_entries = key == "entries";
        if (key == "version" || key == "entries") return hvx_core::ok();
        if (key == "broker") {
            doc.broker = unquote_scalar(split->rest);
            return hvx_core::ok();
        }
        if (key == "sparkplug") {
            doc.group = read_group(split->rest);
            return hvx_core::ok();
        }
        return hvx_core::fail(fmt::format("line {}: unknown key {}", number, key));
    };

    std::size_t number = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        // The last line has no line break, so find gives npos and min turns it into the text's
        // size. For "a\nb" the ends are 1 and then 3.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        // Blank and comment lines are counted too, so that the numbers in the messages match the
        // lines of the file.
        ++number;
        if (end < text.size() && raw.ends_with('\r')) raw.remove_suffix(1);
        const std::string_view line = trim(raw);
        if (line.empty() || line.starts_with('#')) {
            if (end == text.size()) break;
            continue;
        }
        // `line` is a view into `raw`, so a different start means that trimming removed leading
        // white space. The depth does not matter, but a "- topic:" line without any indent goes to
        // top_level and is refused as an unknown key.
        const bool indented = line.data() != raw.data();
        if (!indented) {
            if (auto read = top_level(number, line); !read) return hvx_core::fail(read.error());
        } else if (!in_entries) {
            return hvx_core::fail(fmt::format("line {}: indented line outside entries", number));
        } else if (line.starts_with("- ")) {
            if (auto closed = close(); !closed) return hvx_core::fail(closed.error());
            open = Entry{};
            if (auto read = field(number, line.substr(2)); !read) return hvx_core::fail(read.error());
        } else if (!open) {
            return hvx_core::fail(fmt::format("line {}: a field before the first entry", number));
        } else if (auto read = field(number, line); !read) {
            return hvx_core::fail(read.error());
        }
        if (end == text.size()) break;
    }
    // No "- " line follows the last entry, so it is closed here; without this it would be lost and
    // never checked.
    if (auto closed = close(); !closed) return hvx_core::fail(closed.error());
    return doc;
}

std::string home_relative(const std::string& path) {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return path;
    // The comparison works on the text of the paths alone and resolves no symbolic links. With the
    // home /home/a, /home/a/maps/x gives "~/maps/x", while /srv/x gives "../../srv/x" and is
    // returned whole.
    const std::filesystem::path base = std::filesystem::path(home).lexically_normal();
    const std::filesystem::path full = std::filesystem::path(path).lexically_normal();
    const auto rel = full.lexically_relative(base);
    if (rel.empty() || rel.native().starts_with("..")) return path;
    if (rel == ".") return "~/";
    return "~/" + rel.string();
}

std::optional<std::string> unit_for(const std::vector<Entry>& entries, std::string_view topic, std::string_view key) {
    for (const Entry& e : entries) {
        if (e.topic != topic) continue;
        if ((e.metric && *e.metric == key) || (e.path && *e.path == key))
            return e.unit.empty() ? std::nullopt : std::optional(e.unit);
    }
    return std::nullopt;
}

}  // namespace mqtt_ui::topic_maps
