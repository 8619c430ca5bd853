// The Block write sub-tab of a device page: the write views' block page over the page's own copy of
// the unit, with its state kept in the page's state for as long as the tab lives.
#pragma once

#include <mb_ui/device/context.hpp>

#include <tessel_ui/ui.hpp>

namespace mb_ui::device {

// One frame of the tab. A view preset to seed the example block gets it on the first frame.
void show_block_write(tessel_ui::Ui& ui, const PageCtx& ctx, const DeviceRef& dev, DeviceTab& tab);

}  // namespace mb_ui::device
