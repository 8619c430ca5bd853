// The project tags page: until its grids land, the page says what it will hold.
#include "frame/app.hpp"
#include "frame/slots.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

namespace halvex::frame {

void tags_page(App& app, tessel_ui::Ui& ui) {
    tessel_ui::widgets::empty_state(ui, tessel_ui::icons::tag, app.project.file_name(),
                                    "The tags page is not part of this build yet.");
}

}  // namespace halvex::frame
