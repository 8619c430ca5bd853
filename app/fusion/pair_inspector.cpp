#include "fusion/pair_inspector.hpp"

#include "fusion/gateway.hpp"
#include "fusion/tags.hpp"

#include "fusion/callout_band.hpp"
#include "fusion/pair_texts.hpp"
#include "fusion/row_texts.hpp"
#include "fusion/value_text.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/icon.hpp>
#include <tessel_ui/widgets/rows.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <limits>

namespace halvex::fusion::tags {
namespace {

namespace widgets = tessel_ui::widgets;
using tessel_ui::Ui;

constexpr float via_height = 34;
constexpr float inspector_inset = 12;

void via_row(Ui& ui, std::string_view via) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const tessel_ui::Response r = ui.allocate({ui.available_width(), via_height}, tessel_ui::Sense::Hover, "pair-via");
    if (!r.visible) return;
    const tessel_ui::Painter painter = ui.painter();
    const float line_y = painter.round_to_pixel_centre(r.rect.max.y - 0.5f);
    painter.hline(r.rect.min.x, r.rect.max.x, line_y, tessel_ui::Stroke{1, c.divider});
    const float middle = (r.rect.min.y + line_y - 1) / 2;
    const float left = r.rect.min.x + inspector_inset;
    widgets::paint_icon(painter, tessel_ui::icons::git_fork, {left + 6, middle}, 12, c.text_secondary);
    const tessel_ui::TextJob job = tessel_ui::TextJob::simple(via, tessel_ui::FontId::proportional(12), c.text_secondary,
                                                              r.rect.width() - 2 * inspector_inset - 18);
    const tessel_ui::GalleyRef text = ui.fonts().layout(job);
    painter.galley({left + 18, middle - text->size.y / 2}, *text, c.text_secondary);
}

// A paragraph with 12 points of margin left and right and 8 above and below.
void framed_paragraph(Ui& ui, std::string_view text, tessel_ui::Colour colour) {
    const float width = ui.available_width();
    const ImVec2 at = ui.cursor();
    const tessel_ui::Rect inner({at.x + inspector_inset, at.y + 8},
                                {at.x + width - inspector_inset, at.y + 8 + std::numeric_limits<float>::max() / 4});
    float height = 0;
    ui.child(inner, [&](Ui& body) {
        widgets::paragraph(body, text, tessel_ui::FontId::proportional(12), colour);
        height = body.min_rect().height();
    });
    ui.advance({width, height + 16});
}

void decodings_block(Ui& ui, const std::string& used, const PairCheck& pair, std::span<const Decoding> decodings) {
    const tessel_ui::theme::Colours& c = ui.colours();
    widgets::section_header(ui, "Other decodings of the source", std::nullopt, false);
    for (const Decoding& d : decodings) {
        const bool is_used = d.label == used;
        widgets::value_row(ui, 0, d.label, gateway::decoding_value_text(d.value), is_used ? c.bad : c.text,
                           is_used ? std::optional<std::string_view>("= published") : std::nullopt);
    }
    framed_paragraph(ui, gateway::word_order_hint(used, pair.source.reading, decodings), c.text_muted);
}

}  // namespace

void pair_inspector(Ui& ui, const PairCheck& pair, std::int64_t now_ms) {
    const tessel_ui::theme::Colours& c = ui.colours();
    ui.set_spacing({0, 0});
    ui.add_space(4);
    if (!pair.via.empty()) via_row(ui, pair.via);
    const auto* disagree = std::get_if<halvex::outcome::Disagree>(&pair.outcome);
    if (const std::optional<std::string> sentence = gateway::verdict_text(pair.outcome)) {
        const std::string text = *sentence + ".";
        callout_band(ui, Callout{disagree ? CalloutKind::Error : CalloutKind::Warning, disagree ? c.bad : c.warn, {}, text});
    }
    value_table(ui, "Source", pair.source, now_ms);
    value_table(ui, "Published", pair.published, now_ms);
    if (disagree && disagree->decoded_as && !pair.source_decodings.empty())
        decodings_block(ui, *disagree->decoded_as, pair, pair.source_decodings);
    ui.add_space(16);
}

}  // namespace halvex::fusion::tags
