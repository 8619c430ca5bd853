// The project tags page, the page of the "tags" tab.
#include "frame/app.hpp"
#include "frame/slots.hpp"
#include "fusion/page_rows.hpp"
#include "fusion/tags_page_view.hpp"

namespace halvex::frame {

void tags_page(FusionState& state, const App& app, std::vector<AppAction>& out, tessel_ui::Ui& ui) {
    fusion::tags::page(state, app, out, ui);
}

}  // namespace halvex::frame
