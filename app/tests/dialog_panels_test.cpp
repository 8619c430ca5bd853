#include "frame_fixture.hpp"

#include "frame/dialog_panels.hpp"

#include <tessel_ui/icons.hpp>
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

}  // namespace
