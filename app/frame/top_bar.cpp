// The top bar: until its own content lands, the bar stays an empty strip in the panel colour.
#include "frame/app.hpp"
#include "frame/slots.hpp"

namespace halvex::frame {

void top_bar(App& /*app*/, tessel_ui::Ui& /*ui*/, float /*content_width*/) {}

}  // namespace halvex::frame
