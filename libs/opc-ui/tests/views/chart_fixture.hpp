// Item rows as a chart sees them, built by hand (a Double with a unit by default), and the chart
// drawn from them in the headless harness with the items workspace's window and labels.
#pragma once

#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/views/chart/chart_view.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace opc_engine {

// Chosen lists read as "item-1, item-3" in a failed expectation, not as bytes.
inline void PrintTo(const ItemHandle& handle, std::ostream* out) { *out << text(handle); }

}  // namespace opc_engine

namespace opc_ui_test {

constexpr std::int64_t chart_t0_ms = 1'767'000'000'000;

inline opc_ui::items::ItemRow chart_row(std::uint32_t handle, std::string name, std::string units = "\u00b0C") {
    opc_ui::items::ItemRow row;
    row.name = std::move(name);
    row.units = std::move(units);
    row.value = opc_core::Value{opc_core::Variant{21.5}};
    row.handle = opc_engine::ItemHandle{handle};
    row.decimals = 1;
    return row;
}

// Samples `values` one second apart, the first at `first_ms`.
inline opc_ui::items::History samples_every_second(std::vector<double> values, std::int64_t first_ms = chart_t0_ms) {
    std::vector<opc_ui::items::HistorySample> samples;
    for (std::size_t i = 0; i < values.size(); ++i)
        samples.push_back({first_ms + static_cast<std::int64_t>(i) * 1000, values[i]});
    return opc_ui::items::History(samples);
}

inline opc_ui::items::SnapshotItem chart_item(opc_ui::items::ItemRow row) {
    return {std::make_shared<const opc_ui::items::ItemRow>(std::move(row)), 0, false};
}

// The chart of `rows` as the items workspace draws it: 120 points a second apart.
struct ChartPage {
    tessel_ui::testing::Harness h{{.display = {1400, 900}}};
    std::vector<opc_ui::items::SnapshotItem> rows;
    opc_ui::views::chart::ChartState state;

    void add(opc_ui::items::ItemRow row) { rows.push_back(chart_item(std::move(row))); }
    std::function<void(tessel_ui::Ui&)> body() {
        return [this](tessel_ui::Ui& ui) {
            opc_ui::views::chart::show(ui, {"plc", 7}, rows, state, 120, 1000,
                                       {"last 120 s \u00b7 by ServerTimestamp", "Up to four series, each one value per second", "now"});
        };
    }
    void draw() { h.frame(body()); }
    void click(std::string_view id) { h.click(h.rect(id).centre(), body()); }
};

}  // namespace opc_ui_test
