/*
 * Checks the explorer's lookups on plain values, with no plug-in or server running: the key made
 * from a site's name, the tree nodes opened per connection, and the connections offered for a
 * choice. Each test builds its own input, so none depends on another having run.
 */
#include <opc_ui/address_space/explorer_rows.hpp>
#include <opc_ui/address_space/flatten.hpp>

#include <gtest/gtest.h>

namespace {

namespace address_space = opc_ui::address_space;

// Only the identifier is set. The namespace keeps its default, so two of these nodes differ by
// number alone.
opc_core::NodeId numeric_node(std::uint32_t id) {
    opc_core::NodeId node;
    node.identifier = id;
    return node;
}

TEST(ExplorerLookups, SiteKeys) {
    // "Hall 3 / Line B" shows a run of separators becoming one dash. "//--" leaves nothing to
    // build a key from, so it falls back to "site", as the empty name does.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Hall 3 / Line B", "hall-3-line-b"}, {"Unsorted", "unsorted"}, {"//--", "site"}, {"", "site"}};
    for (auto [name, key] : cases) EXPECT_EQ(address_space::site_key(name), key) << name;
}

TEST(ExplorerLookups, BrowseNodesArePerConnectionAndASecondToggleCollapses) {
    address_space::BrowseTree tree;
    EXPECT_TRUE(address_space::toggle_browse_node(tree, "plant", numeric_node(85)));
    EXPECT_TRUE(address_space::toggle_browse_node(tree, "lab", numeric_node(85)));
    EXPECT_TRUE(address_space::toggle_browse_node(tree, "plant", numeric_node(2253)));
    EXPECT_EQ(address_space::browse_nodes_of(tree, "plant"), (std::vector{numeric_node(85), numeric_node(2253)}));
    EXPECT_EQ(address_space::browse_nodes_of(tree, "lab"), std::vector{numeric_node(85)});
    // The return value tells the new state: true after opening, false after this second toggle
    // closes the node.
    EXPECT_FALSE(address_space::toggle_browse_node(tree, "plant", numeric_node(85)));
    EXPECT_EQ(address_space::browse_nodes_of(tree, "plant"), std::vector{numeric_node(2253)});
    EXPECT_EQ(address_space::browse_nodes_of(tree, "lab"), std::vector{numeric_node(85)}) << "the other connection keeps it";
    // "pla" is a prefix of "plant", so a lookup that matched connection ids by their beginning
    // would fail here.
    EXPECT_TRUE(address_space::browse_nodes_of(tree, "pla").empty());
}

TEST(ExplorerLookups, OnlyConnectedRowsAreOffered) {
    using Tone = opc_ui::live::StateTone;
    std::vector<opc_ui::live::ConnSnapshot> rows(4);
    const std::pair<std::string_view, Tone> states[] = {
        {"a", Tone::Connected}, {"b", Tone::Connecting}, {"c", Tone::Untrusted}, {"d", Tone::Connected}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].id = std::string(states[i].first);
        rows[i].name = "Server " + rows[i].id;
        rows[i].state_tone = states[i].second;
    }
    // Only "d" gets namespaces, so finding "urn:d" in the second choice shows that the list
    // travels with its own row after "b" and "c" are dropped.
    rows[3].namespaces = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"urn:d"});
    const auto choices = address_space::connected_choices(rows);
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].id, "a");
    EXPECT_EQ(choices[1].name, "Server d");
    ASSERT_TRUE(choices[1].namespaces);
    EXPECT_EQ(*choices[1].namespaces, std::vector<std::string>{"urn:d"});
}

}  // namespace
