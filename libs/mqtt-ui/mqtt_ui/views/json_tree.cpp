/*
 * Flattens a JSON document into rows once and then draws those in view. `show` first calls
 * `measure`, which refreshes two caches: line widths, which depend on the fonts, and row heights,
 * which also depend on width and indent. `visible_rows` picks rows by these heights, so there must
 * be exactly one for each row.
 */
#include <mqtt_ui/views/json_tree.hpp>

#include <tessel_ui/widgets/rows.hpp>

namespace mqtt_ui::views {

JsonTree::JsonTree(const JsonValue& document) : rows_(topics::json_rows(document)) {}

void JsonTree::measure(tessel_ui::Ui& ui, std::uint32_t depth) {
    const std::uint64_t fonts = ui.fonts().generation();
    // The flag forces the first measurement, when the default of `fonts_` might equal the real
    // generation.
    if (!widths_known_ || fonts_ != fonts) {
        line_widths_.clear();
        line_widths_.reserve(rows_.size());
        for (const topics::JsonRow& row : rows_)
            line_widths_.push_back(tessel_ui::widgets::value_row_line_width(ui.fonts(), row.key, row.value.text));
        fonts_ = fonts;
        widths_known_ = true;
    }
    // A new width or indent rebuilds only the heights, from the stored line widths.
    const Measured now{ui.available_width(), depth, fonts};
    if (measured_ == now) return;
    heights_.clear();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const topics::JsonRow& row = rows_[i];
        heights_.push(tessel_ui::widgets::value_row_height(ui, depth + std::uint32_t(row.depth), row.key, row.value.text,
                                                           line_widths_[i]));
    }
    measured_ = now;
}

void JsonTree::show(tessel_ui::Ui& ui, std::uint32_t depth) {
    measure(ui, depth);
    const auto& c = ui.colours();
    tessel_ui::widgets::visible_rows(ui, heights_, [&](tessel_ui::Ui& cell, std::size_t i) {
        const topics::JsonRow& row = rows_[i];
        const tessel_ui::Colour colour = row.value.cls == ValueClass::Other ? c.text_muted : value_colour(c, row.value.cls);
        tessel_ui::widgets::value_row(cell, depth + std::uint32_t(row.depth), row.key, row.value.text, colour, std::nullopt);
    });
}

// Flattens and measures the document anew on each call.
void json_tree(tessel_ui::Ui& ui, const JsonValue& value, std::uint32_t depth) { JsonTree(value).show(ui, depth); }

}  // namespace mqtt_ui::views
