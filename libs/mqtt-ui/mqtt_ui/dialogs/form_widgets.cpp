/*
 * Draws the dialogs' small widgets for one frame; for labels and notes the text is laid out first,
 * so that its size can reserve the space. Labels, notes and picker buttons take their space even
 * when they are out of view and skip only the painting, so the layout stays the same while
 * scrolling. The pickers write through the caller's reference, and nothing here is kept between
 * frames.
 */
#include <mqtt_ui/dialogs/form_widgets.hpp>

#include <mqtt_ui/views/utilities.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/widgets/hexview.hpp>
#include <tessel_ui/widgets/seg.hpp>


#include <algorithm>

namespace mqtt_ui::dialogs {
namespace {

using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::Sense;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace theme = tessel_ui::theme;

// Matches the first two names exactly but the last by its ending, so "Will Property Length" counts
// and "Topic Length" does not. packet_hex passes the result on as the field's length flag.
bool is_length_field(std::string_view name) {
    return name == "Remaining Length" || name == "Length" || name.ends_with("Property Length");
}

}  // namespace

Colour hex_colour(std::string_view text) {
    const views::Rgba rgba = views::parse_hex_color(text);
    return Colour::from_unmultiplied(rgba.r, rgba.g, rgba.b, rgba.a);
}

tessel_ui::Response text_label(Ui& ui, const TextJob& job) {
    const auto galley = ui.fonts().layout(job);
    const tessel_ui::Response r = ui.allocate(galley->size, Sense::Hover);
    if (r.visible) ui.painter().galley(r.rect.min, *galley, ui.colours().text);
    return r;
}

void icon_note(Ui& ui, std::string_view glyph, const TextJob& text, bool emphasis) {
    const theme::Colours& c = ui.colours();
    TextJob job = text;
    // The text starts 30 points in, after the glyph, and keeps 14 free at the right: 300 points
    // wrap at 256. The floor of 60 keeps a very narrow row from giving a zero or negative width.
    job.wrap.max_width = std::max(ui.available_width() - 44, 60.0f);
    const auto galley = ui.fonts().layout(job);
    const float pad = emphasis ? 8 : 2;
    const float height = std::max(galley->size.y, 14.0f) + pad * 2;
    const tessel_ui::Response r = ui.allocate({ui.available_width(), height}, Sense::Hover);
    if (!r.visible) return;
    const tessel_ui::Painter painter = ui.painter();
    if (emphasis) painter.rect_filled(r.rect, 4, tessel_ui::chrome::mix(c.accent, c.surface, 0.12f));
    const Colour icon = emphasis ? c.link : c.text_muted;
    // Placed from the top rather than the middle, so the glyph stays beside the first line when
    // the text wraps.
    painter.glyph({r.rect.min.x + 14, r.rect.min.y + pad + 8}, 12, glyph, icon);
    painter.galley({r.rect.min.x + 30, r.rect.min.y + pad}, *galley, c.text_secondary);
}

void option_picker(Ui& ui, std::string_view id, std::span<const PickerOption> options, std::uint8_t& value) {
    // Without options the width below would divide by zero.
    if (options.empty()) return;
    const theme::Colours& c = ui.colours();
    const float gap = 6;
    // One caption makes the whole row 44 high, so that the buttons stay level.
    const bool captions = std::any_of(options.begin(), options.end(), [](const PickerOption& o) { return !o.caption.empty(); });
    const float height = captions ? 44 : 28;
    // Three options in 312 points get (312 - 12) / 3 = 100 each. Below 40 the buttons stop
    // shrinking and the row may run past the available width.
    const float width = std::max((ui.available_width() - gap * float(options.size() - 1)) / float(options.size()), 40.0f);
    ui.horizontal([&](Ui& row) {
        row.set_spacing({gap, 0});
        for (const PickerOption& option : options) {
            // The label is part of the widget's id, so labels have to differ within one picker.
            const std::string item_id = std::string(id) + ":" + std::string(option.label);
            tessel_ui::Response r = row.allocate({width, height}, option.enabled ? Sense::Click : Sense::Hover, item_id);
            if (option.enabled && r.clicked_or_activated() && value != option.value) {
                value = option.value;
                r.mark_changed();
            }
            if (!r.visible) continue;
            // Read after the click, so the clicked button is drawn as chosen at once; a button
            // drawn before it in the row keeps the old look until the next frame.
            const bool chosen = value == option.value;
            const tessel_ui::Painter painter = row.painter().with_opacity(option.enabled ? 1.0f : 0.45f);
            const Colour fill = chosen ? c.selection_soft : r.hovered && option.enabled ? c.hover : c.field;
            painter.rect(r.rect, 6, fill, {1, chosen ? c.accent : c.field_border});
            const auto label = row.fonts().layout(TextJob::simple(option.label, FontId::proportional(13), c.text));
            float top = r.rect.centre().y - label->size.y / 2;
            if (!option.caption.empty()) top = r.rect.min.y + 6;
            painter.galley({r.rect.centre().x - label->size.x / 2, top}, *label, c.text);
            if (!option.caption.empty()) {
                const auto caption = row.fonts().layout(TextJob::simple(option.caption, FontId::proportional(11), c.text_muted));
                painter.galley({r.rect.centre().x - caption->size.x / 2, top + label->size.y + 2}, *caption, c.text_muted);
            }
        }
    });
}

void qos_rh_pickers(Ui& ui, std::uint8_t& qos, std::uint8_t& retain_handling) {
    static constexpr PickerOption qos_options[] = {{"QoS 0", "", 0}, {"QoS 1", "", 1}, {"QoS 2", "", 2}};
    static constexpr PickerOption rh_options[] = {{"RH 0", "", 0}, {"RH 1", "", 1}, {"RH 2", "", 2}};
    const float half = (ui.available_width() - 16) * 0.5f;
    ui.horizontal([&](Ui& row) {
        row.set_spacing({16, 0});
        row.child(Rect::from_min_size(row.cursor(), {half, 28}), row.make_id("mq-qos"),
                  [&](Ui& left) { option_picker(left, "mq-qos", qos_options, qos); });
        // The child is placed by an explicit rectangle, and the advance moves the cursor past it
        // so that the second picker starts to its right.
        row.advance({half, 28});
        row.child(Rect::from_min_size(row.cursor(), {half, 28}), row.make_id("mq-rh"),
                  [&](Ui& right) { option_picker(right, "mq-rh", rh_options, retain_handling); });
        row.advance({half, 28});
    });
}

void packet_hex(Ui& ui, std::string_view id, std::span<const std::uint8_t> bytes,
                std::span<const mqtt_core::WireField> fields, Colour border) {
    namespace hexview = tessel_ui::widgets::hexview;
    hexview::HexFieldList list;
    for (const mqtt_core::WireField& f : fields) {
        hexview::HexField h;
        h.range = hexview::ByteRange{f.start, f.end};
        h.name = f.name;
        h.encoding = f.encoding;
        h.value = f.value;
        h.depth = f.depth;
        h.group = f.section;
        h.length = is_length_field(f.name);
        h.colour_class = mqtt_core::hex_view_class(f.kind);
        list.fields.push_back(h);
    }
    // The margins are empty items, so that they count in the frame's extent.
    const Ui framed = ui.vertical([&](Ui& column) {
        column.set_spacing({0, 0});
        column.allocate({1, 6}, Sense::Hover);
        column.horizontal([&](Ui& row) {
            row.set_spacing({0, 0});
            row.allocate({8, 1}, Sense::Hover);
            row.vertical([&](Ui& inner) {
                hexview::HexView view;
                view.id = tessel_ui::Id::global(id);
                view.bytes = bytes;
                view.fields = &list;
                view.compact = true;
                hexview::show(inner, view);
            });
        });
        column.allocate({1, 6}, Sense::Hover);
    });
    Rect frame = framed.min_rect();
    // A packet 300 points wide in a 500-point row gets a 500-point frame, and one 600 wide keeps
    // 600. The frame comes last because its height is known only after the content is laid out.
    frame.max.x = std::max(frame.max.x, frame.min.x + ui.available_width());
    ui.painter().rect_stroke(frame, 6, {1, border});
}

}  // namespace mqtt_ui::dialogs
