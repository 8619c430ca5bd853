// The confirmation before a tag or a pair leaves the project: it says what goes with it (a tag takes
// the pairs that use it along). Its target lives in `AppDialogs::deleting` while it is open; the
// dialog layer draws it every frame.
#pragma once

#include "fusion/pair_edit.hpp"

#include <tessel_ui/context.hpp>

#include <optional>

namespace halvex::frame {

class App;

// Deletes what the target names, with the tags page's selection, history and cached results kept in
// step, and says so in the toast. Nothing happens when the project has no such tag or pair.
void confirm_delete(App& app, const fusion::edit::DeleteTarget& target);

// The confirmation's turn in the dialog layer: draws it while `record` holds it and closes it.
void show_delete_prompt(std::optional<fusion::edit::DeleteTarget>& record, App& app, tessel_ui::Context& ctx);

}  // namespace halvex::frame
