#include <mb_ui/writes/live_plant.hpp>

#include <mb_ui/writes/write_dialog.hpp>

#include <hvx_core/initials.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/field_frame.hpp>
#include <tessel_ui/widgets/letter_tile.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <imgui.h>

#include <charconv>

namespace mb_ui::writes {
namespace {

constexpr float margin = 10;
constexpr float spacing = 6;
constexpr float tile = 14;

}  // namespace

tessel_ui::Colour avatar_colour(std::string_view text) {
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return tessel_ui::Colour::rgb(0x6e7380);
    std::uint8_t channel[3];
    for (int i = 0; i < 3; ++i) {
        const std::string_view pair = text.substr(static_cast<std::size_t>(i) * 2, 2);
        // The standard unsigned parse takes a leading "+"; from_chars does not, so it is skipped here.
        const std::string_view digits = pair.front() == '+' ? pair.substr(1) : pair;
        unsigned v = 0;
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
        channel[i] = (ec == std::errc() && ptr == digits.data() + digits.size() && !digits.empty()) ? static_cast<std::uint8_t>(v) : 0x6E;
    }
    return tessel_ui::Colour::from_unmultiplied(channel[0], channel[1], channel[2], 255);
}

LivePlantConfirm confirm_live_plant(tessel_ui::Ui& ui, std::string_view name, std::string_view colour_text,
                                    std::string_view expected, std::string& typed, bool take_focus) {
    namespace theme = tessel_ui::theme;
    using tessel_ui::FontId;
    using tessel_ui::TextFormat;
    const theme::Colours& c = ui.colours();
    const float width = ui.available_width();
    const ImVec2 start = ui.cursor();
    const float inner = std::max(0.0f, width - 2 * margin);

    tessel_ui::TextJob job;
    job.wrap.max_width = inner;
    job.append(name, tile + spacing, TextFormat::simple(theme::medium(12), c.text));
    job.append(" is a live plant. Type ", 0, TextFormat::simple(FontId::proportional(12), c.text_secondary));
    job.append(expected, 0, TextFormat::simple(theme::mono_medium(12.5f), c.text));
    job.append(" to confirm.", 0, TextFormat::simple(FontId::proportional(12), c.text_secondary));
    const tessel_ui::GalleyRef text = ui.fonts().layout(job);

    tessel_ui::widgets::ShapeSlot slot(ui);
    LivePlantConfirm out;
    float bottom = start.y;
    ui.horizontal(
        [&](tessel_ui::Ui& row) {
            row.add_space(margin);
            row.vertical([&](tessel_ui::Ui& column) {
                column.set_spacing({spacing, spacing});
                column.add_space(margin);
                const auto block = column.allocate({inner, text->size.y}, tessel_ui::Sense::Hover);
                if (block.visible) {
                    const tessel_ui::Painter painter = column.painter();
                    const float first_row = text->rows.empty() ? tile : text->rows.front().height;
                    tessel_ui::widgets::letter_tile(
                        painter, tessel_ui::Rect::from_min_size({block.rect.min.x, block.rect.min.y + (first_row - tile) / 2}, {tile, tile}),
                        avatar_colour(colour_text), hvx_core::initials::initials(name), 1);
                    painter.galley(block.rect.min, *text, c.text);
                }
                out.field = tessel_ui::widgets::text_input(column, typed, "", true, inner, false, false);
                if (take_focus && !out.field.has_focus) ImGui::SetKeyboardFocusHere(-1);
                bottom = out.field.rect.max.y;
            });
        },
        tessel_ui::CrossAlign::Start);
    ui.add_space(margin);
    const tessel_ui::Rect frame({start.x, start.y}, {start.x + width, bottom + margin});
    const tessel_ui::Painter painter = ui.painter();
    slot.close([&] { painter.rect_filled(frame, 6, c.bad.multiply(0.08f)); });
    out.matches = typed_name_matches(typed, expected);
    return out;
}

}  // namespace mb_ui::writes
