// Where a recording page's header puts its Trace tab, for tests that click it: the tab strip
// starts 10 px into the bar, its tabs sit 2 px inside it and 2 px apart; a compact tab is 26 px.
#pragma once

#include <opc_ui/trace/list_view.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <string>

namespace opc_ui_test {

inline constexpr float recording_tab_y = 18;  // the middle of the strip

inline float recording_trace_tab_x(tessel_ui::testing::Harness& harness, bool compact) {
    if (compact) return 10 + 2 + 26 + 2 + 13;
    float chart = 0;
    harness.frame([&](tessel_ui::Ui& ui) {
        opc_ui::trace::FilterItem item;
        item.icon = std::string(tessel_ui::icons::line_chart);
        item.label = "Chart";
        chart = opc_ui::trace::item_label_width(ui, item, false, ui.colours()).width;
    });
    return 10 + 2 + chart + 2 + 10;
}

}  // namespace opc_ui_test
