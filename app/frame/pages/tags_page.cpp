// The project tags page, the page of the "tags" tab.
#include "frame/app.hpp"
#include "frame/slots.hpp"
#include "fusion/page_rows.hpp"
#include "fusion/tags_page_view.hpp"

namespace halvex::frame {

void tags_page(App& app, tessel_ui::Ui& ui) { fusion::tags::page(app, ui); }

}  // namespace halvex::frame
