// The address page's toolbar as a user meets it: the form's picker, its messages, Read, and the
// reads it leaves in the engine queue. The plug-in runs without an engine; the page reads the
// connection's link and ad-hoc results from the state a test fills in.
#include <mb_ui/address/address_page.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/views/notices.hpp>
#include <mb_ui_testing/plugin_probe.hpp>
#include "engine_wakes.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

using mb_core::RegisterKind;
using mb_engine::engine::Command;
using mb_ui_test::PluginProbe;

// The address page of "plant", a connected Modbus TCP connection the engine lists, drawn without
// the tab host so that what it sends stays in the plug-in's queue.
struct AddressTab {
    hvx_test::TempDir dir;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin = mb_ui_test::offline_plugin(dir);
    tessel_ui::testing::Harness harness{{{1000, 700}}};
    mb_ui::plugin::AddressViewState state;
    const std::function<void(tessel_ui::Ui&)> draw = [this](tessel_ui::Ui& ui) {
        mb_ui::plugin::ViewCtx view = plugin->page_ctx();
        mb_ui::address::show_address(ui, view, state, "plant");
    };

    AddressTab() {
        mb_engine::model::ConnectionModel live;
        live.profile.id = "plant";
        live.profile.transport = {mb_engine::TcpTransport{"127.0.0.1", 502, std::nullopt}};
        live.state = {mb_engine::conn::ConnState::Connected{}};
        PluginProbe::idle_state(*plugin).connections.push_back(std::move(live));
        harness.frame(draw);
    }
    // The glyphs painted on the page, without spaces, line by line.
    std::string shown() const {
        std::string text;
        for (const auto& line : harness.text_lines_in(tessel_ui::Rect({0, 0}, {1000, 700}))) text += line + "\n";
        return text;
    }
    // The reads the page queued for the engine, oldest first.
    std::vector<Command::Request> reads() const {
        std::vector<Command::Request> out;
        for (const auto& c : mb_ui_test::PluginProbe::engine(*plugin).commands())
            if (const auto* r = std::get_if<Command::Request>(&c.value)) out.push_back(*r);
        return out;
    }
};

}  // namespace

TEST(AddressToolbar, AFreshPageReadsHoldingRegisters) {
    AddressTab page;
    // The field is narrower than the entry's text, which it cuts with "…".
    EXPECT_TRUE(page.harness.text_in(page.harness.rect("function")).starts_with("functionFC03holding"));
    ASSERT_TRUE(page.harness.click_item("Read", [&] { page.harness.frame(page.draw); }));
    const auto reads = page.reads();
    ASSERT_EQ(reads.size(), 1u);
    const auto& read = std::get<mb_engine::engine::RequestRead>(reads[0].operation.value);
    EXPECT_EQ(read.table, RegisterKind::Holding);
    EXPECT_EQ(reads[0].id, "plant");
}

TEST(AddressToolbar, ReadSendsTheTypedUnitOrNothing) {
    struct Case {
        std::string unit;
        std::optional<std::uint8_t> sent;
    };
    const Case cases[] = {{"+17", 17}, {"250", 250}, {"0", std::nullopt}, {"256", std::nullopt}};
    for (const auto& c : cases) {
        AddressTab page;
        page.state.unit = c.unit;
        page.harness.frame(page.draw);
        EXPECT_EQ(tessel_ui::senses_click(page.harness.item("Read")->sense), c.sent.has_value()) << c.unit;
        page.harness.click(page.harness.rect("Read").centre(), page.draw);
        const auto reads = page.reads();
        ASSERT_EQ(reads.size(), c.sent ? 1u : 0u) << c.unit;
        if (c.sent) {
            EXPECT_EQ(reads[0].unit, *c.sent);
        }
    }
}

TEST(AddressToolbar, AModiconAddressReadsTheTableItsDigitNames) {
    AddressTab page;
    page.plugin->set_notation("x");
    page.state.address = "30001-30004";
    page.state.count = "4";
    ASSERT_TRUE(page.harness.click_item("Read", [&] { page.harness.frame(page.draw); }));
    const auto reads = page.reads();
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(std::get<mb_engine::engine::RequestRead>(reads[0].operation.value),
              (mb_engine::engine::RequestRead{0, 4, RegisterKind::Input}))
        << "FC03 holding registers is picked; 30001 names input registers";
}

TEST(AddressToolbar, TheFormRowRunsUnitFunctionAddressQuantityReadPollEvery) {
    AddressTab page;
    struct Item {
        std::string_view id;
        float width;  // 0: as wide as its label needs
    };
    const Item items[] = {{"unit", 76},  {"function", 230}, {"address", 130}, {"quantity", 100},
                          {"Read", 0},   {"Poll", 0},       {"every", 110}};
    float right = 0;  // the page's left edge, then the previous item's right edge
    for (const auto& item : items) {
        const auto r = page.harness.rect(item.id);
        EXPECT_FLOAT_EQ(r.min.x, right + (right == 0 ? 12 : 8)) << item.id;
        if (item.width > 0) {
            EXPECT_FLOAT_EQ(r.width(), item.width) << item.id;
        }
        EXPECT_FLOAT_EQ(r.centre().y, 23) << item.id << " sits in the middle of the 46 high row";
        right = r.max.x;
    }
    EXPECT_EQ(page.harness.text_in(page.harness.rect("Read")), std::string(tessel_ui::icons::refresh_cw) + "Read");
    EXPECT_EQ(page.harness.text_in(page.harness.rect("Poll")), std::string(tessel_ui::icons::play) + "Poll");
    EXPECT_EQ(page.harness.text_in(page.harness.rect("every")), "every1s" + std::string(tessel_ui::icons::chevron_down))
        << "a new page polls every second";
}

TEST(AddressToolbar, AFormFaultShowsInAWarningNoteUnlessTheAddressIsEmpty) {
    struct Case {
        std::string unit;
        std::string address;
        std::string note;  // as painted, without spaces; empty: no note
    };
    const Case cases[] = {
        {"1", "x", "\"x\"isnotanumber"},
        {"0", "0", "Unit0isthebroadcastaddress:nothinganswersaread"},
        {"0", " ", ""},
        {"1", "", ""},
    };
    for (const auto& c : cases) {
        AddressTab page;
        page.state.unit = c.unit;
        page.state.address = c.address;
        page.harness.frame(page.draw);
        const auto lines = page.harness.text_lines_in(tessel_ui::Rect({0, 47}, {1000, 700}));
        const std::string under_form = lines.empty() ? "" : lines.front();
        const std::string glyph(mb_ui::views::tone_glyph(mb_ui::views::Tone::Warning));
        EXPECT_EQ(under_form.starts_with(glyph + c.note), !c.note.empty()) << c.address << ": " << under_form;
        if (c.note.empty()) {
            EXPECT_TRUE(under_form.starts_with("TypeanaddressandRead.")) << c.unit << "/" << c.address << ": " << under_form;
        }
        EXPECT_FALSE(tessel_ui::senses_click(page.harness.item("Read")->sense)) << c.unit << "/" << c.address;
    }
}

// A device that answers each read 400 ms after it was sent, polled every 250 ms: the next read goes
// out in the frame the answer arrives, never while one waits; a faster answer waits for the
// interval; the answer shown stays until the next one is in; an emptied address stops polling.
TEST(AddressToolbar, PollingReadsOneAtATimeAtItsInterval) {
    AddressTab page;
    page.state.interval = 0;
    auto& requests = PluginProbe::idle_state(*page.plugin).connections.front().requests;
    const auto answer = [&](std::uint16_t word) {
        mb_engine::model::RequestEntry e;
        e.request_id = page.reads().back().request_id;
        e.unit = 1;
        e.count = 1;
        e.result.value = mb_engine::model::RequestResult::Done{{word}, 400'000};
        requests.push_back(e);
    };
    const auto after = [&](double seconds) {
        page.harness.advance(seconds);
        page.harness.frame(page.draw);
    };
    ASSERT_TRUE(page.harness.click_item("Poll", [&] { page.harness.frame(page.draw); }));
    ASSERT_EQ(page.reads().size(), 1u) << "switching polling on reads at once";
    page.harness.frame(page.draw);
    EXPECT_EQ(page.harness.text_in(page.harness.rect("Polling")), std::string(tessel_ui::icons::pause) + "Polling");
    EXPECT_FALSE(tessel_ui::senses_click(page.harness.item("Read")->sense)) << "a read is waiting";

    after(0.4);
    EXPECT_EQ(page.reads().size(), 1u) << "no answer yet";
    answer(0x1234);
    after(1.0 / 60);
    EXPECT_EQ(page.reads().size(), 2u) << "the answer came after the interval: the next read goes at once";
    EXPECT_NE(page.shown().find("0x1234"), std::string::npos) << "the answer stays while the next read waits";

    answer(0x5678);
    after(0.1);
    EXPECT_EQ(page.reads().size(), 2u) << "answered within the interval";
    EXPECT_NE(page.shown().find("0x5678"), std::string::npos);
    after(0.2);
    EXPECT_EQ(page.reads().size(), 3u) << "250 ms after the last read was sent";

    answer(1);
    page.state.address.clear();
    after(5);
    EXPECT_FALSE(page.state.polling) << "an empty address stops polling";
    EXPECT_TRUE(page.harness.item("Poll"));
    EXPECT_EQ(page.reads().size(), 3u);
}

TEST(AddressToolbar, AWaitingReadOrAPollAsksForItsFrame) {
    using namespace std::chrono_literals;
    struct Case {
        std::string_view button;
        std::size_t interval;
        std::chrono::milliseconds most;  // the frame asked for when the read was sent
    };
    // The page asks again in every frame; the earliest frame asked for stands.
    const Case cases[] = {{"Read", 4, 100ms}, {"Poll", 4, 5010ms}, {"Poll", 0, 260ms}};
    for (const auto& c : cases) {
        AddressTab page;
        page.state.interval = c.interval;
        ASSERT_TRUE(page.harness.click_item(c.button, [&] { page.harness.frame(page.draw); }));
        const auto budget = page.harness.scheduler().sleep_budget(page.harness.now());
        ASSERT_TRUE(budget) << c.button;
        EXPECT_LE(*budget, c.most) << c.button << " " << c.interval;
        EXPECT_GT(*budget, c.most - 50ms) << c.button << " " << c.interval;
    }
}

TEST(AddressToolbar, ADownLinkSaysReadsWaitAndOffersConnect) {
    using mb_engine::conn::ConnState;
    using mb_engine::model::RequestResult;
    struct Case {
        std::string name;
        ConnState link;
        std::optional<RequestResult> answer;  // none: the read waits
        bool note;
    };
    const Case cases[] = {
        {"waiting_disconnected", {ConnState::Disconnected{}}, std::nullopt, true},
        {"failed_read_after_failed_connect", {ConnState::Failed{"Connection refused", std::nullopt, 0}},
         RequestResult{RequestResult::Error{"not connected"}}, true},
        {"waiting_connected", {ConnState::Connected{}}, std::nullopt, false},
        {"waiting_connecting", {ConnState::Connecting{}}, std::nullopt, false},
        {"answered_then_disconnected", {ConnState::Disconnected{}}, RequestResult{RequestResult::Done{{7}, 1000}}, false},
    };
    const std::string note = "Notconnected.Readsandwriteswaitforthelink.";
    for (const auto& c : cases) {
        AddressTab page;
        ASSERT_TRUE(page.harness.click_item("Read", [&] { page.harness.frame(page.draw); })) << c.name;
        auto& live = PluginProbe::idle_state(*page.plugin).connections.front();
        live.state = c.link;
        if (c.answer) {
            mb_engine::model::RequestEntry e;
            e.request_id = page.reads().back().request_id;
            e.unit = 1;
            e.count = 1;
            e.result = *c.answer;
            live.requests.push_back(e);
        }
        page.harness.frame(page.draw);
        EXPECT_EQ(page.shown().find(note) != std::string::npos, c.note) << c.name << ":\n" << page.shown();
        EXPECT_EQ(page.harness.item("Connect").has_value(), c.note) << c.name;
        if (!c.note) continue;
        page.harness.click(page.harness.rect("Connect").centre(), page.draw);
        const auto& sent = mb_ui_test::PluginProbe::engine(*page.plugin).commands();
        EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const Command& command) {
            const auto* start = std::get_if<Command::Start>(&command.value);
            return start && start->id == "plant";
        })) << c.name << ": Connect asks the engine to connect";
    }
}
