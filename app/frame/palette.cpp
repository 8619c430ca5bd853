// The command palette: until it lands, it has no rows and draws nothing.
#include "frame/app.hpp"
#include "frame/slots.hpp"

namespace halvex::frame {

void refresh_palette(App& app) {
    app.palette_rows.clear();
    app.palette_actions.clear();
}

void palette(App& /*app*/, tessel_ui::Ui& /*ui*/) {}

}  // namespace halvex::frame
