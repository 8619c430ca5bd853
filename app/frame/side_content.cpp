// The side panel's sections: until they land, the panel shows nothing.
#include "frame/app.hpp"
#include "frame/slots.hpp"

namespace halvex::frame {

void side_content(App& /*app*/, tessel_ui::Ui& /*ui*/) {}

}  // namespace halvex::frame
