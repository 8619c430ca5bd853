// A subsection heading of a form: the title in 12 point "inter-semibold" in the secondary text
// colour and, 6 points after it on the same line, an optional note in 12 point proportional text in
// the muted colour.
#pragma once

#include <tessel_ui/ui.hpp>

#include <optional>
#include <string_view>

namespace tessel_ui::form {

// The space a heading adds before its line and after it (negative: it takes space back, so the
// next item sits closer than the page's spacing).
struct HeadingSpace {
    float before = 8;
    float after = 0;
};

void subheading(Ui& ui, std::string_view title, std::optional<std::string_view> note = std::nullopt,
                HeadingSpace space = {});

}  // namespace tessel_ui::form
