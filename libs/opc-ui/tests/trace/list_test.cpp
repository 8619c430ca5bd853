// The trace list in the headless harness, over a store holding a prepared session: what the
// toolbar, the status line and the grid show, the group filter and Problems only, Pause and
// Follow, the selection when its message goes, the arrow keys at the ends and the empty texts.
#include "screen_text.hpp"
#include "trace_messages.hpp"

#include <opc_ui/trace/list_view.hpp>
#include <opc_ui/trace/trace_store.hpp>

#include <tessel_ui/keys.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using opc_ui::trace::add_message;
using opc_ui::trace::filtered_list;
using opc_ui::trace::group_counts;
using opc_ui::trace::list_key;
using opc_ui::trace::message_of;
using opc_ui::trace::show;
using opc_ui::trace::toolbar_fit;
using opc_ui::trace::ToolbarFit;
using opc_ui::trace::ToolbarWidths;
using opc_ui::trace::TraceStore;
using opc_ui::trace::TraceViewState;
using opc_ui::trace::view_state;
using tessel_ui::Rect;
using tessel_ui::Ui;
using trace_messages::limited;
using trace_messages::message_with;
using ua_messages::Bytes;
using ua_messages::list;
using ua_messages::msg;
using ua_messages::request;
using ua_messages::response;
using ua_messages::status;
using Seqs = std::vector<std::uint64_t>;

// The tests cut the window into bands with these two heights: the toolbar from 0 to 38, the status
// line from 38 to 70 and the grid below. They have to agree with what the list draws, or the text
// is read from the wrong band.
constexpr float toolbar_height = 38;
constexpr float status_height = 32;

Bytes list_read_request(std::uint32_t handle) { return msg(request("ReadRequest", handle, {{"NodesToRead", list({})}})); }
// The response itself is Good (0) and the failure is in its one result, so finding it as a problem
// takes more than a look at the header.
Bytes write_failure() { return msg(response("WriteResponse", 2, 0, {{"Results", list({status(0x8034'0000)})}})); }
Bytes publish_request() { return msg(request("PublishRequest", 3, {})); }

// What a user reads in an area line by line ("|" between lines), without the icon glyphs (the
// icon font's private-use code points).
std::string read_in(const tessel_ui::testing::Harness& h, const Rect& area) {
    // The text comes back without spaces between words, hence "Nomessagesyet" in the tests. The
    // bars let a test ask for a complete line, as "|Nomessagesmatch|" does.
    std::string text;
    for (const std::string& line : h.text_lines_in(area)) text += (text.empty() ? "" : "|") + line;
    return opc_ui_test::without_glyphs(text);
}

// One trace list with its harness, store and optional subscription, so a test reads as clicks,
// keys and results. The function from draw() captures `this`, so the object must stay where it is
// while that function is in use.
struct List {
    tessel_ui::testing::Harness harness;
    TraceStore store;
    std::vector<opc_ui::action::UiAction> actions;
    std::optional<opc_engine::SubId> subscription;

    explicit List(tessel_ui::testing::HarnessOptions options = {}) : harness(options) {}
    std::function<void(Ui&)> draw() {
        return [this](Ui& ui) { show(ui, actions, "test", store, subscription); };
    }
    void frame() { harness.frame(draw()); }
    void click(ImVec2 at) { harness.click(at, draw()); }
    void click(std::string_view id) { click(harness.rect(id).centre()); }
    // Two frames, so that what the key changed in the first is drawn in the second. The key test
    // relies on this when it expects the scroll request to be taken already.
    void key(tessel_ui::Key key) {
        harness.press_key(key);
        frame();
        frame();
    }
    // The state is kept by store and subscription, so `subscription` has to be set before this is
    // used; otherwise a test changes the state of another view.
    TraceViewState& state() { return view_state(store, subscription); }
    // Returns a copy, so a result can still be compared after later frames have filtered again.
    Seqs listed() { return *filtered_list(store, list_key(state(), subscription)); }
    std::string status() {
        const float w = harness.ctx().viewport().inner_width;
        return read_in(harness, Rect{{0, toolbar_height}, {w, toolbar_height + status_height}});
    }
    // The centre of the segmented control's item `index`, placed as the control places its items.
    ImVec2 group_item(std::size_t index) {
        // The counts are taken with the list's own pause and cutoff, since a badge with more
        // digits widens its item and moves the ones after it.
        const auto counts = group_counts(store, state().paused, state().cutoff);
        float x = 10 + 2;
        std::optional<ImVec2> at;
        // This frame draws nothing; it is there because measuring text needs the Ui and its fonts.
        // Item 1 is centred at 12, plus the width of "All", plus a gap of 2, plus half its own
        // width.
        harness.frame([&](Ui& ui) {
            const char* labels[] = {"All", "Publish", "Read / Write", "Browse / Call"};
            for (std::size_t i = 0; i <= index; ++i) {
                opc_ui::trace::FilterItem item{std::nullopt, std::nullopt, std::nullopt, labels[i]};
                // "All" has no badge, so item i takes the count of group i - 1.
                if (i > 0) item.badge = std::to_string(counts[i - 1]);
                const float w = opc_ui::trace::item_label_width(ui, item, false, ui.colours()).width;
                if (i == index) at = ImVec2{x + w / 2, toolbar_height / 2};
                x += w + 2;
            }
        });
        return *at;
    }
};

// 0 read, 1 publish, 2 write failure, 3 publish, 4 read.
void fill(TraceStore& store) {
    add_message(store, message_with("ReadRequest", list_read_request(1), false, 1));
    add_message(store, message_with("PublishRequest", publish_request(), false, 2));
    add_message(store, message_with("WriteResponse", write_failure(), true, 3));
    add_message(store, message_with("PublishRequest", publish_request(), false, 4));
    add_message(store, message_with("ReadRequest", list_read_request(5), false, 5));
}

TEST(TraceList, NewestFirstFiltersAndProblems) {
    List l;
    fill(l.store);
    l.frame();
    l.frame();
    EXPECT_EQ(l.listed(), (Seqs{4, 3, 2, 1, 0}));
    EXPECT_EQ(l.status(), "5messages5kept·newestfirstnosecurity:thisisthewire");
    // Nobody has clicked yet: drawing the list with no selection picks its first row.
    EXPECT_EQ(l.state().selected, 4u) << "the newest listed message is selected";

    l.click(l.group_item(1));  // Publish
    l.frame();
    // The control's item 1 is group 0, because "All" comes first and stands for no group.
    EXPECT_EQ(l.state().group, 0);
    EXPECT_EQ(l.listed(), (Seqs{3, 1}));
    EXPECT_EQ(l.state().selected, 4u) << "a hidden message stays selected";

    l.click(l.group_item(0));  // All
    l.click("Problems only");
    l.frame();
    EXPECT_TRUE(l.state().problems_only);
    EXPECT_EQ(l.listed(), (Seqs{2}));
    // The first number counts what is listed after filtering, not what the store keeps.
    EXPECT_TRUE(l.status().starts_with("1messages")) << l.status();

    // The group and Problems only apply together: the write is in this group and failed, so it
    // stays, while the next click leaves nothing to show.
    l.click(l.group_item(2));  // Read / Write and Problems only: still the failed write
    l.frame();
    EXPECT_EQ(l.listed(), (Seqs{2}));
    l.click(l.group_item(1));  // Publish has no problem
    l.frame();
    const float w = l.harness.ctx().viewport().inner_width;
    const std::string page = read_in(l.harness, Rect{{0, toolbar_height + status_height}, {w, 800}});
    EXPECT_NE(page.find("|Nomessagesmatch|"), std::string::npos) << page;
    EXPECT_NE(page.find("ClearthefiltersorturnoffProblemsonly."), std::string::npos) << page;
}

TEST(TraceList, PauseFreezesTheListAndFollowShowsEverything) {
    List l;
    fill(l.store);
    l.frame();
    l.click("Pause");
    l.frame();
    EXPECT_TRUE(l.state().paused);
    // The cutoff is the next sequence number, so the frozen list is made of the messages below 5.
    EXPECT_EQ(l.state().cutoff, 5u);
    // Taken before the new messages arrive, to be compared with the same call after them.
    const auto counts = group_counts(l.store, true, 5);
    // These become messages 5 to 14, all at or above the cutoff: 5 stay listed while 15 are kept.
    for (std::uint32_t i = 0; i < 10; ++i) add_message(l.store, message_with("ReadRequest", list_read_request(10 + i), false, 10 + i));
    l.frame();
    EXPECT_EQ(l.listed(), (Seqs{4, 3, 2, 1, 0})) << "the list stays frozen";
    EXPECT_EQ(group_counts(l.store, true, 5), counts) << "and so do the counts";
    EXPECT_EQ(l.status(), "5messages15kept·newestfirstpausednosecurity:thisisthewire");

    l.click("Follow");
    l.frame();
    EXPECT_FALSE(l.state().paused);
    // Leaving the pause lifts the cutoff, so the messages that came meanwhile appear together,
    // with 14 at the top.
    EXPECT_EQ(l.listed().size(), 15u);
    EXPECT_EQ(l.listed().front(), 14u);
}

TEST(TraceList, SelectionMovesWithKeysAndFollowsDrops) {
    List l;
    // Room for exactly the five messages of fill, so the next one added drops message 0. The store
    // is replaced before the first frame, because the view state goes with it.
    l.store = limited(5);
    fill(l.store);
    l.frame();
    ASSERT_EQ(l.state().selected, 4u);
    l.key(tessel_ui::Key::Up);
    EXPECT_EQ(l.state().selected, 4u) << "Up on the newest does nothing";
    l.key(tessel_ui::Key::Down);
    EXPECT_EQ(l.state().selected, 3u);
    EXPECT_EQ(l.state().scroll_to, std::nullopt) << "the grid took its scroll request";
    // From 3, three presses reach 0 and the fourth has nowhere to go.
    for (int i = 0; i < 4; ++i) l.key(tessel_ui::Key::Down);
    EXPECT_EQ(l.state().selected, 0u);
    // A key that does not move the selection must also leave the selected field alone.
    l.state().selected_field = 2;
    l.key(tessel_ui::Key::Down);
    EXPECT_EQ(l.state().selected, 0u) << "Down on the oldest does nothing";
    EXPECT_EQ(l.state().selected_field, 2u);

    add_message(l.store, message_with("ReadRequest", list_read_request(6), false, 6));  // drops 0
    l.frame();
    EXPECT_EQ(l.state().selected, 5u) << "the newest listed message, once the selected one went";
    // The index pointed into the fields of the dropped message and would mean something else in
    // the new one, so it goes with the selection.
    EXPECT_EQ(l.state().selected_field, std::nullopt);
}

TEST(TraceList, EmptyTexts) {
    struct Case {
        const char* what;
        bool messages;
        std::optional<opc_engine::SubId> subscription;
        bool problems_only;
        const char* title;
    };
    // The order of the checks decides the text. An empty store says that nothing has arrived even
    // with a filter set. A subscription view with no traffic says so, unless Problems only is on,
    // in which case the filter is named as the cause.
    const Case cases[] = {
        {"no messages, filters set", false, std::nullopt, true, "Nomessagesyet"},
        {"a subscription view", true, opc_engine::SubId{9}, false, "NoPublishtrafficforthissubscription"},
        {"a subscription view, problems only", true, opc_engine::SubId{9}, true, "|Nomessagesmatch|"},
    };
    for (const Case& c : cases) {
        List l;
        // Set before state() is called below, since the state is looked up by subscription.
        l.subscription = c.subscription;
        if (c.messages) fill(l.store);
        l.state().problems_only = c.problems_only;
        l.frame();
        const std::string page = read_in(l.harness, Rect{{0, toolbar_height + status_height}, {1280, 800}});
        EXPECT_NE(page.find(c.title), std::string::npos) << c.what << ": " << page;
        if (c.subscription) {
            EXPECT_TRUE(l.status().starts_with("0messagesforsubscription9")) << c.what << ": " << l.status();
        }
        EXPECT_FALSE(l.harness.item("Copy hex").has_value()) << c.what << ": no inspector";
    }
}

// Tries the three forms from widest to narrowest. A width that fits exactly is enough: 480 is
// still Full and 479 is not, 376 is still Glyphs and 375 is Compact.
TEST(TraceList, ToolbarFits) {
    struct Case {
        ToolbarWidths widths;
        float available;
        ToolbarFit fit;
    };
    // Full: 300 + 100 + 60 + 2 × 4 + 12 = 480; compact: 300 + 56 + 8 + 12 = 376.
    const Case cases[] = {
        {{300, 100, 60}, 480, ToolbarFit::Full},
        {{300, 100, 60}, 479, ToolbarFit::Glyphs},
        {{300, 100, 60}, 376, ToolbarFit::Glyphs},
        {{300, 100, 60}, 375, ToolbarFit::Compact},
        // A subscription view has no control: 100 + 60 + 4 + 12 = 176; compact 56 + 4 + 12 = 72.
        {{0, 100, 60}, 176, ToolbarFit::Full},
        {{0, 100, 60}, 175, ToolbarFit::Glyphs},
        {{0, 100, 60}, 71, ToolbarFit::Compact},
    };
    for (const Case& c : cases) EXPECT_EQ(toolbar_fit(c.widths, c.available), c.fit) << c.available << " " << c.widths.seg;

    List narrow({{420, 600}});
    fill(narrow.store);
    narrow.frame();
    ASSERT_TRUE(narrow.harness.item("Problems only").has_value());
    EXPECT_LT(narrow.harness.rect("Problems only").width(), 40) << "the toggles show their glyph only";
    List wide;
    fill(wide.store);
    wide.frame();
    EXPECT_GT(wide.harness.rect("Problems only").width(), 60) << "with room, the label is drawn";
    // The text has no spaces, so the label and its badge run together: fill adds two Publish
    // messages, hence "Publish2".
    const std::string bar = read_in(narrow.harness, Rect{{0, 0}, {420, toolbar_height}});
    EXPECT_NE(bar.find("Publish2"), std::string::npos) << "the counts stay visible: " << bar;
}

// Expected widths are measured with the harness's own fonts and have only the paddings as numbers,
// so the test does not depend on the size of a glyph. For "Publish" with a badge, compact: 16 of
// padding, the label, a gap of 5, the badge.
TEST(TraceList, FilterItemWidths) {
    tessel_ui::testing::Harness h;
    h.frame([&](Ui& ui) {
        const auto& c = ui.colours();
        const auto text = [&](const std::string& t) {
            return ui.fonts().layout(tessel_ui::TextJob::simple(t, tessel_ui::FontId::proportional(13), c.text))->size.x;
        };
        const std::string icon = "\xee\x86\x93";
        struct Case {
            const char* what;
            opc_ui::trace::FilterItem item;
            bool compact;
            float width;
        };
        // An icon drawn beside a label adds 20. In compact form an item with an icon loses its
        // label unless it has a short one, which then takes the label's place.
        const Case cases[] = {
            {"All, no badge", {std::nullopt, std::nullopt, std::nullopt, "All"}, false, 20 + text("All")},
            {"Publish 1,204 compact", {std::nullopt, std::nullopt, "1,204", "Publish"}, true,
             16 + text("Publish") + 5 + text("1,204")},
            {"icon, compact, badge: the label goes", {icon, std::nullopt, "7", "Alarms"}, true, 30 + text("7")},
            {"icon only, compact", {icon, std::nullopt, std::nullopt, "Alarms"}, true, 26},
            {"icon and label", {icon, std::nullopt, std::nullopt, "Alarms"}, false, 20 + 20 + text("Alarms")},
            {"short label when compact", {icon, "Al", "7", "Alarms"}, true, 20 + 16 + text("Al") + 5 + text("7")},
        };
        for (const Case& k : cases) EXPECT_FLOAT_EQ(opc_ui::trace::item_label_width(ui, k.item, k.compact, c).width, k.width) << k.what;
        // Not compact, the measure is the one the segmented control draws with.
        const opc_ui::trace::FilterItem publish{std::nullopt, std::nullopt, "1,204", "Publish"};
        // The same label and badge given to the control itself. If the two measures drifted apart,
        // the toolbar would choose its form from a width that is not the one drawn.
        tessel_ui::widgets::seg::Segment<int> segment{"Publish", std::nullopt, "1,204", std::nullopt, 0, true};
        EXPECT_FLOAT_EQ(opc_ui::trace::item_label_width(ui, publish, false, c).width,
                        tessel_ui::widgets::seg::chip_layout(ui.fonts(), segment, c.text, c.text_muted).width);
    });
}

}  // namespace

#include <opc_ui/recordings/recording_view.hpp>

#include <opc_engine/recording/manifest.hpp>
#include <opc_engine/recording/writer.hpp>

#include <hvx_test/support.hpp>

namespace {

// A recording written by the recorder and opened as the recordings page opens it: its list shows
// the recorded session newest first, paired, filtered by group, under the recording's salt.
TEST(TraceList, ALoadedRecordingsList) {
    namespace recording = opc_engine::recording;
    hvx_test::TempDir dir;
    recording::RecorderJob job;
    // The bounded queue is filled before the recorder runs, so the four chunks have to fit in it;
    // offer checks that each was taken.
    job.queue = std::make_shared<recording::RecorderQueue>(hvx_core::QueueLimits{recording::recorder_queue_capacity});
    job.root = dir.path();
    job.name = "plant run";
    job.manifest.version = recording::manifest_version;
    job.manifest.name = job.name;
    job.manifest.policy = "None";
    job.manifest.mode = "None";
    job.manifest.started_ms = 1'700'000'000'000;
    job.status = std::make_shared<recording::RecordingStatus>(job.name, job.manifest.started_ms);
    // The ASSERT leaves just this lambda, not the test, which goes on with the next chunk after a
    // failure.
    const auto offer = [&](recording::ChunkRecord chunk) {
        ASSERT_EQ(job.queue->offer(recording::msg::Chunk{std::move(chunk)}), hvx_core::Offered::Queued);
    };
    // Makes a chunk as the recorder receives it: direction 0 for requests and 1 for responses, the
    // request id that pairs them, and a time `ms` milliseconds into the second after the recording
    // started.
    const auto at = [](Bytes bytes, std::uint8_t direction, std::uint32_t request, int ms) {
        opc_engine::recording::ChunkRecord r;
        r.bytes = std::move(bytes);
        r.direction = ua::wire::Direction{direction};
        r.request_id = request;
        r.secure_channel_id = 5;
        r.token_id = 7;
        r.wall = {1'700'000'001, std::uint32_t(ms) * 1'000'000};
        return r;
    };
    // The read request and its response share request id 2 and become messages 0 and 2. The
    // Publish request and the failed write have ids of their own, so they stay unpaired as 1 and
    // 3.
    offer(at(msg(request("ReadRequest", 1, {{"NodesToRead", list({})}}), 2), 0, 2, 100));
    offer(at(publish_request(), 0, 3, 110));
    offer(at(msg(response("ReadResponse", 1, 0, {{"Results", list({})}}), 2), 1, 2, 130));
    offer(at(write_failure(), 1, 4, 140));
    job.queue->close();
    // The job is moved into run_recorder below, so this copy of the shared pointer is what lets
    // the test read the final phase.
    const auto status = job.status;
    recording::run_recorder(std::move(job));  // here: the queue is closed, so it saves and ends
    ASSERT_EQ(status->phase, recording::RecordingPhase::Saved);
    const std::filesystem::path folder = dir.path() / "plant run";

    auto [send, receive] = hvx_core::channel<opc_ui::recordings::LoadResult>();
    // Called as a plain function on this thread, so the result is already in the channel when it
    // returns and try_recv need not wait. The repaint handle has nothing to wake.
    opc_ui::recordings::load_thread(folder, send, hvx_core::RepaintHandle([] {}));
    auto opened = receive.try_recv();
    ASSERT_EQ(opened.status, hvx_core::RecvStatus::Value);
    // The loader sends either a view or an error text; the text is read just when the assertion
    // fails, to say why.
    const auto* view = std::get_if<std::shared_ptr<const opc_ui::recordings::RecordingView>>(&*opened.value);
    ASSERT_TRUE(view) << std::get<std::string>(*opened.value);

    tessel_ui::testing::Harness harness;
    std::vector<opc_ui::action::UiAction> actions;
    // The store belongs to the loaded view, so `opened` has to live as long as the list is drawn
    // from it.
    TraceStore& store = *(*view)->trace;
    const auto draw = [&](Ui& ui) { show(ui, actions, "recording:plant run", store, std::nullopt); };
    harness.frame(draw);
    harness.frame(draw);
    TraceViewState& state = view_state(store, std::nullopt);
    EXPECT_EQ(*filtered_list(store, list_key(state, std::nullopt)), (Seqs{3, 2, 1, 0}));
    EXPECT_EQ(read_in(harness, Rect{{0, toolbar_height}, {1280, toolbar_height + status_height}}),
              "4messages4kept·newestfirstnosecurity:thisisthewire");
    EXPECT_EQ(message_of(store, 2)->answers, 0u) << "the response paired with its request";
    EXPECT_EQ(state.selected, 3u);
    // Sets the filter in the state directly instead of clicking. Group 0 is Publish, which leaves
    // message 1.
    state.group = 0;
    harness.frame(draw);
    EXPECT_EQ(*filtered_list(store, list_key(state, std::nullopt)), (Seqs{1}));
}

}  // namespace
