/*
 * Converts the view settings between JSON text and the Settings struct. Reading goes from file to
 * text to a node tree, which SettingsReader checks field by field; writing builds an ordered
 * object, so the keys keep their order, and replaces the file atomically. Widths are floats in
 * memory but doubles in JSON, so both directions convert them with care.
 */
#include <opc_ui/settings/settings.hpp>

#include <opc_ui/store/profile.hpp>
#include <opc_ui/store/profile_reader.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/json_tree.hpp>
#include <hvx_core/shortest_decimal.hpp>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace opc_ui::settings {
namespace {

using hvx_core::json::Node;

class SettingsReader : public store::ProfileReader {
public:
    bool settings(const Node& n, Settings& s) {
        // The last return takes whatever key the tests above it don't name, so a key added to this
        // list needs its own branch.
        return record(n, "struct Settings", {"dark", "side_width", "inspector_width", "recent_watch"},
                      [&](std::string_view k, const Node& v) {
                          if (k == "dark") return boolean(v, s.dark);
                          if (k == "side_width") return width(v, s.side_width);
                          if (k == "inspector_width") return width(v, s.inspector_width);
                          return texts(v, s.recent_watch);
                      });
    }

private:
    bool boolean(const Node& n, bool& out) {
        if (n.kind != Node::Kind::Bool) return invalid_type(n, "a boolean");
        out = n.boolean;
        return true;
    }
    // The nearest float; a number past a float's range would become infinite and is refused.
    bool width(const Node& n, float& out) {
        if (n.kind != Node::Kind::Integer && n.kind != Node::Kind::Float) return invalid_type(n, "f32");
        // Tested before the cast: 1e39 and -1e39 are refused, as the largest float is about
        // 3.4e38.
        if (std::abs(n.number) > double(std::numeric_limits<float>::max())) return invalid_value(n, "f32");
        out = static_cast<float>(n.number);
        return true;
    }
};

// The double whose shortest text is the float's own, so that the writer prints 0.1f as 0.1.
double json_width(float width) {
    if (!std::isfinite(width)) return double(width);
    // Plain widening would turn 0.1f into 0.10000000149011612, and that is what the file would
    // show.
    return std::strtod(hvx_core::shortest_decimal::plain(width).c_str(), nullptr);
}

}  // namespace

Settings read_text(std::string_view text) {
    auto tree = hvx_core::json::parse_tree(text, store::max_nesting);
    if (!tree) return {};
    SettingsReader r;
    Settings s;
    // Fields read before the failing one are already in `s`, so a fresh default is returned
    // instead.
    if (!r.settings(*tree, s)) return {};
    return s;
}

Settings read(const std::filesystem::path& path) {
    auto text = hvx_core::read_file(path);
    return text ? read_text(*text) : Settings{};
}

std::string text(const Settings& s) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["dark"] = s.dark;
    out["side_width"] = json_width(s.side_width);
    out["inspector_width"] = json_width(s.inspector_width);
    out["recent_watch"] = s.recent_watch;
    return store::json_text(out);
}

hvx_core::Status write(const Settings& s, const std::filesystem::path& path) {
    return hvx_core::write_atomic(path, text(s));
}

}  // namespace opc_ui::settings
