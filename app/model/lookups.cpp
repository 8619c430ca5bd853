#include "model/lookups.hpp"

#include "registry/glyphs.hpp"

#include <hvx_core/utf8.hpp>

namespace halvex::model {

TabTitle tab_title(const Registry& registry, const hvx_core::TabKey& key, std::string_view project_file_name) {
    const bool owned_by_plugin = key.target || key.protocol;
    if (owned_by_plugin) {
        if (auto index = registry.index_for_tab(key)) {
            if (auto title = registry.plugin(*index)->tab_title(key)) return std::move(*title);
        }
        return TabTitle{glyph::circle, key.kind};
    }
    if (key.kind == "tags") return TabTitle{glyph::tag, std::string(project_file_name)};
    if (key.kind == "decoder") return TabTitle{glyph::binary, "Decoder"};
    return TabTitle{glyph::circle, key.kind};
}

std::optional<ConnectionSummary> active_connection(const Registry& registry, const TabStrip& strip) {
    const Tab* tab = strip.active();
    if (!tab || !tab->key.target || !registry.index_of_connection(*tab->key.target)) return std::nullopt;
    if (const ConnectionSummary* summary = registry.summary(*tab->key.target)) return *summary;
    return std::nullopt;
}

std::size_t problem_count(const Registry& registry) {
    std::size_t count = 0;
    for (const auto& plugin : registry.plugins())
        for (const auto& row : plugin->problem_rows())
            if (row.level != 2) ++count;
    return count;
}

std::string project_file_name(const std::optional<std::filesystem::path>& path, std::string_view kept_name) {
    if (path) {
        const auto name = path->filename();
        if (!name.empty() && name != "." && name != "..") return lossy_utf8(name.native());
    }
    return std::string(kept_name);
}

std::string project_location_text(const std::optional<std::filesystem::path>& path, std::string_view kept_name,
                                  const std::optional<std::filesystem::path>& home) {
    if (!path) return project_file_name(path, kept_name);
    if (home && !home->empty()) {
        auto p = path->begin();
        auto h = home->begin();
        // Trailing separators of the home folder ("/home/u/") give an empty last component.
        while (h != home->end() && p != path->end() && *p == *h) {
            ++p;
            ++h;
        }
        while (h != home->end() && h->empty()) ++h;
        if (h == home->end()) {
            std::filesystem::path rest;
            for (; p != path->end(); ++p) rest /= *p;
            if (rest.empty()) return "~";
            return "~/" + lossy_utf8(rest.native());
        }
    }
    return lossy_utf8(path->native());
}

std::string lossy_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    auto byte = [&](std::size_t i) { return std::uint8_t(text[i]); };
    std::size_t i = 0;
    while (i < text.size()) {
        const auto bad = hvx_core::utf8::first_invalid(text.substr(i));
        if (!bad) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, *bad));
        i += *bad;
        // The maximal part of a sequence that could still have been well-formed (Unicode §3.9, U+FFFD
        // substitution of maximal subparts) is replaced as one.
        const std::uint8_t lead = byte(i);
        std::size_t need = 0;
        std::uint8_t low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) need = 1;
        else if (lead >= 0xe0 && lead <= 0xef) {
            need = 2;
            if (lead == 0xe0) low = 0xa0;
            if (lead == 0xed) high = 0x9f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            need = 3;
            if (lead == 0xf0) low = 0x90;
            if (lead == 0xf4) high = 0x8f;
        }
        std::size_t taken = 1;
        while (need > 0 && i + taken < text.size()) {
            const std::uint8_t next = byte(i + taken);
            if (next < low || next > high) break;
            ++taken;
            --need;
            low = 0x80;
            high = 0xbf;
        }
        out.append("\xef\xbf\xbd");
        i += taken;
    }
    return out;
}

}  // namespace halvex::model
