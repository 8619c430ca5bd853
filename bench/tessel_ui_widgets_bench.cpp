// Per-frame CPU time of the data widgets through the headless harness: a chart of four series of a
// million samples each, and a timeline of 100,000 marks.
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/chart.hpp>
#include <tessel_ui/widgets/timeline.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace tessel_ui;

void chart_4x1m(benchmark::State& state) {
    testing::Harness h;
    std::vector<std::vector<float>> data(4, std::vector<float>(1'000'000));
    for (std::size_t s = 0; s < 4; ++s)
        for (std::size_t i = 0; i < data[s].size(); ++i) data[s][i] = float(std::sin(double(i) * 0.0007 * double(s + 1)) * 100);
    const Colour colours[4] = {theme::DARK.series_1, theme::DARK.series_2, theme::DARK.series_3, theme::DARK.series_4};
    std::vector<widgets::chart::Series> series;
    for (std::size_t s = 0; s < 4; ++s)
        series.push_back({.reference = 20.0f, .name = "series", .values = data[s], .unit = "bar", .colour = colours[s]});
    h.move_mouse({640, 120});  // hovered: cross-hair and tooltip too
    for (auto _ : state)
        h.frame([&](Ui& ui) {
            // The samples stand still: revision 1 throughout, decimated once.
            widgets::chart::show(ui, {.decimals = std::nullopt, .id = ui.make_id("chart"), .series = series,
                                      .interval = 0.001f, .height = 230, .fill = true, .legend = true}, 1);
        });
}
BENCHMARK(chart_4x1m)->Unit(benchmark::kMillisecond);

void timeline_100k(benchmark::State& state) {
    namespace tl = widgets::timeline;
    testing::Harness h;
    std::vector<tl::Lane> lanes(6);
    std::vector<tl::Event> events;
    for (std::uint64_t i = 0; i < 100'000; ++i) {
        const bool span = i % 5 == 0;
        events.push_back({.mark = span ? tl::Mark::until(i * 1000 + 700) : tl::Mark::instant(tl::MarkKind(i % 5), 8),
                          .at = i * 1000, .tooltip = "event", .id = i, .lane = std::size_t(i % 6),
                          .style = tl::MarkStyle(i % 10)});
    }
    h.move_mouse({640, 40});
    for (auto _ : state)
        h.frame([&](Ui& ui) {
            tl::show(ui, {.selected = 5000, .style = {}, .window = {.start = 0, .end = 100'000'000, .live = false, .extra = 0},
                          .tooltip = chrome::TooltipPlacement::below(), .lanes = lanes, .events = events,
                          .ticks = std::nullopt, .interactive = true},
                     ui.make_id("timeline"), 1);  // the marks stand still: thinned once
        });
}
BENCHMARK(timeline_100k)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The harness's own cost of a frame, to subtract from the figures above.
void empty_frame(benchmark::State& state) {
    tessel_ui::testing::Harness h;
    for (auto _ : state) h.frame([](tessel_ui::Ui&) {});
}
BENCHMARK(empty_frame)->Unit(benchmark::kMillisecond);

}  // namespace
