// The pair editor: adds a gateway pair to the project or edits one. Its form lives in
// `AppDialogs::pair` while it is open; the dialog layer draws it every frame.
#pragma once

#include "fusion/pair_edit.hpp"

#include <tessel_ui/context.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace halvex {
struct AppAction;
}

namespace halvex::frame {

// The id its dialog frame keeps its state under.
inline constexpr std::string_view pair_dialog_id = "hvx-add-pair";

// The editor's turn in the dialog layer: draws it while `record` holds it and closes it. A save that
// passes the form's checks on `project` queues the pair's commit (`act::CommitPair`) on `out`.
void show_pair_dialog(std::optional<fusion::edit::PairForm>& record, const project::Project& project,
                      std::vector<AppAction>& out, tessel_ui::Context& ctx);

}  // namespace halvex::frame
