// The tag editor: adds a tag to the project or edits one. Its form lives in `AppDialogs::tag`
// while it is open; the dialog layer draws it every frame.
#pragma once

#include "fusion/tag_edit.hpp"

#include <tessel_ui/context.hpp>

#include <optional>

namespace halvex::frame {

class App;

// Puts the saved tag into the project: a new tag is appended, an edited one replaced in place (a new
// id carried into the pairs and the tag's history). The tags page shows it selected and the project
// is marked changed; the toast says Ctrl S saves the file.
void commit_tag(App& app, const std::optional<std::string>& editing, project::ProjectTag tag);

// The editor's turn in the dialog layer: draws it while `record` holds it and closes it.
void show_tag_dialog(std::optional<fusion::edit::TagForm>& record, App& app, tessel_ui::Context& ctx);

}  // namespace halvex::frame
