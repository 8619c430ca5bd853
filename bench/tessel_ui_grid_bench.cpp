// One headless frame of a rich grid over 100,000 rows (and over 100 rows, for comparison): the
// visible range comes from the scroll offset, so both should cost about the same.
#include <tessel_ui/widgets/rich_grid.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

using namespace tessel_ui;
using namespace tessel_ui::widgets;

void BM_RichGridFrame(benchmark::State& state) {
    testing::Harness h;
    const std::size_t rows = std::size_t(state.range(0));
    const std::vector<GridColumn> cols = {{"Time", std::nullopt, 180, false, false},
                                          {"Source", std::nullopt, 170, false, false},
                                          {"Topic", std::nullopt, 190, false, true},
                                          {"Size", "bytes", 160, true, false},
                                          {"Payload", std::nullopt, 200, false, true}};
    const Id id = Id::global("bench-grid");
    std::optional<std::size_t> scroll_to = rows / 2;
    h.move_mouse({400, 300});
    const auto frame = [&](Ui& ui) {
        char buf[32];
        rich_grid::show(ui, id, id.with("scroll"), cols, rows, rows / 2 + 3, scroll_to, nullptr,
                        [&](Ui&, const rich_grid::CellContext& cell) {
                            // The same texts at any depth, so the figures compare the grid, not the text.
                            std::snprintf(buf, sizeof buf, "%zu.%zu", cell.row % 100, cell.column);
                            rich_grid::cell_text(cell, ui.fonts(), buf, FontId::monospace(12), ui.colours().text);
                        });
    };
    h.frame(frame);
    scroll_to.reset();
    for (auto _ : state) h.frame(frame);
}
BENCHMARK(BM_RichGridFrame)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
