// An items chart whose samples move on (new samples at the back, the oldest dropped as the live
// history keeps its length, the newest time moving the window) moves its points, statistics and
// plot on instead of working them out afresh. After every step of a table of sample sequences the
// figures equal, bit for bit, those of a chart that never saw the earlier steps, and the page
// paints the same lines and the same statistics table: whether each change comes as a new list of
// samples or, as the live rows hand them over, as the last run moved on in its store.
#include "chart_fixture.hpp"

#include <opc_ui/views/chart/series_figures.hpp>

#include <tessel_ui/theme.hpp>

#include <gtest/gtest.h>

#include <imgui.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using opc_ui::items::HistorySample;
namespace chart = opc_ui::views::chart;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// One change to the samples of series `series`, or to the window.
struct Step {
    enum Kind { Append, AppendAtLastTime, AppendOlder, Drop, Clear, Points } kind;
    std::size_t series = 0;
    std::size_t count = 1;          // samples appended or dropped; the window's points for Points
    std::int64_t spacing_ms = 10;   // between appended samples
    double value = 0;               // of the first appended sample; each next one a little more
};

struct Case {
    const char* name;
    std::size_t points;
    std::int64_t period_ms;
    std::vector<Step> steps;
};

using S = Step;

std::vector<Case> cases() {
    return {
        {"appends_inside_the_window", 3000, 10,
         {{S::Append, 0, 500}, {S::Append, 0, 1}, {S::Append, 0, 40}, {S::Append, 1, 300, 10, 7}, {S::Append, 1, 1}}},
        {"appends_moving_the_window", 1200, 10,
         {{S::Append, 0, 2000}, {S::Append, 1, 2000, 10, -3}, {S::Append, 0, 1}, {S::Append, 0, 3}, {S::Append, 1, 1},
          {S::Append, 0, 250}}},
        {"the_oldest_dropped_at_a_length", 1500, 10,
         {{S::Append, 0, 1800}, {S::Append, 1, 1800, 10, 4}, {S::Drop, 0, 1}, {S::Append, 0, 1}, {S::Drop, 1, 5},
          {S::Append, 1, 5}, {S::Drop, 0, 900}, {S::Append, 0, 2}}},
        {"a_cleared_series", 2000, 10,
         {{S::Append, 0, 2500}, {S::Append, 1, 2500}, {S::Clear, 0}, {S::Append, 1, 3}, {S::Append, 0, 10}, {S::Append, 0, 1}}},
        {"a_gap_longer_than_the_window", 1000, 10,
         {{S::Append, 0, 1500}, {S::Append, 0, 1, 40'000, 9}, {S::Append, 0, 20}, {S::Append, 0, 1, 3'000, 1}}},
        {"samples_off_the_period", 800, 10,
         {{S::Append, 0, 1000, 7}, {S::Append, 0, 1, 3}, {S::Append, 0, 1, 10}, {S::Append, 0, 5, 13}}},
        {"not_a_number_and_infinities", 1000, 10,
         {{S::Append, 0, 1200}, {S::Append, 0, 1, 10, nan}, {S::Append, 0, 1, 10, inf}, {S::Append, 0, 300},
          {S::Append, 0, 1, 10, -inf}, {S::Drop, 0, 1000}, {S::Append, 0, 1}}},
        {"one_sample", 600, 10, {{S::Append, 0, 1}, {S::Append, 0, 1}, {S::Drop, 0, 1}, {S::Append, 1, 1, 10, 2}}},
        {"equal_times", 900, 10,
         {{S::Append, 0, 1000}, {S::AppendAtLastTime, 0, 1, 0, 50}, {S::AppendAtLastTime, 0, 1, 0, -50}, {S::Append, 0, 2},
          {S::Append, 0, 3, 0}}},
        {"out_of_order", 900, 10,
         {{S::Append, 0, 1000}, {S::AppendOlder, 0, 1, 0, 60}, {S::Append, 0, 5}, {S::Append, 0, 1}}},
        {"the_window_resized", 1500, 10,
         {{S::Append, 0, 2000}, {S::Points, 0, 900}, {S::Append, 0, 4}, {S::Points, 0, 2500}, {S::Append, 0, 1}}},
    };
}

// How each change reaches the chart: as a new list of samples, or as the last run moved on.
enum class Handed { NewList, MovedOn };

std::string text(Handed handed) { return handed == Handed::NewList ? "as_a_new_list" : "moved_on"; }

// The rows of two series as the live state hands them over: each change a new row with its
// samples, and the window the chart is asked for.
struct Walk {
    std::vector<std::vector<HistorySample>> samples{2};
    std::vector<opc_ui::items::SnapshotItem> rows;
    std::size_t points;
    std::int64_t period_ms;
    Handed handed;
    std::size_t made = 0;

    Walk(const Case& c, Handed handed_) : points(c.points), period_ms(c.period_ms), handed(handed_) {
        for (std::uint32_t s = 0; s < 2; ++s) {
            auto row = opc_ui_test::chart_row(s + 1, "Series " + std::to_string(s));
            rows.push_back(opc_ui_test::chart_item(std::move(row)));
        }
    }
    double next_value(const Step& step, std::size_t i) {
        ++made;
        return i == 0 ? step.value : step.value + std::sin(double(made) * 0.07) * 3 + double(made % 5);
    }
    void apply(const Step& step) {
        if (step.kind == Step::Points) {
            points = step.count;
            return;
        }
        std::vector<HistorySample>& v = samples[step.series];
        const std::int64_t last = v.empty() ? opc_ui_test::chart_t0_ms : v.back().time_ms;
        std::size_t dropped = 0;
        std::vector<HistorySample> added;
        switch (step.kind) {
            case Step::Append:
                for (std::size_t i = 0; i < step.count; ++i)
                    added.push_back({last + step.spacing_ms * std::int64_t(i + 1), next_value(step, i)});
                break;
            case Step::AppendAtLastTime: added.push_back({last, step.value}); break;
            case Step::AppendOlder: added.push_back({last - 25, step.value}); break;
            case Step::Drop: dropped = std::min(step.count, v.size()); break;
            case Step::Clear: dropped = v.size(); break;
            case Step::Points: break;
        }
        v.erase(v.begin(), v.begin() + std::ptrdiff_t(dropped));
        v.insert(v.end(), added.begin(), added.end());
        auto row = *rows[step.series].row;
        row.history = handed == Handed::NewList ? opc_ui::items::History(v) : row.history.advanced(dropped, added);
        rows[step.series].row = std::make_shared<const opc_ui::items::ItemRow>(std::move(row));
    }
    std::vector<const opc_ui::items::ItemRow*> series() const {
        std::vector<const opc_ui::items::ItemRow*> out;
        for (const auto& item : rows) out.push_back(item.row.get());
        return out;
    }
};

std::vector<std::uint32_t> bits(const chart::PointBuffer& points) {
    std::vector<std::uint32_t> out;
    for (float p : points) out.push_back(std::bit_cast<std::uint32_t>(p));
    return out;
}

std::vector<std::uint64_t> bits(const chart::WindowStats& stats) {
    return {std::bit_cast<std::uint64_t>(stats.min), std::bit_cast<std::uint64_t>(stats.avg),
            std::bit_cast<std::uint64_t>(stats.max)};
}

TEST(ChartSlide, MovedOnFiguresEqualFreshOnes) {
    for (const Handed handed : {Handed::NewList, Handed::MovedOn}) {
        for (const Case& c : cases()) {
            const std::string name = std::string(c.name) + " " + text(handed);
            Walk walk(c, handed);
            chart::FiguresCache kept;
            for (std::size_t s = 0; s < c.steps.size(); ++s) {
                walk.apply(c.steps[s]);
                const auto series = walk.series();
                const auto newest = chart::newest_time(series);
                if (!newest) continue;
                const chart::Window window{*newest, walk.points, walk.period_ms};
                chart::refresh_figures(kept, series, window);
                chart::FiguresCache fresh;
                chart::refresh_figures(fresh, series, window);
                ASSERT_EQ(kept.series.size(), fresh.series.size());
                for (std::size_t i = 0; i < series.size(); ++i) {
                    EXPECT_EQ(bits(kept.series[i].points), bits(fresh.series[i].points)) << name << " step " << s << " series " << i;
                    EXPECT_EQ(bits(kept.series[i].stats), bits(fresh.series[i].stats)) << name << " step " << s << " series " << i;
                }
            }
        }
    }
}

// The chart page over the walk's rows with the walk's window.
struct Page {
    tessel_ui::testing::Harness h{{.display = {1400, 900}}};
    chart::ChartState state;

    void draw(const Walk& walk) {
        h.frame([&](tessel_ui::Ui& ui) {
            chart::show(ui, {"plc", 7}, walk.rows, state, walk.points, walk.period_ms, {"caption", "note", "now"});
        });
    }
};

// Every vertex of the page's last frame painted in `colour`.
std::vector<std::pair<float, float>> line(const Page& page, tessel_ui::Colour colour) {
    std::vector<std::pair<float, float>> out;
    const ImDrawData* data = page.h.draw_data();
    if (!data) return out;
    for (int i = 0; i < data->CmdListsCount; ++i)
        for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
            if (v.col == colour.to_imgui()) out.emplace_back(v.pos.x, v.pos.y);
    return out;
}

TEST(ChartSlide, AMovedOnPageDrawsWhatAFreshPageDraws) {
    for (const Handed handed : {Handed::NewList, Handed::MovedOn}) {
        for (const Case& c : cases()) {
            const std::string name = std::string(c.name) + " " + text(handed);
            Walk walk(c, handed);
            Page moved_on;
            for (std::size_t s = 0; s < c.steps.size(); ++s) {
                walk.apply(c.steps[s]);
                moved_on.draw(walk);
                Page fresh;
                fresh.draw(walk);
                fresh.draw(walk);
                for (const tessel_ui::Colour colour : {tessel_ui::theme::DARK.series_1, tessel_ui::theme::DARK.series_2})
                    EXPECT_EQ(line(moved_on, colour), line(fresh, colour)) << name << " step " << s;
                EXPECT_EQ(moved_on.h.text_lines_in(moved_on.h.rect("chart-stats")), fresh.h.text_lines_in(fresh.h.rect("chart-stats"))) << name << " step " << s;
            }
        }
    }
}

}  // namespace
