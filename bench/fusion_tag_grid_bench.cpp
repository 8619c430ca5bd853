// One headless frame of the fusion page's tags grid over 10,000 project tags (and over 100, for
// comparison): every visible row's nine cells, the value texts, quality glyphs, ages and the actions
// buttons. Only the rows in view are drawn, so both should cost about the same. Then the whole tags
// page, alone and in the shell's frame, over 10,000 tags and 5,000 pairs whose values keep changing,
// and the frame after an edit or a delete of one of them.
#include "frame/app.hpp"
#include "tests/app_probe.hpp"
#include "fusion/grid_rows.hpp"
#include "fusion/project_file_preview.hpp"
#include "fusion/tags_page_view.hpp"
#include "project/project_file.hpp"

#include <halvex_testing/mock_protocol.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <functional>
#include <memory>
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
// The whole tags page at the scale of a large plant: 10,000 tags (5,000 Modbus registers and their
// 5,000 copies on an MQTT broker) and 5,000 pairs between them, every value changing every 100 ms
// and the shell's clock moving 16 ms a frame. Every 50th copy is wrong, every 70th never arrives.
namespace fusion_page {

using halvex::project::ProjectTag;

constexpr std::size_t pair_count = 5'000;

std::size_t index_of(const ProjectTag& tag) {
    if (const auto* m = std::get_if<halvex::project::ModbusAddress>(&tag.address)) return m->reg;
    const auto& topic = std::get<halvex::project::MqttAddress>(tag.address).topic;
    std::size_t i = 0;
    std::from_chars(topic.data() + 3, topic.data() + topic.size(), i);  // "gw/{}"
    return i;
}

// A plug-in that answers every read from its index and the clock, as fast as a plug-in reading
// its engine's shared state.
class BenchPlugin final : public ::testing::NiceMock<halvex_test::MockProtocol> {
public:
    BenchPlugin(ProtocolKind kind, std::vector<ConnectionSummary> listed, const std::uint64_t& clock)
        : NiceMock(kind, std::move(listed)), kind_(kind), clock_(clock) {}
    hvx_core::Result<Reading> read_tag(const ProjectTag& tag) override {
        const std::size_t i = index_of(tag);
        const bool copy = kind_ == ProtocolKind::Mqtt;
        if (copy && i % 70 == 0) return hvx_core::fail(std::string());
        Reading r;
        r.value = double((i + clock_ / 100) % 1000) * 0.5 + (copy && i % 50 == 0 ? 3.0 : 0.0);
        r.read_at = std::int64_t(clock_);
        if (!copy) r.decodings = {{"ABCD", std::get<double>(r.value)}, {"CDAB", double(i)}};
        return r;
    }
    std::string address_text(const ProjectTag& tag) override {
        if (kind_ == ProtocolKind::Mqtt) return std::get<halvex::project::MqttAddress>(tag.address).topic;
        return fmt::format("unit 1 · HR {}", index_of(tag));
    }

private:
    ProtocolKind kind_;
    const std::uint64_t& clock_;
};

struct Plant {
    std::uint64_t clock = 1'700'000'000'000;
    std::unique_ptr<frame::App> app;

    Plant() {
        std::vector<PluginEntry> entries;
        using halvex_test::connected_summary;
        entries.push_back(PluginEntry{
            std::make_unique<BenchPlugin>(ProtocolKind::Modbus,
                                          std::vector{connected_summary("plc", "Press line PLC", ProtocolKind::Modbus)}, clock),
            false});
        entries.push_back(PluginEntry{
            std::make_unique<BenchPlugin>(ProtocolKind::Mqtt,
                                          std::vector{connected_summary("broker", "Plant broker", ProtocolKind::Mqtt)}, clock),
            false});
        project::Project project;
        project.name = "Plant";
        project.default_file_name = "plant.hvx.yaml";
        for (std::size_t i = 0; i < pair_count; ++i) {
            ProjectTag source{"plc." + std::to_string(i), "line.pump" + std::to_string(i) + ".speed", "plc", "rpm",
                              halvex::project::ModbusAddress{1, std::uint16_t(i)}};
            ProjectTag copy{"gw." + std::to_string(i), "gw.pump" + std::to_string(i) + ".speed", "broker", "rpm",
                            halvex::project::MqttAddress{"gw/" + std::to_string(i), {}, {}}};
            project.pairs.push_back({"pair." + std::to_string(i), "pump " + std::to_string(i), source.id, copy.id, "edge gateway",
                                     0.01});
            project.tags.push_back(std::move(source));
            project.tags.push_back(std::move(copy));
        }
        app = std::make_unique<frame::App>(Registry::from_entries(std::move(entries)), std::move(project), Settings{},
                                           std::nullopt);
        app->set_clocks({.wall_ms = [this] { return clock; }});
        app->open_tab(TabKey::make("tags"), true);
    }
};

// Whole frames of the shell with the tags page open on a segment (0 Tags, 1 Gateway check), the
// clock moving `step` ms a frame: 16 is a 60 Hz window, 100 one drawn for each change of the values.
void BM_TagsPageShellFrame(benchmark::State& state) {
    tessel_ui::testing::Harness h(tessel_ui::testing::HarnessOptions{.display = {1600, 1000}});
    Plant plant;
    plant.app->queue(frame::act::OpenTags{std::nullopt, state.range(0) == 0 ? frame::act::TagsView::Tags
                                                                            : frame::act::TagsView::Pairs});
    plant.app->drain_actions();
    const auto step = std::uint64_t(state.range(1));
    h.move_mouse({600, 400});
    for (int i = 0; i < 3; ++i) h.frame_raw([&](tessel_ui::Context& ctx) { plant.app->update(ctx); });
    // The mean hides a frame that runs a whole gateway round: the slowest frame is counted apart,
    // and so are the frames over the 4 ms a frame may take.
    std::chrono::steady_clock::duration slowest{};
    std::size_t over = 0;
    for (auto _ : state) {
        plant.clock += step;
        const auto start = std::chrono::steady_clock::now();
        h.frame_raw([&](tessel_ui::Context& ctx) { plant.app->update(ctx); });
        const auto took = std::chrono::steady_clock::now() - start;
        slowest = std::max(slowest, took);
        if (took > std::chrono::milliseconds(4)) ++over;
    }
    state.counters["max_ms"] = std::chrono::duration<double, std::milli>(slowest).count();
    state.counters["over_4ms"] = double(over);
}
BENCHMARK(BM_TagsPageShellFrame)
    ->ArgNames({"segment", "step_ms"})
    ->Args({0, 16})
    ->Args({1, 16})
    ->Args({1, 100})
    ->Unit(benchmark::kMillisecond);

// The page alone: the shell's pump (its gateway round included) runs outside the timing.
void BM_TagsPageFrame(benchmark::State& state) {
    tessel_ui::testing::Harness h(tessel_ui::testing::HarnessOptions{.display = {1600, 1000}});
    Plant plant;
    plant.app->queue(frame::act::OpenTags{std::nullopt, state.range(0) == 0 ? frame::act::TagsView::Tags
                                                                            : frame::act::TagsView::Pairs});
    plant.app->drain_actions();
    const auto step = std::uint64_t(state.range(1));
    h.move_mouse({600, 400});
    std::vector<AppAction> queued;
    const auto page = [&](tessel_ui::Ui& ui) {
        halvex::fusion::tags::page(halvex_test::AppProbe::fusion(*plant.app), *plant.app, queued, ui);
        queued.clear();
    };
    for (int i = 0; i < 3; ++i) {
        plant.app->pump_plugins(h.ctx());
        h.frame(page);
    }
    for (auto _ : state) {
        state.PauseTiming();
        plant.clock += step;
        plant.app->pump_plugins(h.ctx());
        state.ResumeTiming();
        h.frame(page);
    }
}
BENCHMARK(BM_TagsPageFrame)
    ->ArgNames({"segment", "step_ms"})
    ->Args({0, 16})
    ->Args({1, 16})
    ->Args({1, 100})
    ->Unit(benchmark::kMillisecond);

// Each iteration applies the action `next(k)` (k = 0, 1, …) where the frame of the dialog that
// queued it ends (drain_actions) and draws the next whole frame, pump and gateway round included, all
// of it timed, the tags page open on the Tags segment or, with `pairs`, on the Gateway check.
void frames_after_actions(benchmark::State& state, bool pairs, const std::function<AppAction(std::size_t)>& next) {
    tessel_ui::testing::Harness h(tessel_ui::testing::HarnessOptions{.display = {1600, 1000}});
    Plant plant;
    plant.app->queue(frame::act::OpenTags{std::nullopt, pairs ? frame::act::TagsView::Pairs : frame::act::TagsView::Tags});
    plant.app->drain_actions();
    h.move_mouse({600, 400});
    for (int i = 0; i < 3; ++i) h.frame_raw([&](tessel_ui::Context& ctx) { plant.app->update(ctx); });
    std::chrono::steady_clock::duration slowest{};
    std::size_t actions = 0;
    for (auto _ : state) {
        plant.app->queue(next(actions++));
        plant.clock += 16;
        const auto start = std::chrono::steady_clock::now();
        plant.app->drain_actions();
        h.frame_raw([&](tessel_ui::Context& ctx) { plant.app->update(ctx); });
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
    }
    state.counters["max_ms"] = std::chrono::duration<double, std::milli>(slowest).count();
}

// The frame after an edit made through the page's own dialogs, at the plant's scale: each iteration
// commits one change the way the tag or the pair editor's Save does (CommitTag, CommitPair).
// Segment 0 (Tags) renames the tag "plc.2500", segment 1 (Gateway check) sets the tolerance of
// "pair.2500", each between two values so that every commit changes the project; a commit opens the
// segment it belongs to.
void BM_TagsPageFrameAfterEdit(benchmark::State& state) {
    const bool pair_edit = state.range(0) == 1;
    frames_after_actions(state, pair_edit, [&](std::size_t k) -> AppAction {
        const bool second = k % 2 == 0;
        if (pair_edit)
            return frame::act::CommitPair{"pair.2500", {"pair.2500", "pump 2500", "plc.2500", "gw.2500", "edge gateway",
                                                        second ? 0.02 : 0.01}};
        return frame::act::CommitTag{"plc.2500", {"plc.2500", second ? "line.pump2500.spare" : "line.pump2500.speed", "plc",
                                                  "rpm", halvex::project::ModbusAddress{1, 2500}}};
    });
}
BENCHMARK(BM_TagsPageFrameAfterEdit)->ArgNames({"segment"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The frame after a delete confirmed through the page's own prompt, at the plant's scale: each
// iteration applies the prompt's action (DeleteTag, DeletePair). Segment 0 (Tags) deletes the tag
// "plc.{2500 + k}" and with it the pair that uses it, segment 1 (Gateway check) the pair
// "pair.{2500 + k}": a hundred deletes one after another from the middle of the lists.
void BM_TagsPageFrameAfterDelete(benchmark::State& state) {
    const bool pair_delete = state.range(0) == 1;
    frames_after_actions(state, pair_delete, [&](std::size_t k) -> AppAction {
        const std::string n = std::to_string(2500 + k);
        if (pair_delete) return frame::act::DeletePair{"pair." + n};
        return frame::act::DeleteTag{"plc." + n};
    });
}
BENCHMARK(BM_TagsPageFrameAfterDelete)->ArgNames({"segment"})->Arg(0)->Arg(1)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace fusion_page

}  // namespace
