// An opened recording's view: the time grid, the rows with their hints, node ids, values and
// decimals, and the worker that sends the view or the load's error.
#include <opc_ui/recordings/recording_view.hpp>

#include <opc_engine/recording/manifest.hpp>
#include <opc_engine/recording/values_file.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using opc_ui::recordings::build_view;
using opc_ui::recordings::LoadResult;
using opc_ui::recordings::RecordingView;
using opc_ui::recordings::TimeGrid;
using opc_ui::views::ValueText;
namespace library = opc_engine::recording::library;
using library::RecordedSeries;
using opc_ui::recordings::load_thread;
using opc_ui::recordings::row_node_id;
using opc_ui::recordings::time_grid;
using opc_ui::views::ValueTextKind;

// A series counts as numeric here exactly when it is given points. A test that wants a numeric
// series without points sets the flag itself afterwards.
RecordedSeries series(std::string node, std::string name, std::vector<library::ChartPoint> points = {}) {
    RecordedSeries s;
    s.node = std::move(node);
    s.name = std::move(name);
    s.points = std::move(points);
    s.numeric = !s.points.empty();
    return s;
}

TEST(RecordingView, TimeGridCoversThePointsInAtMost600Buckets) {
    // A grid is the step in ms and the number of buckets, which is the whole steps in the span
    // plus one, and at least 2. The step grows by whole seconds until 600 buckets are enough:
    // 599,000 ms fits at 1 s with 600, while 600,000 ms would need 601 and goes to 2 s with 301.
    // For an hour 6 s would still need 601, so it takes 7 s: 514 whole steps plus one is 515.
    struct Case {
        std::int64_t span_ms;
        bool points;
        TimeGrid grid;
    } cases[] = {{10'000, true, {1000, 11}}, {3'600'000, true, {7000, 515}}, {0, false, {1000, 2}},
                 {1, true, {1000, 2}}, {599'000, true, {1000, 600}}, {600'000, true, {2000, 301}}};
    for (const auto& c : cases) {
        std::vector<RecordedSeries> list;
        // The earliest point is in one series and the latest in the other, so the span has to be
        // taken over all series. The second one is also out of time order. In the 1 ms case the
        // point at 5,500 is the latest, so the span there is really 500 ms.
        if (c.points) list = {series("a", "a", {{5000, 1}}), series("b", "b", {{5000 + c.span_ms, 2}, {5500, 3}})};
        EXPECT_EQ(time_grid(list), c.grid) << c.span_ms;
    }
}

TEST(RecordingView, HintsTellApartItemsThatShareAName) {
    library::LoadedRecording loaded;
    // The two Speed items differ only in the middle part of their node ids, and that part becomes
    // the hint. Their points also decide the decimals: 1, 2, 3 are whole and need none, while 2.5
    // brings two and is shown as "2.50".
    loaded.series = {series("ns=2;s=Intake.P101.Speed", "Speed", {{1, 1}, {2, 2}, {3, 3}}),
                     series("ns=2;s=Intake.P102.Speed", "Speed", {{1, 2.5}}), series("ns=2;s=Tank.Level", "Level")};
    // Without points and not numeric, this row can only show its last text, which comes out in
    // quotes that are part of the shown string.
    loaded.series[2].last_text = "abc";
    const auto view = build_view(std::move(loaded));
    ASSERT_EQ(view.rows.size(), 3u);
    EXPECT_EQ(view.rows[0].hint, "P101");
    EXPECT_EQ(view.rows[1].hint, "P102");
    EXPECT_FALSE(view.rows[2].hint) << "a name of its own needs no hint";
    // Handles count from 1 in the order of the series, so row 0 has handle 1 and row 2 has handle
    // 3.
    EXPECT_EQ(view.rows[0].handle, 1u);
    EXPECT_EQ(view.rows[2].handle, 3u);
    EXPECT_EQ(view.rows[0].decimals, 0);
    EXPECT_EQ(view.rows[1].decimals, 2);
    EXPECT_EQ(view.rows[0].display, (ValueText{"3", ValueTextKind::Number}));
    EXPECT_EQ(view.rows[1].display, (ValueText{"2.50", ValueTextKind::Number}));
    EXPECT_EQ(view.rows[2].display, (ValueText{"\"abc\"", ValueTextKind::Quoted}));
    // The history is a pointer, so the test ends here if it is null and does not go on to read its
    // size.
    ASSERT_TRUE(view.rows[0].history);
    EXPECT_EQ(view.rows[0].history->size(), 3u);
}

TEST(RecordingView, ValuesOfTypesWithoutPoints) {
    library::LoadedRecording loaded;
    // A Boolean has no points either, so its row is made from the last text. The comparison minds
    // the case: "True" from this series reads as false, and only the copy below with "true" reads
    // as true.
    auto flag = series("ns=2;s=Pump.Running", "Running");
    flag.data_type = "Boolean";
    flag.last_text = "True";
    auto on = flag;
    on.last_text = "true";
    auto level = series("ns=2;s=Level", "Level");
    // Marked numeric by hand, as the helper leaves a series without points non-numeric. The row
    // then has to read its number from the last text.
    level.numeric = true;
    level.last_text = "12.5";
    auto broken = level;
    broken.last_text = "n/a";
    loaded.series = {flag, on, level, broken};
    const auto view = build_view(std::move(loaded));
    EXPECT_EQ(view.rows[0].display.text, "false") << "only \"true\" counts";
    EXPECT_EQ(view.rows[1].display.text, "true");
    // With 0 decimals 12.5 becomes "12" and not "13", so a half is not rounded up here.
    EXPECT_EQ(view.rows[2].display.text, "12") << "no points: 0 decimals";
    // A numeric series whose last text is no number, here "n/a", shows 0 and still gets its row.
    EXPECT_EQ(view.rows[3].display.text, "0");
}

TEST(RecordingView, NodeIdsInNamespaceIndexForm) {
    const std::vector<std::string> namespaces = {"http://opcfoundation.org/UA/", "urn:plant"};
    // A namespace URI becomes its position in the recorded table, so urn:plant is 1. A text that
    // cannot be turned into a local id, because its URI is not in the table or it names another
    // server, is kept whole as a string identifier in namespace 0. The row thus still has an id,
    // and one that shows where it came from.
    const struct {
        std::string_view text;
        opc_core::NodeId node;
    } cases[] = {
        {"nsu=urn:plant;s=Tank", {1, std::string("Tank")}},
        {"ns=3;i=7", {3, std::uint32_t{7}}},  // an index past the recorded table stands for itself
        // The recorder wrote the text: a string identifier keeps its trailing space.
        {"nsu=urn:plant;s=Tank ", {1, std::string("Tank ")}},
        {"nsu=urn:elsewhere;s=Tank", {0, std::string("nsu=urn:elsewhere;s=Tank")}},
        {"svr=1;ns=1;s=Tank", {0, std::string("svr=1;ns=1;s=Tank")}},  // another server's node
    };
    for (const auto& c : cases) EXPECT_EQ(row_node_id(c.text, namespaces), c.node) << c.text;
}

TEST(RecordingView, TheWorkerSendsTheViewOrTheError) {
    hvx_test::TempDir dir;
    int repaints = 0;
    // A plain int is enough as a counter because load_thread is called directly and runs on the
    // test's own thread. For the same reason try_recv finds the answer without waiting.
    const hvx_core::RepaintHandle repaint([&] { ++repaints; });
    auto [send, receive] = hvx_core::channel<LoadResult>();
    load_thread(dir / "missing", send, repaint);
    auto failed = receive.try_recv();
    ASSERT_EQ(failed.status, hvx_core::RecvStatus::Value);
    ASSERT_TRUE(std::holds_alternative<std::string>(*failed.value));
    EXPECT_EQ(std::get<std::string>(*failed.value),
              (dir / "missing" / "recording.json").string() + ": No such file or directory");
    // A failed load asks for a frame as well; otherwise the window would not be told that there is
    // an error to show.
    EXPECT_EQ(repaints, 1);

    opc_engine::Manifest m;
    m.version = opc_engine::recording::manifest_version;
    m.policy = "Basic256Sha256";
    m.items = {{"nsu=urn:plant;s=Tank", "Tank", "Double", std::nullopt, "m"}};
    m.namespaces = {"http://opcfoundation.org/UA/", "urn:plant"};
    ASSERT_TRUE(opc_engine::recording::write_manifest(dir.path(), m));
    hvx_test::write_text(dir / "values.csv", opc_engine::recording::values_file_start() +
                                                 "2023-11-14T22:13:20.000Z,nsu=urn:plant;s=Tank,4.25,Good,,\n");
    // The same channel serves a second load, so load_thread must leave the caller's sender open.
    load_thread(dir.path(), send, repaint);
    auto opened = receive.try_recv();
    ASSERT_EQ(opened.status, hvx_core::RecvStatus::Value);
    const auto* view = std::get_if<std::shared_ptr<const RecordingView>>(&*opened.value);
    ASSERT_TRUE(view);
    // No trace file was written. That is a warning and not an error: the view still opens, with
    // its rows and a trace object that the next line reads.
    EXPECT_EQ((*view)->warnings, (std::vector<std::string>{"trace.pcapng is missing"}));
    EXPECT_EQ((*view)->trace->messages.policy(), 1);
    ASSERT_EQ((*view)->rows.size(), 1u);
    // The manifest's own namespace table is what turns urn:plant into index 1 here.
    EXPECT_EQ((*view)->rows[0].node_id, (opc_core::NodeId{1, std::string("Tank")}));
    EXPECT_EQ((*view)->rows[0].display.text, "4.25");
    EXPECT_EQ(repaints, 2);
}

TEST(RecordingView, ALastValueThatIsNotANumberIsTheRowsValue) {
    const struct {
        // Pasted into the row as it stands, so it fills two columns at once, and its comma is the
        // column separator.
        const char* last;  // the value and status of values.csv's last row
        const char* shown;
        // Only Good, finite values become points. The first row's 4.25 is one in every case, and
        // 7.5 adds a second, while a Good NaN is shown as the row's value without becoming a
        // point.
        std::size_t points;
    } cases[] = {
        {"NaN,Good", "NaN", 1},
        {"-Infinity,Good", "inf", 1},
        {"7.5,Good", "7.50", 2},
        {"NaN,Bad_SensorFailure", "4.25", 1},  // a Bad value is no current value: the last good one stays
    };
    for (const auto& c : cases) {
        hvx_test::TempDir dir;
        opc_engine::Manifest m;
        m.version = opc_engine::recording::manifest_version;
        m.items = {{"ns=1;s=Tank", "Tank", "Double", std::nullopt, "m"}};
        ASSERT_TRUE(opc_engine::recording::write_manifest(dir.path(), m));
        // Two rows one second apart for the same item: a good 4.25, then the case's own value.
        // This way the test can tell a last value that replaced the first from one that was passed
        // over.
        hvx_test::write_text(dir / "values.csv", opc_engine::recording::values_file_start() +
                                                     "2023-11-14T22:13:20.000Z,ns=1;s=Tank,4.25,Good,,\n"
                                                     "2023-11-14T22:13:21.000Z,ns=1;s=Tank," + c.last + ",,\n");
        auto [send, receive] = hvx_core::channel<LoadResult>();
        load_thread(dir.path(), send, hvx_core::RepaintHandle{});
        auto opened = receive.try_recv();
        ASSERT_EQ(opened.status, hvx_core::RecvStatus::Value) << c.last;
        const auto* view = std::get_if<std::shared_ptr<const RecordingView>>(&*opened.value);
        ASSERT_TRUE(view) << c.last;
        ASSERT_EQ((*view)->rows.size(), 1u);
        EXPECT_EQ((*view)->rows[0].display.text, c.shown) << c.last;
        // Ends the test on a missing history, which the next line would read through a null
        // pointer.
        ASSERT_TRUE((*view)->rows[0].history);
        EXPECT_EQ((*view)->rows[0].history->size(), c.points) << c.last;
    }
}

}  // namespace
