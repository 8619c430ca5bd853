// The stripe: until its own content lands, the column stays empty.
#include "frame/app.hpp"
#include "frame/slots.hpp"

namespace halvex::frame {

void stripe(App& /*app*/, tessel_ui::Ui& /*ui*/) {}

}  // namespace halvex::frame
