/*
 * Turns the last payload received on a topic into one value, or into a sentence saying why there
 * is none. The payload is depth-checked and parsed as JSON, a path is walked from the root to one
 * element, and that element is copied out as compact text and as a typed value while the parsed
 * document is still alive. The payload's own time comes from a top-level "ts", whatever the path
 * selects. The arrival time is compared with the caller's clock to flag stale readings.
 */
#include <mqtt_ui/topic_maps/reading.hpp>

#include <hvx_core/unicode_text.hpp>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <charconv>
#include <limits>

namespace mqtt_ui::topic_maps {
namespace {

using Json = nlohmann::ordered_json;

// 128 nested containers pass and the 129th opening bracket is refused. The limit also bounds the
// recursion when a selected value is dumped back to text.
constexpr std::size_t max_depth = 128;

// Deeper documents are refused before parsing: a payload is outside input.
bool nests_too_deep(std::string_view text) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string. Brackets inside strings are not counted: {"a":"[["} has depth 1.
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') in_string = true;
        else if (c == '[' || c == '{') {
            if (++depth > max_depth) return true;
        } else if ((c == ']' || c == '}') && depth > 0) --depth;
    }
    return false;
}

std::optional<Json> read_json(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (nests_too_deep(text)) return std::nullopt;
    // With exceptions turned off, malformed or empty text gives a discarded value, which becomes
    // nullopt below.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) return std::nullopt;
    return doc;
}

// An index: an optional "+" and decimal digits only, within 64 bits.
std::optional<std::uint64_t> index_of(std::string_view text) {
    // from_chars accepts no leading "+", so one is removed first: "+2" reads as 2, while "+" and
    // "++2" are refused.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

const Json* member(const Json& value, std::string_view name) {
    if (!value.is_object()) return nullptr;
    for (auto it = value.begin(); it != value.end(); ++it)
        if (it.key() == name) return &*it;
    return nullptr;
}

// Returns a pointer into `root`, so the document must outlive the result. For "$.a.b[2]" it drops
// "$", looks up "a", then "b", then takes element 2; an empty path or "$" alone selects the root.
// Dots are merely skipped, so "a..b" reads like "a.b".
const Json* walk(const Json& root, std::string_view path) {
    path = hvx_core::unicode::trim(path);
    if (path.starts_with('$')) path.remove_prefix(1);
    const Json* current = &root;
    while (!path.empty()) {
        if (path.front() == '.') {
            path.remove_prefix(1);
            continue;
        }
        if (path.front() == '[') {
            const auto close = path.find(']');
            if (close == std::string_view::npos) return nullptr;
            std::string_view inner = path.substr(1, close - 1);
            path.remove_prefix(close + 1);
            while (!inner.empty() && (inner.front() == '\'' || inner.front() == '"')) inner.remove_prefix(1);
            while (!inner.empty() && (inner.back() == '\'' || inner.back() == '"')) inner.remove_suffix(1);
            // The quotes are already gone here, so ['2'] counts as an index just like [2] and
            // needs an array; an object's member "2" is reached as ".2". Other bracket text is a
            // member name, which lets ['a.b'] reach a key containing a dot.
            if (const auto index = index_of(inner)) {
                if (!current->is_array() || *index >= current->size()) return nullptr;
                current = &(*current)[std::size_t(*index)];
            } else if (!(current = member(*current, inner))) {
                return nullptr;
            }
            continue;
        }
        const auto end = path.find_first_of(".[");
        const std::string_view key = path.substr(0, end);
        path.remove_prefix(end == std::string_view::npos ? path.size() : end);
        if (!(current = member(*current, key))) return nullptr;
    }
    return current;
}

// JSON null gives no value, and arrays and objects become their compact JSON text.
std::optional<ReadValue> typed(const Json& v) {
    if (v.is_null()) return std::nullopt;
    if (v.is_boolean()) return ReadValue(v.get<bool>());
    // Must come before the signed test, which is also true for unsigned numbers. Values above the
    // int64 maximum would turn negative there, so they become doubles and may lose low digits.
    if (v.is_number_unsigned()) {
        const auto n = v.get<std::uint64_t>();
        if (n <= std::uint64_t(std::numeric_limits<std::int64_t>::max())) return ReadValue(std::int64_t(n));
        return ReadValue(double(n));
    }
    if (v.is_number_integer()) return ReadValue(v.get<std::int64_t>());
    if (v.is_number()) return ReadValue(v.get<double>());
    if (v.is_string()) return ReadValue(v.get<std::string>());
    return ReadValue(v.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// An integer is taken as it stands, without unit conversion, and a string goes through
// parse_date_time_ms. A fractional number or one above the int64 maximum gives no time.
std::optional<std::int64_t> source_time(const Json& root) {
    const Json* ts = member(root, "ts");
    if (!ts) return std::nullopt;
    if (ts->is_number_unsigned()) {
        const auto n = ts->get<std::uint64_t>();
        if (n <= std::uint64_t(std::numeric_limits<std::int64_t>::max())) return std::int64_t(n);
        return std::nullopt;
    }
    if (ts->is_number_integer()) return ts->get<std::int64_t>();
    if (ts->is_string()) return parse_date_time_ms(ts->get_ref<const std::string&>());
    return std::nullopt;
}

// Counts years from March, so that the leap day is the last day of its year, in eras of 400 years
// or 146097 days. For 1970-01-01 the year becomes 1969, era 4, year 369 of the era and day 306 of
// that year; the sum is 719468, which the last constant brings to 0.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return std::nullopt;
    int n = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

}  // namespace

std::optional<std::int64_t> parse_date_time_ms(std::string_view t) {
    const auto year = digits(t, 0, 4), month = digits(t, 5, 2), day = digits(t, 8, 2);
    const auto hour = digits(t, 11, 2), minute = digits(t, 14, 2), second = digits(t, 17, 2);
    // The digit checks come first because they prove the text has at least 19 characters, which
    // makes the separator positions readable.
    if (!year || !month || !day || !hour || !minute || !second || t[4] != '-' || t[7] != '-' || t[13] != ':' || t[16] != ':')
        return std::nullopt;
    if (t[10] != 'T' && t[10] != 't' && t[10] != ' ') return std::nullopt;
    // Second 60 is accepted for leap seconds and lands on the first second of the next minute.
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
    std::size_t at = 19;
    std::int64_t ms = 0;
    if (at < t.size() && t[at] == '.') {
        ++at;
        const std::size_t first = at;
        // The weight goes 100, 10, 1, 0: ".5" adds 500 ms, ".1239" adds 123, and digits past the
        // third add nothing.
        std::int64_t scale = 100;
        while (at < t.size() && t[at] >= '0' && t[at] <= '9') {
            ms += (t[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == first) return std::nullopt;
    }
    // Without a zone the time is taken as UTC. "+01:00" gives 60 minutes, which are subtracted at
    // the end, so 03:04 there is 02:04 UTC.
    std::int64_t offset_min = 0;
    if (at < t.size() && (t[at] == 'Z' || t[at] == 'z')) {
        ++at;
    } else if (at < t.size() && (t[at] == '+' || t[at] == '-')) {
        const auto oh = digits(t, at + 1, 2), om = digits(t, at + 4, 2);
        if (!oh || !om || t[at + 3] != ':') return std::nullopt;
        offset_min = (*oh * 60 + *om) * (t[at] == '-' ? -1 : 1);
        at += 6;
    }
    // Text left over after the zone makes the whole string invalid.
    if (at != t.size()) return std::nullopt;
    const std::int64_t days = days_from_civil(*year, unsigned(*month), unsigned(*day));
    return ((days * 24 + *hour) * 60 + *minute - offset_min) * 60'000 + std::int64_t(*second) * 1000 + ms;
}

std::string age_text(std::int64_t ms) {
    if (ms < 60'000) return fmt::format("{} s", ms / 1000);
    if (ms < 3'600'000) return fmt::format("{} min", ms / 60'000);
    return fmt::format("{} h", ms / 3'600'000);
}

EntryReading diagnose_entry(const mqtt_engine::TopicTable& topics, std::string_view topic, std::string_view path,
                            std::int64_t now_ms, std::int64_t stale_after_ms) {
    EntryReading out;
    const auto found = topics.find(topic);
    if (found == topics.end() || !found->second.last) {
        out.problem = fmt::format("Nothing received on {}", topic);
        return out;
    }
    const mqtt_engine::LastMessage& last = *found->second.last;
    // `selected` below points into this document, so the text and the value are copied out before
    // it is destroyed.
    const auto doc = read_json(last.payload);
    if (!doc) {
        out.problem = fmt::format("the payload of {} is not JSON", topic);
        return out;
    }
    const Json* selected = walk(*doc, path);
    if (!selected) {
        out.problem = fmt::format("{} is not in the payload", path);
        return out;
    }
    out.json_text = selected->dump(-1, ' ', false, Json::error_handler_t::replace);
    out.value = typed(*selected);
    out.source_ms = source_time(*doc);
    const std::int64_t received = std::int64_t(last.time_ms);
    // A stale reading keeps its value and text, so `problem` being set does not mean the value is
    // missing. An age exactly at the limit is still fresh.
    if (const std::int64_t age = now_ms - received; age > stale_after_ms) {
        out.stale = true;
        out.problem = fmt::format("No message for {}", age_text(age));
    }
    out.received_ms = received;
    return out;
}

}  // namespace mqtt_ui::topic_maps
