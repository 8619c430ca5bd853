#include "frame_fixture.hpp"

#include "frame/dialogs/dialog_panels.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

namespace {

using namespace halvex;
using namespace halvex::frame;
using halvex_test::FakeRegistry;
using tessel_ui::Ui;
using tessel_ui::testing::Harness;
using testing::Return;

TEST(ExportRow, CountsConnectionsWithThePluralRule) {
    EXPECT_EQ(exported_text(1), "Exported 1 connection.");
    EXPECT_EQ(exported_text(0), "Exported 0 connections.");
    EXPECT_EQ(exported_text(3), "Exported 3 connections.");
}

TEST(ExportRow, TheButtonDoesNothingWhileBusy) {
    Harness h({{600, 200}});
    bool clicked = false;
    bool busy = false;
    auto body = [&](Ui& ui) { export_row(ui, clicked, busy, std::nullopt); };
    h.frame(body);
    const auto button = h.rect("Export to file…").centre();
    h.move_mouse(button);
    h.frame(body);
    h.mouse_down();
    h.frame(body);
    h.mouse_up();
    h.frame(body);
    EXPECT_TRUE(clicked) << "set in the frame of the click";
    h.frame(body);
    EXPECT_FALSE(clicked) << "and cleared in the next one";
    busy = true;
    h.click(button, body);
    EXPECT_FALSE(clicked);
}

TEST(ImportSelectAll, SelectsTheImportableEntriesOrClearsAll) {
    const std::vector<ImportEntry> entries{{"a", {}}, {"b", "already exists"}, {"c", {}}};
    std::set<std::size_t> selection{0};
    EXPECT_FALSE(all_selected(entries, selection));
    toggle_select_all(entries, selection);
    EXPECT_EQ(selection, (std::set<std::size_t>{0, 2}));
    EXPECT_TRUE(all_selected(entries, selection));
    toggle_select_all(entries, selection);  // all were selected: cleared, picked ones too
    EXPECT_TRUE(selection.empty());

    const std::vector<ImportEntry> blocked{{"a", "bad"}, {"b", "bad"}};
    std::set<std::size_t> none;
    EXPECT_FALSE(all_selected(blocked, none)) << "nothing selectable is never all selected";
    Harness h({{400, 200}});
    auto body = [&](Ui& ui) { import_select_all(ui, blocked, none); };
    h.frame(body);
    ASSERT_TRUE(h.item("Select all"));
    h.click(h.rect("Select all").centre(), body);
    EXPECT_TRUE(none.empty()) << "disabled";

    std::set<std::size_t> picked{2};
    auto live = [&](Ui& ui) { import_select_all(ui, entries, picked); };
    h.frame(live);
    h.click(h.rect("Select all").centre(), live);
    EXPECT_EQ(picked, (std::set<std::size_t>{0, 2}));
}

TEST(DiscoverHint, APickReplacesTheEarlierOne) {
    FakeRegistry fake{{{ProtocolKind::Modbus, {}}, {ProtocolKind::Mqtt, {}}}};
    ProtocolAction ports;
    ports.title = "Scan for serial ports";
    ports.command = nav::Command{"ports"};
    ports.icon = tessel_ui::icons::usb;
    ProtocolAction brokers = ports;
    brokers.title = "Find MQTT brokers (mDNS)";
    brokers.command = nav::Command{"discover"};
    ON_CALL(*fake.fakes[0], discover_action()).WillByDefault(Return(ports));
    ON_CALL(*fake.fakes[1], discover_action()).WillByDefault(Return(brokers));
    Harness h({{800, 400}});
    DiscoveryPick pick;
    auto body = [&](Ui& ui) { discover_hint(ui, fake.registry, pick); };
    auto choose = [&](std::string_view entry) {
        h.frame(body);
        h.click(h.rect("discover-hint").centre(), body);
        h.frame(body);
        h.frame(body);
        ASSERT_TRUE(h.item(entry));
        h.click(h.rect(entry).centre(), body);
    };
    choose("Scan for serial ports");
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->first, 0u);
    choose("Find MQTT brokers (mDNS)");
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->first, 1u);
    EXPECT_EQ(std::get<nav::Command>(pick->second).command, "discover");
}

TEST(DemoProtocolChoice, AClickChoosesTheKindUnlessLocked) {
    Harness h({{600, 200}});
    std::uint8_t kind = 0;
    bool locked = false;
    auto body = [&](Ui& ui) { demo_protocol_choice(ui, locked, kind); };
    h.frame(body);
    // The chips follow the "Protocol" caption (12 points, 10 points apart) inside the track.
    tessel_ui::Fonts& fonts = h.ctx().fonts();
    const auto& c = h.ctx().colours();
    float x = fonts.layout(tessel_ui::TextJob::simple("Protocol", tessel_ui::FontId::proportional(12), c.text))->size.x +
              10 + 2;
    std::vector<float> centres;
    for (const char* label : {"Modbus", "OPC UA", "MQTT"}) {
        tessel_ui::widgets::seg::Segment<std::uint8_t> segment;
        segment.label = label;
        const float width = tessel_ui::widgets::seg::chip_layout(fonts, segment, c.text, c.text_muted).width;
        centres.push_back(x + width / 2);
        x += width + 2;
    }
    h.click({centres[2], 14}, body);
    EXPECT_EQ(kind, 2);
    h.click({centres[1], 14}, body);
    EXPECT_EQ(kind, 1);
    locked = true;
    h.click({centres[0], 14}, body);
    EXPECT_EQ(kind, 1) << "the choice is locked";
}

}  // namespace
