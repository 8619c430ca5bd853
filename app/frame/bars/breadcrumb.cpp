#include "frame/bars/breadcrumb.hpp"

#include "frame/bars/bar_metrics.hpp"

#include "model/lookups.hpp"

#include <tessel_ui/widgets/one_line.hpp>

#include <algorithm>
#include <numeric>

namespace halvex::frame {
namespace {

constexpr float item_gap = 2;
using bar_metrics::slot_height;

tessel_ui::FontId crumb_font(const Crumb& crumb) {
    return crumb.mono ? tessel_ui::FontId::monospace(12.5f) : tessel_ui::FontId::proportional(13);
}

}  // namespace

std::vector<Crumb> breadcrumb(const Registry& registry, const model::TabStrip& tabs, std::string_view project_file_name) {
    const model::Tab* tab = tabs.active();
    if (!tab) return {};
    if (auto index = registry.index_for_tab(tab->key)) return registry.plugin(*index)->breadcrumbs(tab->key);
    TabTitle title = model::tab_title(registry, tab->key, project_file_name);
    Crumb crumb;
    crumb.mono = title.title.ends_with(".yaml") || title.title.ends_with(".json");
    crumb.label = std::move(title.title);
    crumb.icon = title.icon;
    return {std::move(crumb)};
}

std::vector<float> breadcrumb_widths(std::span<const float> text_widths, float separator, float available) {
    std::vector<float> widths;
    widths.reserve(text_widths.size());
    for (float w : text_widths) widths.push_back(w + 32);
    if (widths.empty()) return widths;
    const float n = float(widths.size());
    const float sum = std::accumulate(widths.begin(), widths.end(), 0.0f);
    const float total = sum + n * separator + (2 * n - 1) * item_gap;
    if (available < total && sum > 0) {
        const float factor = std::max(0.0f, (sum - (total - available)) / sum);
        for (float& w : widths) w *= factor;
    }
    return widths;
}

void breadcrumb_row(tessel_ui::Ui& row, std::span<const Crumb> crumbs, float right) {
    if (crumbs.empty()) return;
    using tessel_ui::FontId;
    using tessel_ui::TextJob;
    const auto& c = row.colours();
    tessel_ui::Fonts& fonts = row.fonts();
    row.set_spacing({item_gap, row.spacing().y});
    const tessel_ui::GalleyRef slash = fonts.layout(TextJob::simple("/", FontId::proportional(13), c.text_muted));
    std::vector<float> text_widths;
    text_widths.reserve(crumbs.size());
    for (const Crumb& crumb : crumbs)
        text_widths.push_back(fonts.layout(TextJob::simple(crumb.label, crumb_font(crumb), c.text))->size.x);
    const std::vector<float> widths = breadcrumb_widths(text_widths, slash->size.x, right - row.cursor().x);

    const tessel_ui::Painter painter = row.painter();
    for (std::size_t i = 0; i < crumbs.size(); ++i) {
        const tessel_ui::Response sep = row.allocate({slash->size.x, slot_height}, tessel_ui::Sense::Hover);
        painter.galley_in({sep.rect.min.x, sep.rect.centre().y - slash->size.y / 2}, *slash, c.text_muted);
        const tessel_ui::Response slot =
            row.allocate({widths[i], slot_height}, tessel_ui::Sense::Hover, "crumb-" + std::to_string(i));
        const float cy = slot.rect.centre().y;
        const tessel_ui::Colour colour = i + 1 == crumbs.size() ? c.text : c.text_secondary;
        painter.glyph({slot.rect.min.x + 13, cy}, bar_metrics::glyph_size, crumbs[i].icon, colour);
        const tessel_ui::GalleyRef text =
            tessel_ui::widgets::one_line(fonts, crumbs[i].label, crumb_font(crumbs[i]), colour, std::max(widths[i] - 32, 0.0f));
        painter.galley_in({slot.rect.min.x + 26, cy - text->size.y / 2}, *text, colour);
    }
}

}  // namespace halvex::frame
