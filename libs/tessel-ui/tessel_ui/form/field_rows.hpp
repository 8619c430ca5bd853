// The labelled text fields of a form. Each draws in the current frame, edits the text it is given
// and reports whether the user changed it; the caller owns the texts and their problems.
//
// - `input_with_problem`: the toolkit's 32 point text input across the available width (monospace
//   12.5 or proportional 13), in its invalid look exactly when a problem is given, and then the
//   problem line: the hint paragraph with the problem glyph in the danger colour.
// - `field_row`: a group with items 6 points apart: the label (12 point "inter-medium", strong
//   text), the monospace input with its problem line, and, only without a problem, the hint.
// - `field_pair_row`: the label, then two monospace inputs on one 32 point row (the second half
//   of the width less 8 points, floored), and exactly one line under them: the first field's
//   problem, else the second's, else the hint.
#pragma once

#include <tessel_ui/response.hpp>
#include <tessel_ui/ui.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tessel_ui::form {

struct TextField {
    std::string& text;
    std::string_view placeholder{};
    std::optional<std::string_view> problem{};
};

Response input_with_problem(Ui& ui, std::string& text, std::string_view placeholder, bool mono,
                            std::optional<std::string_view> problem);

// The field's label as rows show it.
void field_label(Ui& ui, std::string_view label);

// True when the field's text changed this frame. An empty hint shows nothing.
bool field_row(Ui& ui, std::string_view label, const TextField& field, std::string_view hint);

struct PairEdits {
    bool first = false;
    bool second = false;
};
PairEdits field_pair_row(Ui& ui, std::string_view label, const TextField& first, const TextField& second,
                         std::string_view hint);

// The width of the pair row's second field in `available` points: floor((available - 8) / 2).
float pair_second_width(float available);

}  // namespace tessel_ui::form
