// The device chart: which registers it offers, the first selection of a tab, the buffers it keeps
// between frames, its statistics and texts; then a harness frame of the Chart sub-tab on a unit the
// bench simulator serves.
#include <mb_ui/device/chart_model.hpp>
#include <mb_ui/device/chart_view.hpp>
#include <mb_ui/device/device_page.hpp>
#include <mb_ui/device/page_state.hpp>
#include "engine_wakes.hpp"

#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui_testing/plugin_probe.hpp>
#include <mb_ui/proto/tab_key.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace chart = mb_ui::device::chart;
using mb_core::RegisterKind;
using mb_core::ValueType;
using mb_engine::model::Reading;
using mb_engine::model::UnitModel;

// Checks the device chart at two levels. The first tests call the chart's functions on hand-built
// maps and units: reg() makes a register, chart_unit() a unit whose histories and readings run in
// step with the map, and a list of register indexes passes from chartable_registers through
// refresh_series into a ChartState. The last test runs the plug-in with its engine and reads the
// same kind of state after real frames. The indexes refer to map.registers, so readings, histories
// and selections have to keep its order.
mb_core::Register reg(std::string name, ValueType type, std::string unit, RegisterKind kind = RegisterKind::Holding) {
    mb_core::Register r;
    r.name = std::move(name);
    r.type = type;
    r.unit = std::move(unit);
    r.kind = kind;
    return r;
}

// A unit of `map` whose registers each hold `points` values and the reading `word`.
UnitModel chart_unit(const mb_core::Map& map, std::size_t points, std::uint16_t word = 1) {
    // Histories and readings are sized from the map because they are looked up by register index.
    // Each history counts up from 0, so 4 points give 0, 1, 2, 3. The charted flag is set whatever
    // the register's kind, so with points above zero a register that is left out was dropped for
    // its definition or its reading.
    UnitModel u;
    u.histories.resize(map.registers.size());
    u.readings.resize(map.registers.size());
    for (std::size_t i = 0; i < map.registers.size(); ++i) {
        u.histories[i].charted = true;
        for (std::size_t k = 0; k < points; ++k) u.histories[i].push(float(k));
        u.readings[i] = Reading{{word, 0, 0, 0}, 1};
    }
    return u;
}

TEST(ChartableRegisters, OnlyNumericWordRegistersWithHistoryOutsideGroupsAndValidReadings) {
    mb_core::Map map;
    // Each register stands for one rule, so an index missing from the result tells which rule
    // dropped it.
    map.registers = {reg("plain", ValueType::U16, ""),                             // 0: charted, even unread
                     reg("sentinel", ValueType::U16, ""),                          // 1: 0xFFFF is "no value"
                     reg("coil", ValueType::U16, "", RegisterKind::Coil),          // 2: never
                     reg("bits", ValueType::Bits, ""),                             // 3: never
                     reg("clock_hour", ValueType::U16, ""),                        // 4: in a write group
                     reg("nan_free", ValueType::F32, ""),                          // 5: NaN without sentinels
                     reg("nan_guarded", ValueType::F32, ""),                       // 6: NaN with a sentinel
                     reg("input", ValueType::Bcd16, "", RegisterKind::Input)};     // 7: charted
    map.registers[1].sentinel = {65535};
    map.registers[4].group = "clock";
    // The sentinel does not match the NaN words themselves; having one at all is what makes a NaN
    // reading count as no value. Register 5 has the same words and no sentinel, and stays
    // chartable.
    map.registers[6].sentinel = {-1};
    auto u = chart_unit(map, 1);
    // A register without a reading stays in the list: its history alone is enough.
    u.readings[0].reset();
    u.readings[1] = Reading{{0xFFFF}, 1};
    u.readings[5] = u.readings[6] = Reading{{0x7FC0, 0x0000}, 1};  // NaN
    // BCD keeps one decimal digit in each four bits, so 0x0042 reads as 42 and is a valid value.
    u.readings[7] = Reading{{0x0042}, 1};
    EXPECT_EQ(chart::chartable_registers(map, u), (std::vector<std::size_t>{0, 5, 7}));
    // The filter looks at the current reading on each call. With 1 in place of 0xFFFF, index 1
    // returns to its place in map order, not to the end.
    u.readings[1] = Reading{{0x0001}, 2};
    EXPECT_EQ(chart::chartable_registers(map, u), (std::vector<std::size_t>{0, 1, 5, 7})) << "back with the next reading";
    EXPECT_TRUE(chart::chartable_registers(map, chart_unit(map, 0)).empty()) << "no history yet, nothing to chart";
}

TEST(ChartSelection, TheDefaultTakesUpToThreeOfTheFirstUnitOnceAndTogglesAppend) {
    mb_core::Map map;
    map.registers = {reg("a", ValueType::I16, "°C"), reg("rh", ValueType::I16, "%"), reg("b", ValueType::I16, "°C"),
                     reg("c", ValueType::I16, "°C"), reg("d", ValueType::I16, "°C")};
    const std::vector<std::size_t> all{0, 1, 2, 3, 4};
    // Register 0 sets the unit to °C. Index 1 is skipped for its %, 2 and 3 fill the three places,
    // and 4 is left out although its unit matches.
    EXPECT_EQ(chart::default_selection(map, all), (std::vector<std::size_t>{0, 2, 3}));

    // A tab whose first frame comes before any value: empty, and later values select nothing.
    chart::ChartState state;
    const auto empty = chart_unit(map, 0);
    // The first refresh makes the default selection even when nothing is chartable. The optional
    // then holds an empty list, which differs from no selection yet, and that is why revision 2
    // does not choose again.
    chart::refresh_series(state, 1, empty, chart::chartable_registers(map, empty), map);
    ASSERT_TRUE(state.selection);
    EXPECT_TRUE(state.selection->empty());
    const auto full = chart_unit(map, 5);
    chart::refresh_series(state, 2, full, chart::chartable_registers(map, full), map);
    EXPECT_TRUE(state.selection->empty());
    EXPECT_EQ(chart::names_text(map, *state.selection), "No series");

    std::vector<std::size_t> picked{0, 2};
    // Register 1 is not in the list, so it goes to the end: {0, 2, 1}. Register 0 is, so the next
    // call removes it and leaves {2, 1}.
    chart::toggle(picked, 1);
    chart::toggle(picked, 0);
    EXPECT_EQ(picked, (std::vector<std::size_t>{2, 1}));
    // The % comes before °C although the °C register stands first in the picked list, so the units
    // are not named in pick order.
    EXPECT_EQ(chart::units_notice(map, picked),
              "Mixed units (%, °C) share one axis. Pick registers with one unit for a readable scale.");
    EXPECT_FALSE(chart::units_notice(map, std::vector<std::size_t>{0, 2}));
}

TEST(ChartSeries, BuffersAreCopiedOnlyWhenTheRevisionOrTheSelectionMoves) {
    mb_core::Map map;
    map.registers = {reg("a", ValueType::I16, "V"), reg("b", ValueType::I16, "V")};
    auto u = chart_unit(map, 4);
    chart::ChartState state;
    const auto chartable = chart::chartable_registers(map, u);
    // This first call also fills the selection. Both registers share the unit V, so both are taken
    // and two series are built.
    EXPECT_TRUE(chart::refresh_series(state, 7, u, chartable, map));
    ASSERT_EQ(state.series.size(), 2u);
    EXPECT_EQ(state.series[0], (std::vector<float>{0, 1, 2, 3})) << "oldest first";
    const auto generation = state.generation;

    // The new point goes into the history without a new revision, so a refresh that compared the
    // data itself would fail the next checks.
    u.histories[0].push(99);  // the engine moved on, but the revision says nothing changed
    EXPECT_FALSE(chart::refresh_series(state, 7, u, chartable, map));
    EXPECT_EQ(state.series[0].size(), 4u);
    EXPECT_EQ(state.generation, generation);

    EXPECT_TRUE(chart::refresh_series(state, 8, u, chartable, map));
    EXPECT_EQ(state.series[0].back(), 99.0f);
    // Register 0 is selected, so the toggle removes it and leaves register 1 alone.
    chart::toggle(*state.selection, 0);
    EXPECT_TRUE(chart::refresh_series(state, 8, u, chartable, map)) << "a new selection rebuilds at the same revision";
    ASSERT_EQ(state.series.size(), 1u);
    // Register 0's history now has 5 points and register 1's has 4, so a length of 4 shows that
    // series[0] was rebuilt from register 1.
    EXPECT_EQ(state.series[0].size(), 4u);
    EXPECT_EQ(*state.cache_selection, (std::vector<std::size_t>{1}));
}

TEST(ChartStatistics, NowMinAvgMaxSkipNaNAndEmptyIsNaN) {
    // The NaN is in the middle, so the last value, 4, is a real one. Minimum and maximum pass over
    // the NaN, while the sum behind the mean takes it in.
    const auto s = chart::stats_of(std::vector<float>{2, NAN, 6, 4});
    EXPECT_EQ(s.now, 4);
    EXPECT_EQ(s.min, 2);
    EXPECT_EQ(s.max, 6);
    EXPECT_TRUE(std::isnan(s.avg)) << "the mean is over every point";
    const auto e = chart::stats_of({});
    EXPECT_TRUE(std::isnan(e.now) && std::isnan(e.min) && std::isnan(e.avg) && std::isnan(e.max));
}

TEST(ChartDecimals, FromTheScaleAndTheFloatTypes) {
    struct Case {
        ValueType type;
        mb_core::Scale scale;
        std::uint16_t decimals;
    };
    // The expected counts fit -log10 of the factor, rounded and held between 0 and 4: 0.25 gives
    // 0.60 and so 1, 0.5 gives 0.30 and so 0, 1e-5 gives 5 and is cut to 4. Dividing by 100 counts
    // as 0.01. A factor of 0 has no logarithm and gives 0, and F32 at scale 1 still shows one
    // decimal.
    const Case cases[] = {
        {ValueType::I16, mb_core::Scale::mul(0.1), 1},   {ValueType::I16, mb_core::Scale::div(100), 2},
        {ValueType::I16, mb_core::Scale::mul(0.25), 1},  {ValueType::I16, mb_core::Scale::mul(0.5), 0},
        {ValueType::I16, mb_core::Scale::mul(0.05), 1},  {ValueType::I16, mb_core::Scale::mul(0.001), 3},
        {ValueType::I16, mb_core::Scale::mul(1e-5), 4},  {ValueType::I16, mb_core::Scale::mul(10), 0},
        {ValueType::F32, mb_core::Scale::mul(1), 1},     {ValueType::I16, mb_core::Scale::mul(1), 0},
        {ValueType::F64, mb_core::Scale::mul(0.01), 2},  {ValueType::I16, mb_core::Scale::mul(0), 0},
    };
    for (const auto& c : cases) {
        auto r = reg("x", c.type, "");
        r.scale = c.scale;
        EXPECT_EQ(chart::register_decimals(r), c.decimals) << c.scale.fmt();
    }
    mb_core::Map map;
    map.registers = {reg("a", ValueType::I16, ""), reg("b", ValueType::I16, "")};
    map.registers[0].scale = mb_core::Scale::mul(0.01);
    // The registers need 2 and 0 decimals, and the label takes the larger. With nothing selected
    // it falls back to 1.
    EXPECT_EQ(chart::label_decimals(map, std::vector<std::size_t>{0, 1}), 2);
    EXPECT_EQ(chart::label_decimals(map, {}), 1);
}

TEST(ChartTexts, SpanReferenceLineAndStatsCells) {
    // 30 points at 500 ms make 15 s.
    EXPECT_EQ(chart::span_text(30, 500), "last 15 s · one point per poll");
    EXPECT_EQ(chart::span_text(1000, 0), "last 1 s · one point per poll") << "0 ms counts as 1 ms";

    mb_core::Map map;
    map.registers = {reg("temp_room", ValueType::I16, "°C"), reg("setpoint", ValueType::I16, "°C"), reg("x", ValueType::I16, "")};
    map.registers[0].scale = mb_core::Scale::mul(0.1);
    map.registers[1].scale = mb_core::Scale::mul(0.1);
    auto u = chart_unit(map, 3);
    // The setpoint's word 40 at scale 0.1 gives the level 4.0 expected next.
    u.readings[1] = Reading{{40}, 1};
    EXPECT_EQ(chart::reference_level(map, u, std::vector<std::size_t>{0}), 4.0f);
    EXPECT_FALSE(chart::reference_level(map, u, std::vector<std::size_t>{0, 2})) << "a second series switches it off";
    EXPECT_FALSE(chart::reference_level(map, u, std::vector<std::size_t>{2}));

    // Five rows are plotted against two statistics entries. Row 1 has an entry with no values and
    // row 2 has none, which are two separate ways to reach the dash.
    const std::vector<std::size_t> plotted{0, 2, 2, 2, 2};
    const std::vector<chart::SeriesStats> stats{{12.36, 12.34, 12.35, 12.36}, {}};
    const chart::StatsCells cells{plotted, map, tessel_ui::theme::DARK, stats};
    // A fresh cell is made for each call, so a row past the list is seen to leave the text empty
    // instead of keeping an earlier one.
    const auto cell = [&](std::size_t row, std::size_t column) {
        tessel_ui::widgets::grid::GridCell c;
        chart::stats_cell(cells, row, column, c);
        return c;
    };
    // Scale 0.1 gives one decimal, so 12.36 is shown as 12.4 and the minimum 12.34 as 12.3.
    EXPECT_EQ(cell(0, 1).text, "12.4");
    EXPECT_EQ(cell(0, 1).text_colour, tessel_ui::theme::DARK.code_number);
    EXPECT_EQ(cell(0, 2).text, "12.3");
    EXPECT_EQ(cell(0, 5).text, "°C");
    EXPECT_EQ(cell(1, 3).text, "—") << "no samples";
    EXPECT_EQ(cell(2, 1).text, "—") << "no statistics entry";
    EXPECT_EQ(cell(1, 5).text, "");
    EXPECT_EQ(cell(4, 0).leading->colour, cell(0, 0).leading->colour) << "the fifth swatch is blue again";
    EXPECT_EQ(cell(9, 0).text, "") << "past the plotted list";
}

TEST(DeviceChartEndToEnd, TheChartSubTabPlotsWhatTheBenchSimulatorServes) {
    hvx_test::TempDir dir;
    const auto folders = mb_ui_test::folders_in(dir);
    {
        // The store is changed and saved before the plug-in is built on the same folders, as the
        // plug-in reads its connections from there. Port 0 lets the system pick a free port, so
        // test runs side by side do not collide.
        auto seeded = mb_ui::store::ConnectionStore::load(folders.data, folders.maps, folders.recordings);
        std::get<mb_engine::SimulatorTransport>(seeded.connections[0].transport.value).tcp_bind = "127.0.0.1:0";
        ASSERT_TRUE(seeded.save());
    }
    mb_ui::plugin::ModbusPlugin plugin(folders);
    ASSERT_TRUE(mb_ui_test::PluginProbe::engine(plugin).running());
    mb_ui_test::Wakes wakes;
    mb_ui_test::PluginProbe::host(plugin).set_window_repaint(wakes.handle());
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    auto tab = mb_ui::proto::tab_key(mb_ui::proto::Device{10}, "simulator");
    const auto frame = [&] {
        plugin.tick(f.ctx, harness.ctx());
        harness.frame([&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, tab, ui); });
    };
    // The chart's default selection is made on its first frame, so it opens once values are in.
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return mb_ui_test::PluginProbe::engine(plugin).read_state([](const mb_engine::shared::EngineState& s) {
            // Each step is tested before the next is indexed, because the connection, its units
            // and their histories may not be there in the first frames.
            const auto* c = s.connection("simulator");
            return c && !c->units.empty() && !c->units[0].histories.empty() && c->units[0].histories[0].values.size() >= 3;
        });
    })) << "the simulator publishes values";
    tab.hint = "chart";
    frame();
    // The reference is taken once and read again after later frames, which update this kept state
    // in place.
    auto& view = std::get<mb_ui::plugin::DeviceViewState>(plugin.view_memory().kept({"simulator", mb_ui::proto::Device{10}}));
    ASSERT_EQ(view.page, mb_ui::device::Page::Chart) << "the hint opens the Chart sub-tab";
    // Values in the engine's state are not enough: further frames have to carry them into the
    // page's list, selection and series. The dereferences below rely on this wait.
    ASSERT_TRUE(wakes.until([&] {
        frame();
        const auto& c = view.device->chart;
        return !view.device->chartable.empty() && c.selection && !c.selection->empty() && !c.series.empty() &&
               c.series[0].size() >= 3;
    })) << "the simulator's values reach the chart";
    const auto& page = *view.device;
    const auto& map = *page.chart_map;
    const auto& sel = *page.chart.selection;
    EXPECT_EQ(map.registers[sel[0]].name, "temp_room") << "the first chartable register leads the default";
    for (const std::size_t i : sel) EXPECT_EQ(map.registers[i].unit, map.registers[sel[0]].unit);
    // The engine is stopped by hand while the wakes, harness and context still exist. They are
    // declared after the plug-in and so are destroyed before it.
    plugin.shutdown();
    EXPECT_FALSE(mb_ui_test::PluginProbe::engine(plugin).running());
}

}  // namespace
