#include "fusion/project_file_preview.hpp"

#include <tessel_ui/font_id.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

namespace halvex::fusion {

void project_file_preview(tessel_ui::Ui& ui, std::string_view text) {
    tessel_ui::widgets::paragraph(ui, text, tessel_ui::FontId::monospace(12), ui.colours().text);
}

}  // namespace halvex::fusion
