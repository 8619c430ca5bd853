/*
 * Builds labelled text inputs with one line of feedback beneath them. The rows wrap their items in
 * a group that evens out its height, draw the label, then the inputs, then a problem or a hint.
 * Edits go straight into the caller's strings through the references in the fields, and only the
 * changed flags come back. Problems are passed in by the caller, so the one shown is the one it
 * held before this frame's edit.
 */
#include <tessel_ui/form/field_rows.hpp>

#include <tessel_ui/form/hint.hpp>
#include <tessel_ui/form/line_text.hpp>
#include <tessel_ui/form/trailing_row.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/text_input.hpp>
#include <tessel_ui/widgets/width.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace tessel_ui::form {
namespace {

constexpr float group_gap = 6;

// A top-down group 6 points apart whose height the parent takes rounded to 1/32 point, so that
// the rows under it start on the same fraction whatever the text heights were.
template <class Body>
void group(Ui& ui, Body&& body) {
    const Ui inner = ui.vertical([&](Ui& g) {
        g.set_spacing({g.spacing().x, group_gap});
        body(g);
    });
    // The parent has already taken the exact height, so only the difference is added, and it may
    // be negative. A height of 70.03 becomes 2241 / 32 = 70.03125, which adds 0.00125.
    const float height = inner.min_rect().height();
    const float rounded = std::round(height * 32) / 32;
    if (rounded != height) ui.add_space(rounded - height);
}

void problem_line(Ui& ui, std::string_view problem) { hint(ui, icons::alert_circle, problem, ui.colours().bad); }

}  // namespace

// The response is the input's alone; the problem line under it does not affect it. An empty
// problem text still counts as a problem, because presence is tested and not length.
Response input_with_problem(Ui& ui, std::string& text, std::string_view placeholder, bool mono,
                            std::optional<std::string_view> problem) {
    const Response input = widgets::text_input(ui, text, placeholder, mono, widgets::all_width, false, problem.has_value());
    if (problem) problem_line(ui, *problem);
    return input;
}

void field_label(Ui& ui, std::string_view label) { line_text(ui, label, theme::medium(12), ui.colours().text); }

bool field_row(Ui& ui, std::string_view label, const TextField& field, std::string_view hint_text) {
    bool changed = false;
    group(ui, [&](Ui& g) {
        field_label(g, label);
        changed = input_with_problem(g, field.text, field.placeholder, true, field.problem).changed;
        if (!field.problem && !hint_text.empty()) hint(g, icons::info, hint_text);
    });
    return changed;
}

// In 301 points this gives floor(146.5) = 146; below 8 points it stops at 0.
float pair_second_width(float available) { return std::max(0.0f, std::floor((available - 8) * 0.5f)); }

PairEdits field_pair_row(Ui& ui, std::string_view label, const TextField& first, const TextField& second,
                         std::string_view hint_text) {
    PairEdits edits;
    group(ui, [&](Ui& g) {
        field_label(g, label);
        const TrailingRow row = trailing_row(g, pair_second_width(g.available_width()));
        // Draws one input in its own child region. The side is appended to the label for the
        // child's id, which keeps the two inputs of a row apart; two pair rows with the same label
        // in one parent would ask for the same ids.
        const auto input = [&](const Rect& area, std::string_view side, const TextField& field) {
            bool changed = false;
            g.child(area, g.make_id(std::string(label).append(side)), [&](Ui& cell) {
                changed = widgets::text_input(cell, field.text, field.placeholder, true, widgets::all_width, false,
                                              field.problem.has_value())
                              .changed;
            });
            return changed;
        };
        edits.first = input(row.field, ":first", first);
        edits.second = input(row.button, ":second", second);
        // Both inputs can look invalid at once, but one line is drawn so that the row does not
        // grow with a second problem. The second problem appears once the first is gone.
        if (const std::optional<std::string_view> problem = first.problem ? first.problem : second.problem)
            problem_line(g, *problem);
        else if (!hint_text.empty())
            hint(g, icons::info, hint_text);
    });
    return edits;
}

}  // namespace tessel_ui::form
