#include <mqtt_ui/decoder/page.hpp>

#include <mqtt_ui/views/inspector_text.hpp>
#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/views/packet_inspector.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/widgets/hexview.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::proto::decoder {
namespace {

using tessel_ui::FontId;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace hexview = tessel_ui::widgets::hexview;
namespace icons = tessel_ui::icons;

const Breakdown& refresh(PageState& state, std::span<const std::uint8_t> bytes, std::string_view decoder_id) {
    if (!state.breakdown || state.decoder != decoder_id || !std::ranges::equal(state.bytes, bytes)) {
        state.bytes.assign(bytes.begin(), bytes.end());
        state.decoder = std::string(decoder_id);
        state.breakdown = decode(bytes, decoder_id);
        state.selected.reset();
    }
    return *state.breakdown;
}

void heading(Ui& ui, const Breakdown& b) {
    const auto& c = ui.colours();
    ui.add_space(8);
    ui.horizontal([&](Ui& row) {
        row.add_space(12);
        row.set_spacing({10, 0});
        views::text_label_owned(row, b.title.empty() ? std::string("Not an MQTT packet") : b.title, FontId::proportional(15), c.text);
        if (!b.summary.empty()) views::text_label_owned(row, b.summary, FontId::monospace(12), c.text_muted);
    });
    ui.add_space(6);
}

}  // namespace

void show(Ui& ui, PageState& state, std::span<const std::uint8_t> bytes, std::string_view decoder_id) {
    const auto& c = ui.colours();
    ui.set_spacing({0, 0});
    if (bytes.empty()) {
        tessel_ui::widgets::empty_state(ui, icons::binary, "Paste hex above",
                                        "One MQTT packet, such as 30 0E 00 0A … for a PUBLISH, or the payload of a "
                                        "Sparkplug B message.");
        return;
    }
    const Breakdown& b = refresh(state, bytes, decoder_id);
    heading(ui, b);
    const FontId prop = FontId::proportional(12);
    if (b.note) views::icon_note(ui, icons::info, TextJob::single(*b.note, TextFormat::simple(prop, c.text_secondary)), false);
    if (b.error) views::icon_note(ui, icons::x_circle, TextJob::single(*b.error, TextFormat::simple(prop, c.text_secondary)), true);
    if (b.trailing > 0)
        views::icon_note(ui, icons::info,
                         TextJob::single(fmt::format("{} after the packet {} not decoded: paste one packet at a time.",
                                                     b.trailing == 1 ? std::string("1 byte") : fmt::format("{} bytes", b.trailing),
                                                     b.trailing == 1 ? "is" : "are"),
                                         TextFormat::simple(prop, c.text_secondary)),
                         false);

    const tessel_ui::Id id = tessel_ui::Id::global("mq-decoder").with(decoder_id);
    const hexview::HexFieldList spans(views::hex_spans(b.fields));
    if (!b.fields.empty()) {
        tessel_ui::widgets::section_header(ui, "Fields", "click a row to find its bytes", false);
        hexview::FieldList list;
        list.id = id;
        list.bytes = bytes;
        list.fields = &spans;
        list.selected = state.selected;
        list.max_height = 320;
        list.link = true;
        if (const auto clicked = hexview::field_list(ui, list).clicked)
            state.selected = state.selected == clicked ? std::nullopt : clicked;
    }

    tessel_ui::widgets::section_header(ui, "Bytes", std::to_string(bytes.size()), false);
    ui.horizontal([&](Ui& row) {
        row.add_space(12);
        row.vertical([&](Ui& col) {
            col.add_space(2);
            if (decoder_id != sparkplug_id) hexview::packet_legend(col);
            hexview::HexView view;
            view.id = id;
            view.bytes = bytes;
            view.fields = &spans;
            view.selection = views::packets::highlight(spans.fields, state.selected, bytes.size());
            if (!view.selection && b.error_at && *b.error_at < bytes.size())
                view.selection = hexview::ByteRange{*b.error_at, *b.error_at + 1};
            view.max_height = 260;
            view.link = true;
            if (const auto clicked = hexview::show(col, view).clicked_field) state.selected = clicked;
            col.add_space(2);
        });
    });
    ui.add_space(16);
}

}  // namespace mqtt_ui::proto::decoder
