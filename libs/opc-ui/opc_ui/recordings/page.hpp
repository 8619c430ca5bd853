// The page of an opened recording: the header bar, the notices about what the recording lacks, and
// then its values as a chart or its traffic as the trace list. It only reads the recording; what
// it changes is the record's selected tab and chart state, and what it queues is the folder copy
// and what the trace list asks for.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/recordings/recording_loads.hpp>

#include <tessel_ui/ui.hpp>

#include <string_view>
#include <vector>

namespace opc_ui::recordings {

// `name` is the recording's folder name, as its tab key carries it.
void page(tessel_ui::Ui& ui, std::string_view name, Loaded& recording, std::vector<UiAction>& actions);

}  // namespace opc_ui::recordings
