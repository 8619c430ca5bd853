/*
 * Shortens a path for display by walking its components alongside those of $HOME, returning the
 * path unshortened when HOME is unset, empty or not a prefix.
 */
#include <mb_ui/views/file_paths.hpp>

#include <hvx_core/utf8.hpp>

#include <system_error>

namespace mb_ui::views {

std::string tilde_path(const std::filesystem::path& path, const hvx_core::EnvLookup& env) {
    const std::string shown = hvx_core::utf8::lossy(path.native());
    const std::optional<std::string> home_text = env("HOME");
    if (!home_text || home_text->empty()) return shown;
    const std::filesystem::path home(*home_text);
    auto p = path.begin();
    for (const auto& part : home) {
        if (part.empty()) continue;  // the empty last part of "/home/ann/"
        // Comparing whole components keeps /home/annex from matching /home/ann. A path that ends
        // before the home folder does is shown in full too.
        if (p == path.end() || *p != part) return shown;
        ++p;
    }
    std::filesystem::path rest;
    for (; p != path.end(); ++p)
        if (!p->empty()) rest /= *p;
    return "~/" + hvx_core::utf8::lossy(rest.native());
}

}  // namespace mb_ui::views
