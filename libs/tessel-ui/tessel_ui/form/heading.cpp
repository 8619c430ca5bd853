/*
 * Draws a title and an optional note as two line texts in a horizontal row, aligned at the top,
 * with adjustable space around it.
 */
#include <tessel_ui/form/heading.hpp>

#include <tessel_ui/form/line_text.hpp>
#include <tessel_ui/theme.hpp>

namespace tessel_ui::form {

void subheading(Ui& ui, std::string_view title, std::optional<std::string_view> note, HeadingSpace space) {
    const theme::Colours& c = ui.colours();
    ui.add_space(space.before);
    ui.horizontal([&](Ui& row) {
        row.set_spacing({6, 0});
        line_text(row, title, theme::semibold(12), c.text_secondary);
        if (note) line_text(row, *note, FontId::proportional(12), c.text_muted);
    }, CrossAlign::Start);
    // A negative value pulls the next item up towards the heading.
    if (space.after != 0) ui.add_space(space.after);
}

}  // namespace tessel_ui::form
