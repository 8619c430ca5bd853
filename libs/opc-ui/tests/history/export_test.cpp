// "Export CSV" of a history result, from the page's request to the file on disk: the Save dialog
// is asked for once with the proposed name, its answer (a path, a cancel, no dialog at all) is
// taken up, and the text is built and written by a worker the test runs by hand, so the frame is
// seen to do neither. The file holds the points of the result "Export CSV" was pressed for, even
// when another read has started meanwhile. The file is real; the toast names it and its rows.
#include "ops_fixture.hpp"

#include <opc_ui/history/flow.hpp>

#include <opc_core/codec/text/datetime.hpp>

#include <hvx_test/held_threads.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using opc_ui::history::Done;
using opc_ui::history::ExportHost;
using opc_ui::history::HistoryPoint;
using opc_ui::history::HistoryResult;
using opc_ui::history::HistoryStore;
namespace files = halvex::files;

struct ExportFixture : testing::Test {
    hvx_test::TempDir dir;
    hvx_test::HeldWorkers workers;
    hvx_test::RepaintCount repaints;
    opc_ui_test::StoppedEngine e;  // the reads' answers are those the test puts there
    HistoryStore store;
    std::vector<halvex::FileRequest> asked;           // the dialogs opened
    std::vector<hvx_core::Sender<files::DialogOutcome>> dialogs;  // their answering ends
    std::vector<std::string> open{"plant"};
    ExportHost host{[this](halvex::FileRequest request) {
                        asked.push_back(std::move(request));
                        auto [tx, rx] = hvx_core::channel<files::DialogOutcome>();
                        dialogs.push_back(std::move(tx));
                        return std::move(rx);
                    },
                    repaints.handle(), workers.spawn()};

    opc_ui::history::HistoryForm& form() { return opc_ui::history::history_form(store.histories, "plant"); }
    void step() { opc_ui::history::history_step(store, e.live, open, std::chrono::steady_clock::time_point{}, host); }

    // A raw read of the node ns=2;s={name} started by the page and sent by the step.
    void read(const std::string& name) {
        if (e.live.live_entries.empty()) e.connect("plant");
        form().node = "ns=2;s=" + name;
        form().run = opc_ui::history::HistoryRequest{form().node, opc_core::NodeId{2, name},
                                                     opc_engine::engine::RawDetails{{}, {}, 0, false}};
        step();
    }
    // The read in flight answered with one page: `values` a second apart from the Unix epoch.
    void answer(const std::vector<double>& values) {
        opc_ui_test::shared::HistoryPage page;
        for (std::size_t i = 0; i < values.size(); ++i) {
            opc_core::DataValue v;
            v.value = opc_core::Value{opc_core::Variant{values[i]}};
            v.source_timestamp = opc_core::codec::text::unix_epoch_ticks + std::int64_t(i) * 10'000'000;
            page.values.push_back(v);
        }
        e.answer(form().result->in_flight->request, std::move(page));
        step();
    }
    void read_and_answer(const std::string& name, const std::vector<double>& values) {
        read(name);
        answer(values);
    }

    void result_with(std::vector<std::string> texts) {
        HistoryResult r;
        r.node_text = "ns=2;s=Storage.T301.Note";
        r.status = Done{};
        for (std::size_t i = 0; i < texts.size(); ++i) {
            HistoryPoint p;
            p.time_ms = 1'704'067'200'000 + std::int64_t(i) * 1000;
            p.text = texts[i];
            r.points.push_back(p);
        }
        form().result = std::move(r);
    }
    std::vector<std::string> toasts() {
        std::vector<std::string> out;
        for (const auto& t : std::exchange(store.notices, {})) out.push_back(t.title + " / " + t.body);
        return out;
    }
};

TEST_F(ExportFixture, TheChosenFileGetsTheTextBuiltAndWrittenByAWorker) {
    result_with({"=1+1", "plain", "a,b"});
    form().export_csv = true;
    step();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Export CSV");
    EXPECT_EQ(asked[0].file_name, "history-2-s-Storage.T301.Note.csv");
    EXPECT_EQ(asked[0].filter.extensions, std::vector<std::string>{"csv"});
    EXPECT_FALSE(asked[0].start_folder);
    form().export_csv = true;
    step();
    EXPECT_EQ(asked.size(), 1u) << "one dialog at a time";

    ASSERT_TRUE(dialogs[0].send(files::Picked{dir / "level"}));
    step();
    EXPECT_FALSE(form().export_dialog);
    ASSERT_EQ(workers.bodies.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / "level.csv")) << "the frame writes nothing itself";
    workers.run_all();
    step();
    EXPECT_EQ(hvx_test::read_text(dir / "level.csv"),
              "source_timestamp,value,status_code,status\n"
              "2024-01-01T00:00:00.000Z,'=1+1,0x00000000,Good\n"
              "2024-01-01T00:00:01.000Z,plain,0x00000000,Good\n"
              "2024-01-01T00:00:02.000Z,\"a,b\",0x00000000,Good\n");
    EXPECT_EQ(toasts(), std::vector<std::string>{"Exported level.csv / 3 rows"});
    EXPECT_EQ(repaints.requests(), 1) << "the worker wakes the window";
}

TEST_F(ExportFixture, TheFileGetsThePointsExportWasPressedForWhateverIsReadWhileTheDialogIsOpen) {
    struct Case {
        const char* what;
        bool answered;  // whether the read of the other node has come back before the path does
    };
    for (const Case c : {Case{"the other node's read came back", true},  //
                         Case{"the other node is still reading", false}}) {
        SCOPED_TRACE(c.what);
        read_and_answer("TankA.Level", {1.5, 2.5});
        form().export_csv = true;
        step();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].file_name, "history-2-s-TankA.Level.csv");

        read("TankB.Level");  // the window stays live while the Save dialog is open
        if (c.answered) answer({9.0});
        ASSERT_TRUE(dialogs[0].send(files::Picked{dir / "tank-a.csv"}));
        step();
        workers.run_all();
        step();
        EXPECT_EQ(hvx_test::read_text(dir / "tank-a.csv"),
                  "source_timestamp,value,status_code,status\n"
                  "1970-01-01T00:00:00.000Z,1.5,0x00000000,Good\n"
                  "1970-01-01T00:00:01.000Z,2.5,0x00000000,Good\n");
        EXPECT_EQ(toasts(), std::vector<std::string>{"Exported tank-a.csv / 2 rows"});
        asked.clear();
        dialogs.clear();
    }
}

TEST_F(ExportFixture, NoPointsCancelAndNoDialogEndQuietlyOrSayWhy) {
    result_with({});
    form().export_csv = true;
    step();
    EXPECT_TRUE(asked.empty()) << "nothing to export";
    EXPECT_FALSE(form().export_csv);

    result_with({"x"});
    form().export_csv = true;
    step();
    ASSERT_TRUE(dialogs.at(0).send(files::Cancelled{}));
    step();
    EXPECT_FALSE(form().export_dialog);
    EXPECT_TRUE(workers.bodies.empty());
    EXPECT_TRUE(toasts().empty());

    form().export_csv = true;
    step();
    ASSERT_TRUE(dialogs.at(1).send(files::Failed{"No desktop portal (no D-Bus session bus)"}));
    step();
    EXPECT_EQ(toasts(), std::vector<std::string>{"No file dialog / No desktop portal (no D-Bus session bus)"});

    form().export_csv = true;
    step();
    dialogs.pop_back();  // the dialog's thread ended without answering
    step();
    EXPECT_EQ(toasts(), std::vector<std::string>{"No file dialog / The file dialog failed"});
}

TEST_F(ExportFixture, ClosingThePageDropsTheDialogAndItsAnswerIsNeverUsed) {
    result_with({"x"});
    form().export_csv = true;
    step();
    ASSERT_EQ(asked.size(), 1u);
    open.clear();
    step();
    EXPECT_FALSE(store.histories.contains("plant"));
    EXPECT_FALSE(dialogs[0].send(files::Picked{dir / "late.csv"})) << "nobody listens any more";
    step();
    EXPECT_TRUE(workers.bodies.empty());
}

TEST_F(ExportFixture, AWriteThatFailsSaysSo) {
    result_with({"x"});
    form().export_csv = true;
    step();
    ASSERT_TRUE(dialogs[0].send(files::Picked{dir / "missing-folder" / "x.csv"}));
    step();
    workers.run_all();
    step();
    const auto got = toasts();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].starts_with("The CSV file was not written / ")) << got[0];
    EXPECT_FALSE(std::filesystem::exists(dir / "missing-folder"));
}

}  // namespace
