// The simulator's Faults pane: four switchable faults with their numeric fields and the fixed t3.5
// line. It edits the page's copy of the fault record; the page sends the whole record when the
// pane reports a change.
#pragma once

#include <mb_ui/simulator/fault_rules.hpp>

#include <tessel_ui/ui.hpp>

namespace mb_ui::simulator {

struct FaultsPane {
    Faults& faults;
    FaultTexts& texts;
    std::uint8_t& focus;  // bit k: field k had the focus last frame
    std::uint8_t unit = 1;
    mb_core::LineSettings line;
};

// Draws the pane; true when the record changed in this frame.
bool faults_pane(tessel_ui::Ui& ui, const FaultsPane& pane);

}  // namespace mb_ui::simulator
