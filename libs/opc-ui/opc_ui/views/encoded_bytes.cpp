#include <opc_ui/views/encoded_bytes.hpp>

#include <opc_ui/views/texts.hpp>

#include <tessel_ui/widgets/text_area.hpp>

#include <fmt/format.h>

#include <string>
#include <utility>

namespace opc_ui::views {
namespace {

using tessel_ui::FontFamily;
using tessel_ui::FontId;
using tessel_ui::TextFormat;

constexpr float variant_text_size = 12;
constexpr float variant_label_size = 11;

}  // namespace

tessel_ui::TextJob variant_bytes_line(std::span<const std::uint8_t> bytes, std::string_view type_label,
                                      const tessel_ui::theme::Colours& palette, std::size_t max) {
    tessel_ui::TextJob job;
    job.append("Variant ", 0, TextFormat::simple(FontId::proportional(variant_text_size), palette.text_secondary));
    if (!bytes.empty()) {
        job.append(hex_pairs(bytes.first(1)), 0, TextFormat::simple(FontId{variant_text_size, FontFamily::MonoMedium}, palette.code_function));
        job.append(fmt::format(" {}", hex_preview(bytes.subspan(1), max)), 0, TextFormat::simple(FontId::monospace(variant_text_size), palette.code_function));
    }
    job.append(fmt::format(" {}", type_label), 0, TextFormat::simple(FontId::proportional(variant_label_size), palette.text_muted));
    return job;
}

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
