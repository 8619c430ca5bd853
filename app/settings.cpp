#include "settings.hpp"

#include <hvx_core/file_write.hpp>
#include <hvx_core/json_quote.hpp>
#include <hvx_core/json_tree.hpp>
#include <hvx_core/log.hpp>
#include <hvx_core/shortest_decimal.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <set>

namespace halvex {
namespace {

constexpr const char* log_target = "halvex::settings";

using Json = nlohmann::ordered_json;

constexpr std::array<std::string_view, 8> known_keys{"dark",   "side",      "side_visible", "side_width",
                                                     "window", "maximized", "last_project", "recent_projects"};

hvx_core::Status type_error(const char* key, const char* expected) {
    return hvx_core::fail(::fmt::format("`{}` must be {}", key, expected));
}

// A JSON number as a 32-bit float, rounded to nearest; beyond the float range it is infinite.
float to_float(double value) {
    constexpr double overflow = double(FLT_MAX) + 0x1p103;  // half a unit past the largest float
    if (std::fabs(value) >= overflow) return value > 0 ? INFINITY : -INFINITY;
    return static_cast<float>(value);
}

hvx_core::Status read_bool(const Json& doc, const char* key, bool& out) {
    auto it = doc.find(key);
    if (it == doc.end()) return hvx_core::ok();
    if (!it->is_boolean()) return type_error(key, "a boolean");
    out = it->get<bool>();
    return hvx_core::ok();
}

hvx_core::Status read_float(const Json& doc, const char* key, float& out) {
    auto it = doc.find(key);
    if (it == doc.end()) return hvx_core::ok();
    if (!it->is_number()) return type_error(key, "a number");
    out = to_float(it->get<double>());
    return hvx_core::ok();
}

hvx_core::Status read_text(const Json& doc, const char* key, std::string& out) {
    auto it = doc.find(key);
    if (it == doc.end()) return hvx_core::ok();
    if (!it->is_string()) return type_error(key, "a text");
    out = it->get<std::string>();
    return hvx_core::ok();
}

// The shortest text that reads back to the same float, always with a fraction or an exponent:
// 300.0, 0.1, 1e20, 1.2345679e14, 1e-7.
std::string float_text(float value) {
    const auto digits = hvx_core::shortest_decimal::digits_of(value);
    if (digits.exponent < -6 || digits.exponent > 12) return hvx_core::shortest_decimal::exponent_text(digits);
    std::string out = hvx_core::shortest_decimal::plain_text(digits);
    if (out.find('.') == std::string::npos) out += ".0";
    return out;
}

std::string finite_or(float value, float fallback) { return float_text(std::isfinite(value) ? value : fallback); }

}  // namespace

hvx_core::Result<Settings> parse_settings(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) return hvx_core::fail("the text starts with a byte order mark");

    // The callback sees every key of the top-level object in document order: a known key given
    // twice is refused, and an unknown key is kept with whatever value it has, so a key a newer
    // version adds never makes this file unreadable and survives the next save.
    //
    // A value nested deeper than the strict reader allows is cut off where it passes the limit (its
    // deeper part is never built), and its key is dropped below: writing such a value back would
    // cost time and stack with every level, and a file that crashes every start is worse than
    // losing one setting a newer version wrote.
    std::set<std::string, std::less<>> seen;
    std::set<std::string, std::less<>> too_deep;
    std::string current_key;
    std::string duplicate;
    auto callback = [&](int depth, Json::parse_event_t event, Json& parsed) {
        const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (opens && std::size_t(depth) >= hvx_core::json::default_max_depth) {
            too_deep.insert(current_key);
            return false;
        }
        if (depth != 1 || event != Json::parse_event_t::key) return true;
        const auto& key = parsed.get_ref<const std::string&>();
        current_key = key;
        too_deep.erase(key);  // a key given again keeps its last value
        bool known = false;
        for (auto k : known_keys) known = known || key == k;
        if (!known) return true;
        if (!seen.insert(key).second && duplicate.empty()) duplicate = key;
        return true;
    };
    Json doc;
    try {
        doc = Json::parse(text.begin(), text.end(), callback, /*allow_exceptions=*/true, /*ignore_comments=*/false);
    } catch (const Json::exception& e) {
        return hvx_core::fail(e.what());
    }
    if (!duplicate.empty()) return hvx_core::fail(::fmt::format("duplicate field `{}`", duplicate));
    if (!doc.is_object()) return hvx_core::fail("the settings are not a JSON object");

    Settings s;
    if (auto it = doc.find("window"); it != doc.end()) {
        if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
            return std::unexpected(type_error("window", "two numbers").error());
        s.window = {to_float((*it)[0].get<double>()), to_float((*it)[1].get<double>())};
    }
    for (auto status : {read_bool(doc, "dark", s.dark), read_text(doc, "side", s.side),
                        read_bool(doc, "side_visible", s.side_visible), read_float(doc, "side_width", s.side_width),
                        read_bool(doc, "maximized", s.maximized)})
        if (!status) return std::unexpected(status.error());
    if (auto it = doc.find("last_project"); it != doc.end() && !it->is_null()) {
        if (!it->is_string()) return std::unexpected(type_error("last_project", "a text or null").error());
        s.last_project = it->get<std::string>();
    }
    if (auto it = doc.find("recent_projects"); it != doc.end()) {
        if (!it->is_array()) return std::unexpected(type_error("recent_projects", "a list of texts").error());
        for (const auto& entry : *it) {
            if (!entry.is_string()) return std::unexpected(type_error("recent_projects", "a list of texts").error());
            // A list edited by hand keeps its order but not its repeats or its surplus.
            std::string path = entry.get<std::string>();
            auto& recent = s.recent_projects;
            if (recent.size() < recent_projects_limit && std::find(recent.begin(), recent.end(), path) == recent.end())
                recent.push_back(std::move(path));
        }
    }
    for (const auto& [key, value] : doc.items()) {
        if (std::find(known_keys.begin(), known_keys.end(), key) != known_keys.end()) continue;
        if (too_deep.contains(key)) {
            HVX_WARN(log_target, "a setting this version does not know nests too deeply and is dropped", {"key", key},
                     {"limit", std::to_string(hvx_core::json::default_max_depth)});
            continue;
        }
        s.unknown_keys.emplace_back(key, value.dump(2));
    }
    return s;
}

Settings read_settings(const std::filesystem::path& path) {
    auto text = hvx_core::read_file(path);
    if (!text) return Settings{};  // no folder or no file: the defaults, nothing to keep
    hvx_core::Result<Settings> parsed = hvx_core::utf8::valid(*text)
                                            ? parse_settings(*text)
                                            : hvx_core::Result<Settings>(hvx_core::fail("the file is not UTF-8"));
    if (parsed) return *parsed;

    std::filesystem::path bad = path;
    bad += ".bad";
    auto kept = hvx_core::write_atomic(bad, *text);
    HVX_WARN(log_target, "settings.json could not be used; every setting takes its default",
             {"reason", parsed.error()}, {"copy", kept ? bad.string() : std::string("(not kept: ") + kept.error() + ")"});
    return Settings{};
}

// Strings go through hvx_core::json::quoted, which writes a byte that is not UTF-8 as U+FFFD: the
// reader refuses such bytes, and one bad path must not cost every setting.
std::string Settings::to_json() const {
    const Settings defaults;
    std::string out = "{\n";
    out += ::fmt::format("  \"dark\": {},\n", dark);
    out += ::fmt::format("  \"side\": {},\n", hvx_core::json::quoted(side));
    out += ::fmt::format("  \"side_visible\": {},\n", side_visible);
    out += ::fmt::format("  \"side_width\": {},\n", finite_or(side_width, defaults.side_width));
    out += ::fmt::format("  \"window\": [\n    {},\n    {}\n  ],\n", finite_or(window[0], defaults.window[0]),
                         finite_or(window[1], defaults.window[1]));
    out += ::fmt::format("  \"maximized\": {},\n", maximized);
    out += ::fmt::format("  \"last_project\": {},\n", last_project ? hvx_core::json::quoted(*last_project) : "null");
    if (recent_projects.empty()) {
        out += "  \"recent_projects\": []";
    } else {
        out += "  \"recent_projects\": [\n";
        for (std::size_t i = 0; i < recent_projects.size(); ++i)
            out += ::fmt::format("    {}{}\n", hvx_core::json::quoted(recent_projects[i]), i + 1 < recent_projects.size() ? "," : "");
        out += "  ]";
    }
    for (const auto& [key, value] : unknown_keys) {
        std::string indented;  // the value's own lines, one level deeper
        for (char c : value) {
            indented += c;
            if (c == '\n') indented += "  ";
        }
        out += ::fmt::format(",\n  {}: {}", hvx_core::json::quoted(key), indented);
    }
    out += "\n}";
    return out;
}

hvx_core::Status Settings::save(const std::filesystem::path& path) const {
    return hvx_core::write_atomic(path, to_json());
}

}  // namespace halvex
