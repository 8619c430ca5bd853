// The bar at the top of an opened recording: the Chart and Trace tabs on the left, and on the right
// the recording's one-line summary and the button that copies its folder path. It narrows with the
// window: first the summary goes and the button keeps only its icon, then the tabs do too.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/recordings/recording_loads.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace opc_ui::recordings {

enum class HeaderMode : std::uint8_t { Full = 0, IconButton = 1, Compact = 2 };

// `available` is the bar's width inside its margins, `tabs` both tabs' full width and `button` the
// labelled button's width.
HeaderMode header_mode(float available, float tabs, float button);

struct HeaderInput {
    std::string_view summary;
    std::string_view folder;  // the path the button copies
};

// 38 px high across the ui, with a line under it; a click on a tab sets `tab`, one on the button
// queues the copy.
void header_bar(tessel_ui::Ui& ui, const HeaderInput& in, RecordingTab& tab, std::vector<UiAction>& actions);

}  // namespace opc_ui::recordings
