#include <mb_ui/plugin/settings.hpp>

#include <mb_ui/store/connections_file.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/json_tree.hpp>
#include <hvx_core/log.hpp>
#include <hvx_core/shortest_decimal.hpp>

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <set>

namespace mb_ui::plugin {
namespace {

using hvx_core::json::Node;

std::optional<mb_core::Notation> notation_of(std::string_view name) {
    for (auto n : {mb_core::Notation::ZeroBased, mb_core::Notation::OneBased, mb_core::Notation::Modicon})
        if (store::notation_name(n) == name) return n;
    return std::nullopt;
}

std::optional<Settings> read_members(const Node& root) {
    if (root.kind != Node::Kind::Object) return std::nullopt;
    Settings s;
    std::set<std::string_view> seen;
    for (const auto& m : root.members) {
        if (!seen.insert(m.key).second) return std::nullopt;
        const Node& v = m.value;
        if (m.key == "notation") {
            auto n = v.kind == Node::Kind::String ? notation_of(v.text) : std::nullopt;
            if (!n) return std::nullopt;
            s.notation = *n;
        } else if (m.key == "polling") {
            if (v.kind != Node::Kind::Bool) return std::nullopt;
            s.polling = v.boolean;
        } else if (m.key == "inspector_width") {
            if (v.kind == Node::Kind::Null) s.inspector_width = default_inspector_width;
            else if (v.kind == Node::Kind::Integer || v.kind == Node::Kind::Float)
                // A width past a float's range would become infinite: the default stands instead,
                // so the file reads back as it is written.
                s.inspector_width = std::abs(v.number) <= double(std::numeric_limits<float>::max())
                                        ? static_cast<float>(v.number)
                                        : default_inspector_width;
            else return std::nullopt;
        }
    }
    return s;
}

std::string width_text(float width) {
    if (!std::isfinite(width)) return "null";
    std::string text = hvx_core::shortest_decimal::plain(width);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

}  // namespace

Settings parse_settings(std::string_view text) {
    auto tree = hvx_core::json::parse_tree(text);
    if (!tree) return {};
    return read_members(*tree).value_or(Settings{});
}

Settings read_settings(const std::filesystem::path& file) {
    auto text = hvx_core::read_file(file);
    return text ? parse_settings(*text) : Settings{};
}

std::string settings_text(const Settings& s) {
    return fmt::format("{{\n  \"notation\": \"{}\",\n  \"polling\": {},\n  \"inspector_width\": {}\n}}",
                       store::notation_name(s.notation), s.polling ? "true" : "false", width_text(s.inspector_width));
}

hvx_core::Status save_settings(const std::filesystem::path& file, const Settings& settings) {
    auto written = hvx_core::write_atomic(file, settings_text(settings));
    if (!written) HVX_WARN("store", fmt::format("Modbus settings not saved: {}", written.error()), {"file", file.string()});
    return written;
}

}  // namespace mb_ui::plugin
