// The tag editor: adds a tag to the project or edits one. Its form lives in `AppDialogs::tag`
// while it is open; the dialog layer draws it every frame.
#pragma once

#include "fusion/tag_edit.hpp"
#include "project/project.hpp"

#include <halvex/plugin_ctx.hpp>

#include <tessel_ui/context.hpp>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace halvex {
struct AppAction;
}

namespace halvex::frame {

// The id its dialog frame keeps its state under.
inline constexpr std::string_view tag_dialog_id = "hvx-add-tag";

// The editor's turn in the dialog layer: draws it while `record` holds it and closes it. A save that
// passes the form's checks on `project` queues the tag's commit (`act::CommitTag`) on `out`; the
// plug-in that reads the address gets a context `plugin_ctx` makes.
void show_tag_dialog(std::optional<fusion::edit::TagForm>& record, const Registry& registry,
                     const project::Project& project, const std::function<PluginCtx()>& plugin_ctx,
                     std::vector<AppAction>& out, tessel_ui::Context& ctx);

}  // namespace halvex::frame
