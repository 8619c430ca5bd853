// The project's tags page: a toolbar with the segments "Tags", "Gateway check" and "File"; the tags
// with their live values; the gateway check of the pairs with its callout and the pair inspector;
// and the project file as Ctrl S would write it. The page changes nothing in the project: adding,
// editing, deleting and exporting go out as application actions.
#pragma once

#include <tessel_ui/ui.hpp>

#include <string_view>
#include <vector>

namespace halvex {
struct AppAction;
}

namespace halvex::frame {
class App;
struct FusionState;
}

namespace halvex::fusion::tags {

// Draws the page of the "tags" tab, once per frame while it is the open tab, from the page's own
// state (which it writes: segment, selections, caches) and the shell it reads; what the user asks
// for goes to `queue`.
void page(frame::FusionState& state, const frame::App& app, std::vector<AppAction>& queue, tessel_ui::Ui& ui);

// A strip 30 points high across the page: title (strong), subtitle and extra text (secondary) as one
// 12-point run on the left, the note (muted) on the right; empty parts are left out.
void page_header(tessel_ui::Ui& ui, std::string_view title, std::string_view subtitle, std::string_view extra,
                 std::string_view note);

}  // namespace halvex::fusion::tags
