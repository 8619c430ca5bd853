// The resolution summary of a watch list against a server's namespace array: which items it
// cannot place and why, and when the list was made on another server.
#include <opc_ui/watch_list/resolution.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace wl = opc_core::watchlist;
using opc_ui::watch_list::UnresolvedRow;

// Only the node and the label vary in these tests; the three other optional settings stay unset.
wl::WatchItem watch_item(wl::NodeRef node, std::optional<std::string> label = std::nullopt) {
    return {std::move(node), std::move(label), std::nullopt, std::nullopt, std::nullopt};
}

wl::WatchList plant_list(std::string application_uri) {
    wl::WatchList list;
    list.application_uri = std::move(application_uri);
    list.namespaces = {{"plant", "urn:plant"}};
    // One item for each way to name a node: a declared alias, a URI that none of the server arrays
    // contains, an undeclared alias, and a plain id without a namespace. Their order fixes the
    // indices 0 to 3 expected in the unresolved rows.
    list.items = {
        watch_item({wl::NodeRef::Alias{"plant", std::string("Tank1.Level")}}, "Tank level"),
        watch_item({wl::NodeRef::Uri{"urn:gone", std::uint32_t{12}}}),
        watch_item({wl::NodeRef::Alias{"pump", std::string("P1")}}, "Pump"),
        watch_item({wl::NodeRef::Plain{std::uint32_t{2258}}}),
    };
    return list;
}

struct MismatchCase {
    const char* name;
    std::string application_uri;
    std::vector<std::string> namespaces;
    // The list's own application URI when it was made on another server, otherwise nothing.
    std::optional<std::string> mismatch;
};

// In OPC UA, entry 1 of the NamespaceArray is the server's own URI, and the list's URI is compared
// with that. An array with one entry, or a list with an empty URI, gives nothing to compare, so no
// mismatch is expected.
const MismatchCase mismatch_cases[] = {
    {"same_server", "urn:plant:server", {"http://opcfoundation.org/UA/", "urn:plant:server", "urn:plant"}, std::nullopt},
    {"other_server", "urn:old", {"http://opcfoundation.org/UA/", "urn:plant:server", "urn:plant"}, "urn:old"},
    {"one_entry_array", "urn:old", {"http://opcfoundation.org/UA/"}, std::nullopt},
    {"empty_uri_in_file", "", {"http://opcfoundation.org/UA/", "urn:plant:server", "urn:plant"}, std::nullopt},
};

class WatchResolution : public testing::TestWithParam<MismatchCase> {};

TEST_P(WatchResolution, RowsCountsAndTheServerMismatch) {
    const auto& c = GetParam();
    opc_ui::live::ConnSnapshot conn;
    conn.id = "plant";
    conn.name = "Plant";
    const auto got = opc_ui::watch_list::resolution_for(plant_list(c.application_uri), conn, c.namespaces);
    EXPECT_EQ(got.server_mismatch, c.mismatch);
    EXPECT_EQ(got.connection, "plant");
    EXPECT_EQ(got.connection_name, "Plant");
    EXPECT_EQ(got.item_count, 4u);
    // Just the arrays with three entries contain urn:plant. There the alias item and the plain id
    // resolve, which makes 2; with the one-entry array the plain id alone does.
    const bool plant_known = c.namespaces.size() == 3;
    EXPECT_EQ(got.resolved_count, plant_known ? 2u : 1u) << "namespace 0 always resolves";
    // The rows follow the item order, and the second field is the item's index in the list. An
    // item without a label is named by its identifier, as in "i=12".
    std::vector<UnresolvedRow> rows;
    if (!plant_known) rows.push_back({"Tank level", 0, "namespace urn:plant is not in this server's NamespaceArray"});
    rows.push_back({"i=12", 1, "namespace urn:gone is not in this server's NamespaceArray"});
    rows.push_back({"Pump", 2, "the alias `pump` is not declared"});
    EXPECT_EQ(got.unresolved, rows);
}

INSTANTIATE_TEST_SUITE_P(Servers, WatchResolution, testing::ValuesIn(mismatch_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Even without items or a filled connection the summary is a valid one, with zero counts and no
// rows.
TEST(WatchResolution, AListWithoutItemsResolvesNothingAndMissesNothing) {
    wl::WatchList empty;
    const std::vector<std::string> namespaces{"http://opcfoundation.org/UA/", "urn:s"};
    const auto got = opc_ui::watch_list::resolution_for(empty, {}, namespaces);
    EXPECT_TRUE(got.unresolved.empty());
    EXPECT_EQ(got.item_count, 0u);
    EXPECT_EQ(got.resolved_count, 0u);
}

}  // namespace
