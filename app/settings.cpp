#include "settings.hpp"

#include <hvx_core/file_write.hpp>
#include <hvx_core/json_strict.hpp>
#include <hvx_core/log.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace halvex {
namespace {

constexpr const char* log_target = "halvex::settings";

using Json = nlohmann::ordered_json;

hvx_core::Status type_error(const char* key, const char* expected) {
    return hvx_core::fail(fmt::format("`{}` must be {}", key, expected));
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
    out = it->get<float>();
    return hvx_core::ok();
}

hvx_core::Status read_text(const Json& doc, const char* key, std::string& out) {
    auto it = doc.find(key);
    if (it == doc.end()) return hvx_core::ok();
    if (!it->is_string()) return type_error(key, "a text");
    out = it->get<std::string>();
    return hvx_core::ok();
}

}  // namespace

hvx_core::Result<Settings> parse_settings(std::string_view text) {
    auto parsed = hvx_core::json::parse_strict(text);
    if (!parsed) return std::unexpected(parsed.error());
    const Json& doc = *parsed;
    if (!doc.is_object()) return hvx_core::fail("the settings are not a JSON object");

    Settings s;
    if (auto it = doc.find("window"); it != doc.end()) {
        if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
            return std::unexpected(type_error("window", "two numbers").error());
        s.window = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    }
    for (auto status : {read_bool(doc, "maximized", s.maximized), read_text(doc, "side", s.side),
                        read_float(doc, "side_width", s.side_width), read_bool(doc, "side_visible", s.side_visible),
                        read_bool(doc, "dark", s.dark)})
        if (!status) return std::unexpected(status.error());
    if (auto it = doc.find("last_project"); it != doc.end() && !it->is_null()) {
        if (!it->is_string()) return std::unexpected(type_error("last_project", "a text or null").error());
        s.last_project = it->get<std::string>();
    }
    if (auto it = doc.find("recent_projects"); it != doc.end()) {
        if (!it->is_array()) return std::unexpected(type_error("recent_projects", "a list of texts").error());
        for (const auto& entry : *it) {
            if (!entry.is_string()) return std::unexpected(type_error("recent_projects", "a list of texts").error());
            s.recent_projects.push_back(entry.get<std::string>());
        }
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
    auto kept = hvx_core::write_file_atomic(bad, *text);
    HVX_WARN(log_target, "settings.json could not be used; every setting takes its default",
             {"reason", parsed.error()}, {"copy", kept ? bad.string() : std::string("(not kept: ") + kept.error() + ")"});
    return Settings{};
}

hvx_core::Status Settings::save(const std::filesystem::path& path) const {
    Json doc;
    doc["dark"] = dark;
    doc["side"] = side;
    doc["side_visible"] = side_visible;
    doc["side_width"] = side_width;
    doc["window"] = {window[0], window[1]};
    doc["maximized"] = maximized;
    doc["last_project"] = last_project ? Json(*last_project) : Json(nullptr);
    doc["recent_projects"] = recent_projects;
    return hvx_core::write_file_atomic(path, doc.dump(2));
}

}  // namespace halvex
