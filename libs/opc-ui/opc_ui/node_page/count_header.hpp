// The row that opens the attributes and the references panes: how many there are, what they are,
// how they were obtained and, when the pane offers one, a button to fetch them again.
#pragma once

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::node_page {

// The header's one button; `clicked` is set when the user pressed it this frame.
struct CountAction {
    std::string_view label;
    bool* clicked = nullptr;
};

// "one Read, 12 ReadValueIds · 3.25 ms"; without a duration the text ends after "ReadValueIds".
std::string read_subtitle(std::uint64_t read_value_ids, std::optional<double> duration_ms);

// A 32 px row under a hairline: count and title, subtitle, then the action at the right end.
// Recorded as "count-header"; the button under its label.
void count_header(tessel_ui::Ui& ui, std::uint64_t count, std::string_view title, std::string_view subtitle,
                  std::optional<CountAction> action);

}  // namespace opc_ui::node_page
