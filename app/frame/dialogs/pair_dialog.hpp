// The pair editor: adds a gateway pair to the project or edits one. Its form lives in
// `AppDialogs::pair` while it is open; the dialog layer draws it every frame.
#pragma once

#include "fusion/pair_edit.hpp"

#include <tessel_ui/context.hpp>

#include <optional>
#include <string>

namespace halvex::frame {

class App;

// Puts the saved pair into the project: a new pair is appended, an edited one replaced in place (or
// appended when it is gone). The tags page shows the pairs with it selected, the project is marked
// changed and the toast says Ctrl S saves the file.
void commit_pair(App& app, const std::optional<std::string>& editing, project::ProjectPair pair);

// The editor's turn in the dialog layer: draws it while `record` holds it and closes it.
void show_pair_dialog(std::optional<fusion::edit::PairForm>& record, App& app, tessel_ui::Context& ctx);

}  // namespace halvex::frame
