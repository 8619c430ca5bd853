// The stripe's slot in the window's frame: the section buttons over the application's side panel
// state, and the problem count of every plug-in.
#include "frame/side/stripe.hpp"

#include "frame/app.hpp"
#include "frame/slots.hpp"
#include "model/lookups.hpp"

namespace halvex::frame {

void stripe(const App& app, std::vector<AppAction>& out, tessel_ui::Ui& ui) {
    stripe(ui, ui.max_rect(), app.side().visible(), app.side().section(), model::problem_count(app.registry()), out);
}

}  // namespace halvex::frame
