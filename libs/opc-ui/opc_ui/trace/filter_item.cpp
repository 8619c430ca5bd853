/*
 * Measures one filter item by laying out its label and optional badge, then adding fixed widths
 * for padding, icon and gaps. The galleys are returned with the width, so a caller can use the
 * same layout it measured.
 */
#include <opc_ui/trace/filter_item.hpp>

namespace opc_ui::trace {
namespace {

constexpr float text_size = 13;
constexpr float icon_width = 20;
constexpr float icon_only_width = 26;
constexpr float badge_gap = 5;
constexpr float icon_badge_gap = 4;

// A short label wins even beside an icon; an item with neither keeps its full label, so compact
// mode never leaves it blank.
std::string label_text(const FilterItem& item, bool compact) {
    if (!compact) return item.label;
    if (item.short_label) return *item.short_label;
    return item.icon ? std::string() : item.label;
}

}  // namespace

ItemLayout item_label_width(tessel_ui::Ui& ui, const FilterItem& item, bool compact, const tessel_ui::theme::Colours& c) {
    const float padding = compact ? 16 : 20;
    const auto font = tessel_ui::FontId::proportional(text_size);
    ItemLayout out;
    out.label = ui.fonts().layout(tessel_ui::TextJob::simple(label_text(item, compact), font, c.text));
    const float l = out.label->size.x;
    const bool icon = item.icon.has_value();
    if (!item.badge) {
        // With an icon and a 40-point label, full mode gives 20 + 20 + 40 = 80.
        out.width = !icon ? padding + l : l == 0 ? icon_only_width : icon_width + padding + l;
        return out;
    }
    out.badge = ui.fonts().layout(tessel_ui::TextJob::simple(*item.badge, font, c.text_muted));
    const float b = out.badge->size.x;
    if (icon && l == 0) out.width = icon_only_width + icon_badge_gap + b;
    else out.width = (icon ? icon_width + padding + l : padding + l) + badge_gap + b;
    return out;
}

}  // namespace opc_ui::trace
