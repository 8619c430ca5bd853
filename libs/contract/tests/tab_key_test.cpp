/*
 * Pins which parts of a TabKey make two keys the same tab: target, item and protocol tell keys
 * apart, the hint does not, and an absent target differs from an empty one. TabKey::matches and
 * the use as an unordered_map key have to agree on this. The last test checks that open_tab keeps
 * the order of the calls.
 */
#include <halvex/tab_key.hpp>

#include <gtest/gtest.h>

#include <unordered_map>
#include <vector>

namespace {

using halvex::TabKey;

TEST(TabKey, BuildersLeaveTheRestEmpty) {
    TabKey plain = TabKey::make("decoder");
    EXPECT_EQ(plain.kind, "decoder");
    EXPECT_FALSE(plain.target || plain.item || plain.hint || plain.protocol);

    TabKey empty_target = TabKey::with_target("device", "");
    // An ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(empty_target.target);
    EXPECT_EQ(*empty_target.target, "");
}

TEST(TabKey, MatchesOnIdentityOnly) {
    TabKey device = TabKey::with_target("device", "plc-1");
    device.item = "10";

    TabKey hinted = device;
    hinted.hint = "register 40001";
    EXPECT_TRUE(TabKey::matches(&device, hinted)) << "the hint is not part of the identity";

    EXPECT_FALSE(TabKey::matches(nullptr, device));
    EXPECT_FALSE(TabKey::matches(std::optional<TabKey>{}, device));
    EXPECT_TRUE(TabKey::matches(std::optional<TabKey>{device}, device));

    TabKey with_protocol = TabKey::make("map");
    with_protocol.protocol = halvex::ProtocolKind::Modbus;
    // A protocol on one side and none on the other already makes two different tabs.
    EXPECT_FALSE(TabKey::matches(&with_protocol, TabKey::make("map")));

    EXPECT_FALSE(TabKey::matches(TabKey::make("device"), TabKey::with_target("device", "")))
        << "an absent target and an empty one are different views";

    TabKey other_item = device;
    other_item.item = "11";
    EXPECT_FALSE(TabKey::matches(&device, other_item));
}

TEST(TabKey, IndexesPerTabStateIgnoringTheHint) {
    std::unordered_map<TabKey, int> state;
    TabKey key = TabKey::with_target("topics", "broker");
    state[key] = 1;
    TabKey hinted = key;
    hinted.hint = "sensors/#";
    // Needs both the hash and the equality to skip the hint; if equality compared it, the count
    // would be 0.
    EXPECT_EQ(state.count(hinted), 1u);
    state[TabKey::make("topics")] = 2;
    state[TabKey::with_target("topics", "")] = 3;
    // The three entries are target "broker", no target and target "". The hinted key was only
    // passed to count, which inserts nothing.
    EXPECT_EQ(state.size(), 3u);
}

TEST(TabKey, OpenTabAppendsToTheQueue) {
    std::vector<halvex::OpenTab> queue;
    halvex::open_tab(queue, TabKey::make("decoder"));
    halvex::open_tab(queue, TabKey::with_target("device", "plc-1"));
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0].key.kind, "decoder");
    EXPECT_EQ(queue[1].key.target, "plc-1");
}

}  // namespace
