// The toasts the plug-in handed the shell, as the tests compare them: "title: detail".
#pragma once

#include <halvex/plugin_ctx.hpp>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace opc_ui_test {

inline std::string toast_text(const halvex::request::ShowToast& t) { return t.title + ": " + t.body; }

// The toasts among `requests`, in their order; with `title_start`, only those whose title starts so.
inline std::vector<std::string> toast_texts(const std::vector<halvex::PluginRequest>& requests,
                                            std::string_view title_start = {}) {
    std::vector<std::string> out;
    for (const halvex::PluginRequest& r : requests)
        if (const auto* t = std::get_if<halvex::request::ShowToast>(&r); t && t->title.starts_with(title_start))
            out.push_back(toast_text(*t));
    return out;
}

}  // namespace opc_ui_test
