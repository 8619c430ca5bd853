// One headless frame of the fusion page's tags grid over 10,000 project tags (and over 100, for
// comparison): every visible row's nine cells, the value texts, quality glyphs, ages and the actions
// buttons. Only the rows in view are drawn, so both should cost about the same.
#include "fusion/grid_rows.hpp"
#include "fusion/project_file_preview.hpp"
#include "project/project_file.hpp"

#include <tessel_ui_testing/harness.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace halvex;
using namespace halvex::fusion::tags;

std::vector<TagValueRow> project_tags(std::size_t n) {
    std::vector<TagValueRow> rows(n);
    for (std::size_t i = 0; i < n; ++i) {
        TagValueRow& r = rows[i];
        Reading reading;
        reading.value = double(i) * 1.25;
        reading.read_at = 1'700'000'000'000 - std::int64_t(i % 90) * 1000;
        reading.quality = halvex::Quality(i % 3);
        reading.stale = i % 17 == 0;
        if (i % 11 == 0)
            r.reading = tag_state::Offline{"Boiler house is not connected"};
        else
            r.reading = reading;
        r.id = "tag-" + std::to_string(i);
        r.label = "site.line" + std::to_string(i % 12) + ".pump" + std::to_string(i) + ".speed";
        r.eu = "rpm";
        r.connection = i % 2 ? "Boiler house" : "Press line 2";
        r.address = "40" + std::to_string(100 + i % 900);
        r.protocol = i % 2 ? "Modbus" : "OPC UA";
        r.colour = 0xff3f8f46;
        r.has_source = true;
    }
    return rows;
}

void BM_FusionTagGridFrame(benchmark::State& state) {
    tessel_ui::testing::Harness h;
    const std::vector<TagValueRow> rows = project_tags(std::size_t(state.range(0)));
    const std::vector<tessel_ui::widgets::GridColumn> columns = tag_columns();
    std::vector<AppAction> chosen;
    h.move_mouse({400, 300});
    const auto frame = [&](tessel_ui::Ui& ui) {
        RowsInput in;
        in.grid_id = tessel_ui::Id::global("bench-fusion-tags");
        in.scroll_id = in.grid_id.with("scroll");
        in.columns = columns;
        in.selected = 3;
        benchmark::DoNotOptimize(tag_rows(ui, in, rows, 1'700'000'000'000, chosen));
    };
    h.frame(frame);
    for (auto _ : state) h.frame(frame);
}
BENCHMARK(BM_FusionTagGridFrame)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One headless frame of the tags page's File segment: the project file's text of 10,000 tags (and of
// 100) in the coloured preview, written once as the page would hand it over. The preview lays out
// only the lines in view, so both should cost about the same.
void BM_ProjectFilePreviewFrame(benchmark::State& state) {
    project::Project p;
    p.name = "Plant floor";
    p.sites = {{"bench", "Bench"}};
    for (std::size_t i = 0; i < std::size_t(state.range(0)); ++i)
        p.tags.push_back({"tag-" + std::to_string(i), "site.line" + std::to_string(i % 12) + ".pump" + std::to_string(i),
                          i % 2 ? "plc" : "ua-srv", "rpm", project::ModbusAddress{1, std::uint16_t(i)}});
    const std::string text = project::yaml::write(p);
    tessel_ui::testing::Harness h;
    h.move_mouse({400, 300});
    const auto frame = [&](tessel_ui::Ui& ui) { fusion::project_file_preview(ui, text); };
    h.frame(frame);
    for (auto _ : state) h.frame(frame);
    state.counters["lines"] = double(std::count(text.begin(), text.end(), '\n'));
}
BENCHMARK(BM_ProjectFilePreviewFrame)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
