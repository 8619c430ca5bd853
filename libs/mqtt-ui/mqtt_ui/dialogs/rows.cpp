#include <mqtt_ui/dialogs/rows.hpp>

#include <mqtt_ui/dialogs/form_widgets.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>

namespace mqtt_ui::dialogs {
namespace {

using tessel_ui::FontId;
using tessel_ui::Sense;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;

// The caption in an 84 x 20 cell, vertically centred.
void caption_cell(Ui& row, std::string_view caption) {
    const tessel_ui::Response cell = row.allocate({84, 20}, Sense::Hover);
    const auto galley = row.fonts().layout(TextJob::simple(caption, FontId::proportional(12), row.colours().text_secondary));
    if (cell.visible)
        row.painter().galley({cell.rect.min.x, cell.rect.centre().y - galley->size.y / 2}, *galley, row.colours().text_secondary);
}

}  // namespace

void status_row(Ui& ui, std::uint8_t kind, tessel_ui::Colour icon_colour, std::string_view prefix, std::string_view message) {
    namespace icons = tessel_ui::icons;
    const std::string_view glyph = kind == 0 ? icons::info : kind == 1 ? icons::alert_triangle : icons::x_circle;
    const tessel_ui::theme::Colours& c = ui.colours();
    ui.horizontal([&](Ui& row) {
        row.set_spacing({8, 0});
        const tessel_ui::Response square = row.allocate({14, 14}, Sense::Hover);
        if (square.visible) row.painter().glyph(square.rect.centre(), 14, glyph, icon_colour);
        TextJob job;
        if (!prefix.empty()) job.append(prefix, 0, TextFormat::simple(tessel_ui::theme::medium(12), c.text));
        job.append(message, prefix.empty() ? 0 : 4, TextFormat::simple(FontId::proportional(12), c.text_secondary));
        job.wrap.max_width = std::max(row.available_width(), 60.0f);
        text_label(row, job);
    });
}

void caption_cell_row(Ui& ui, std::string_view caption, const TextJob& value) {
    ui.horizontal([&](Ui& row) {
        row.set_spacing({6, 0});
        caption_cell(row, caption);
        text_label(row, value);
    });
}

void broker_row_body(Ui& ui, std::string_view caption, const store::Profile& profile, std::string_view identity) {
    const tessel_ui::theme::Colours& c = ui.colours();
    ui.horizontal([&](Ui& row) {
        row.set_spacing({6, 0});
        caption_cell(row, caption);
        const tessel_ui::Response swatch = row.allocate({8, 8}, Sense::Hover);
        if (swatch.visible) row.painter().rect_filled(swatch.rect, 2, hex_colour(profile.color));
        TextJob job;
        job.append(profile.name + " · ", 0, TextFormat::simple(FontId::proportional(12), c.text));
        job.append(profile.url, 0, TextFormat::simple(FontId::monospace(12), c.text));
        job.append(" · " + std::string(identity), 0, TextFormat::simple(FontId::proportional(12), c.text_secondary));
        text_label(row, job);
    });
}

std::string identity_text(const store::Identity& identity) {
    if (const auto* user = std::get_if<store::Username>(&identity)) return "User " + user->user;
    if (std::holds_alternative<store::Certificate>(identity)) return "Client certificate";
    return "Anonymous";
}

std::string sub_id_text(std::optional<std::uint32_t> id) { return id ? std::to_string(*id) : std::string(); }

}  // namespace mqtt_ui::dialogs
