/*
 * Pins down two small rule sets: which strings may serve as a profile id and how a free-form name
 * becomes an unused one, and how workspace tabs map to names and keys. The id tests lean on each
 * other, since what unique_profile_id makes has to pass valid_profile_id. Tab names are matched
 * with their exact case.
 */
#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/plugin/ids.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ProfileIds, ValidIdsAreSmallLettersDigitsAndDashes) {
    for (const char* id : {"broker", "mqsim", "line-2", "a", "-"}) EXPECT_TRUE(mqtt_ui::plugin::valid_profile_id(id)) << id;
    for (const char* id : {"", "Broker", "a/b", "../x", "a b", "a:b", "caf\xc3\xa9", "a_b"})
        EXPECT_FALSE(mqtt_ui::plugin::valid_profile_id(id)) << id;
}

TEST(ProfileIds, NewIdsFromNames) {
    // The dash is three UTF-8 bytes between spaces; the whole run becomes one '-', and the final
    // '!' leaves none at the end.
    EXPECT_EQ(mqtt_ui::plugin::unique_profile_id("Line 2 \xe2\x80\x94 Main Broker!", {}), "line-2-main-broker");
    EXPECT_EQ(mqtt_ui::plugin::unique_profile_id("***", {}), "broker");
    EXPECT_EQ(mqtt_ui::plugin::unique_profile_id("", {}), "broker");
    std::vector<mqtt_ui::store::Profile> saved(2);
    saved[0].id = "broker";
    saved[1].id = "broker-2";
    EXPECT_EQ(mqtt_ui::plugin::unique_profile_id("Broker", saved), "broker-3");
    const std::vector<std::string> taken = {"broker-3"};
    // Both lists count: saved rules out broker and broker-2, taken rules out broker-3.
    EXPECT_EQ(mqtt_ui::plugin::unique_profile_id("broker", saved, taken), "broker-4");
    // Every id it makes passes the check applied to ids read from a file.
    EXPECT_TRUE(mqtt_ui::plugin::valid_profile_id(mqtt_ui::plugin::unique_profile_id("Ä/../x", saved)));
}

TEST(WorkspaceTabs, NamesAreExactAndKeysCarryTheConnection) {
    EXPECT_EQ(mqtt_ui::plugin::tab_from_name("sim"), mqtt_ui::plugin::WorkspaceTab::Sim);
    EXPECT_EQ(mqtt_ui::plugin::tab_from_name("session"), mqtt_ui::plugin::WorkspaceTab::Session);
    EXPECT_FALSE(mqtt_ui::plugin::tab_from_name("Sim"));
    EXPECT_FALSE(mqtt_ui::plugin::tab_from_name("SESSION"));
    const auto key = mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Topics, "mqsim");
    EXPECT_EQ(key.kind, "topics");
    EXPECT_EQ(key.target, "mqsim");
    EXPECT_FALSE(key.item);
    EXPECT_EQ(mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Map, "").target, "");
}

}  // namespace
