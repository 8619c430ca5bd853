/*
 * Draws a frame's header fields as one titled section, handing them in span order to the shared
 * row widget and keeping nothing between calls.
 */
#include <halvex/demo/header_fields.hpp>

#include <tessel_ui/widgets/rows.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <optional>

namespace halvex::demo {

void header_fields(tessel_ui::Ui& ui, std::span<const HeaderField> fields) {
    tessel_ui::widgets::section_header(ui, "Header", std::nullopt, true);
    for (const HeaderField& field : fields)
        tessel_ui::widgets::value_row(ui, 0, field.name, field.value, ui.colours().text, std::nullopt);
}

}  // namespace halvex::demo
