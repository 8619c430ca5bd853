// The dispatcher's toasts: a title, a detail and an icon, handed to the shell without a tone of
// their own (the icon's colour shows).
#pragma once

#include <opc_ui/live/notice.hpp>

#include <halvex/plugin_ctx.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::action {

inline void toast(std::vector<halvex::PluginRequest>& out, std::string title, std::string detail,
                  std::string_view icon) {
    out.push_back(live::toast(std::move(title), std::move(detail), icon));
}

}  // namespace opc_ui::action
