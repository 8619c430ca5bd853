// The device page's notices and its Chart sub-tab, joined to the page: the parts of the engine's
// state they need beyond the page's copy (the histories) are taken under the read lock, and the
// notices' buttons become engine commands, the Bus request or the connection dialog.
#pragma once

#include <mb_ui/device/context.hpp>
#include <mb_ui/device/page_state.hpp>
#include <mb_ui/plugin/view_ctx.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <string_view>

namespace mb_ui::device {

// Under the read lock: the unit summary for the state's version and, when `chart` is set, the
// chartable registers, the chart's buffers and its reference level.
void take_live_parts(PageState& page, const mb_engine::shared::EngineState& state, std::string_view id,
                     std::uint8_t unit, bool chart);

// The link or unit notice, the unit summary and, on the Registers sub-tab, the map note.
void draw_notices(tessel_ui::Ui& ui, plugin::ViewSink& sink, PageState& page, const DeviceRef& dev, bool registers_tab);

// The Chart sub-tab from the buffers `take_live_parts` refreshed.
void draw_chart(tessel_ui::Ui& ui, PageState& page, const DeviceRef& dev);

}  // namespace mb_ui::device
