#include <opc_ui/views/paste_field.hpp>

#include <tessel_ui/widgets/text_area.hpp>

#include <string>
#include <utility>

namespace opc_ui::views {
namespace {

constexpr float paste_text_size = 12.5f;
constexpr float rows = 3;

}  // namespace

void paste_field(tessel_ui::Ui& ui, opc_core::codec::paste::PasteState& state, const tessel_ui::theme::Colours&,
                 const tessel_ui::Rect& box, bool& focused) {
    ui.set_spacing({0, 0});
    // Three text rows and the field's padding above and below them.
    const float height = rows * paste_text_size + 2 * ui.style().button_padding.y;
    const tessel_ui::Response r = tessel_ui::widgets::text_area(ui, "opc-paste-field", state.text, "", box.width(), height, true);
    focused = r.has_focus;
    if (!r.changed) return;
    // The parser takes the text and puts it back with the new result.
    std::string text = std::move(state.text);
    state.text.clear();
    opc_core::codec::paste::parse_chunks(state, std::move(text), opc_core::codec::paste::own_text_sample);
}

}  // namespace opc_ui::views
