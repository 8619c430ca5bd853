// The confirmation before a tag or a pair leaves the project: it says what goes with it (a tag takes
// the pairs that use it along). Its target lives in `AppDialogs::deleting` while it is open; the
// dialog layer draws it every frame.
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
inline constexpr std::string_view delete_prompt_id = "hvx-confirm-delete";

// The action that deletes what the target names (`act::DeleteTag` or `act::DeletePair`).
AppAction delete_action(fusion::edit::DeleteTarget target);

// The confirmation's turn in the dialog layer: draws it while `record` holds it and closes it; the
// confirmed deletion is queued on `out`.
void show_delete_prompt(std::optional<fusion::edit::DeleteTarget>& record, const project::Project& project,
                        std::vector<AppAction>& out, tessel_ui::Context& ctx);

}  // namespace halvex::frame
