// A node proposed as a project tag: the proposal from the snapshot's rows, the dispatcher's answer
// to the user's action, and the road of a proposed tag back into the project tags subscription,
// which must find the same node from the address the proposal wrote.
#include "setup_run.hpp"

#include <opc_ui_testing/plugin_probe.hpp>
#include <opc_ui/proto/tags.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using opc_core::NodeId;
namespace shared = opc_engine::engine::shared;
using opc_ui_test::units;
namespace engine = opc_engine::engine;
using opc_ui_test::SetupRun;
namespace items = opc_ui::items;
namespace live = opc_ui::live;
namespace proto = opc_ui::proto;
namespace project = halvex::project;

// Its namespace index 2 counts into proposal_namespaces, where entry 2 is urn:example:water-plant.
// That is why the expected address for this node reads
// nsu=urn:example:water-plant;s=Intake.P101.Speed while its node text keeps ns=2.
const NodeId proposal_speed{2, std::string("Intake.P101.Speed")};

// A nullopt owner builds a row that has none, which is a different case from an owner whose text
// gives no slug, such as "· ·". Both end in an id without a prefix.
items::SnapshotItem proposal_item(NodeId node, std::optional<std::string> owner, std::string units) {
    auto row = std::make_shared<items::ItemRow>();
    row->node = std::move(node);
    row->owner = std::move(owner);
    row->units = std::move(units);
    return {row};
}

// A nonzero is_events makes this the alarms row. A node listed only there counts as not monitored:
// its owner and units stay out of the proposal.
items::SubscriptionRow proposal_subscription(std::vector<items::SnapshotItem> items, std::uint8_t is_events = 0) {
    items::SubscriptionRow sub;
    sub.items = std::move(items);
    sub.is_events = is_events;
    return sub;
}

// The namespace list is always allocated here, so passing {} gives an empty list and not a null
// pointer. The table needs both: namespace 0 is written without a URI even with an empty list, and
// a row with no list at all gives no proposal for namespace 2.
live::ConnSnapshot proposal_connection(std::string id, std::vector<std::string> namespaces,
                              std::vector<items::SubscriptionRow> subscriptions = {}) {
    live::ConnSnapshot row;
    row.id = std::move(id);
    row.namespaces = std::make_shared<const std::vector<std::string>>(std::move(namespaces));
    row.subscriptions = std::move(subscriptions);
    return row;
}

// The position is the namespace index, so the order matters: index 2 is the plant's URI and index
// 3 is the first one past the end, which both the table and the toast test use as the unnamed
// namespace.
const std::vector<std::string> proposal_namespaces{"http://opcfoundation.org/UA/", "urn:local", "urn:example:water-plant"};

TEST(TagSlug, KeepsAsciiLettersAndDigitsJoinedBySingleUnderscores) {
    const struct {
        const char* text;
        const char* slug;
    } cases[] = {
        {"Intake P101 / Speed", "intake_p101_speed"},
        {"Druck Überlauf", "druck_berlauf"},  // letters outside ASCII separate
        {"  --Level__", "level"},
        {"a..b", "a_b"},
        {"MAX9", "max9"},
        {" / - ", ""},
        {"", ""},
    };
    // A run of separators gives one underscore between words and none at the ends: in "Druck
    // Überlauf" the space and the bytes of the Ü collapse together, giving druck_berlauf. Text
    // with no letter or digit gives an empty slug.
    for (const auto& c : cases) EXPECT_EQ(proto::tag_slug(c.text), c.slug) << c.text;
}

TEST(TagProposal, FromTheSnapshotRows) {
    // One ordinary subscription holding proposal_speed, on the connection the loop asks about.
    // Cases that vary the owner or the units start from this.
    const auto monitored = [](std::optional<std::string> owner, std::string units) {
        return proposal_connection("plant", proposal_namespaces, {proposal_subscription({proposal_item(proposal_speed, std::move(owner), std::move(units))})});
    };
    // Only the id is set, so the namespaces pointer keeps its default, unlike
    // proposal_connection("plant", {}).
    live::ConnSnapshot without_namespaces;
    without_namespaces.id = "plant";
    // The expected id is the owner's slug, a dot and the text's slug; without an owner slug the
    // dot goes too. With an owner the dot stays even when the text has no slug, hence
    // "intake_p101." for " / ". Where id is none, the remaining expectations are left empty
    // because the loop never reads them.
    const struct {
        const char* what;
        live::ConnSnapshot row;
        NodeId node;
        const char* text;
        std::optional<const char*> id;  // none: no proposal
        const char* units;
        const char* node_text;
        const char* address;
    } cases[] = {
        {"monitored with an owner", monitored("Intake.P101", "rpm"), proposal_speed, "Speed", "intake_p101.speed", "rpm",
         "ns=2;s=Intake.P101.Speed", "nsu=urn:example:water-plant;s=Intake.P101.Speed"},
        {"not monitored", proposal_connection("plant", proposal_namespaces), proposal_speed, "Speed", "speed", "",
         "ns=2;s=Intake.P101.Speed", "nsu=urn:example:water-plant;s=Intake.P101.Speed"},
        {"a text of separators only", monitored("Intake.P101", ""), proposal_speed, " / ", "intake_p101.", "",
         "ns=2;s=Intake.P101.Speed", "nsu=urn:example:water-plant;s=Intake.P101.Speed"},
        {"monitored without an owner", monitored(std::nullopt, "rpm"), proposal_speed, "Pump speed", "pump_speed", "rpm",
         "ns=2;s=Intake.P101.Speed", "nsu=urn:example:water-plant;s=Intake.P101.Speed"},
        {"an owner without a slug", monitored("· ·", "rpm"), proposal_speed, "Speed", "speed", "rpm", "ns=2;s=Intake.P101.Speed",
         "nsu=urn:example:water-plant;s=Intake.P101.Speed"},
        {"the same identifier of another kind", monitored("Intake.P101", "rpm"), NodeId{2, std::uint32_t{7}}, "Speed",
         "speed", "", "ns=2;i=7", "nsu=urn:example:water-plant;i=7"},
        {"only the alarms row has the node",
         proposal_connection("plant", proposal_namespaces, {proposal_subscription({proposal_item(proposal_speed, "Intake.P101", "rpm")}, 1)}), proposal_speed, "Speed",
         "speed", "", "ns=2;s=Intake.P101.Speed", "nsu=urn:example:water-plant;s=Intake.P101.Speed"},
        {"the first subscription's item wins",
         proposal_connection("plant", proposal_namespaces,
                    {proposal_subscription({proposal_item(NodeId{2, std::uint32_t{1}}, "Other", "bar")}),
                     proposal_subscription({proposal_item(proposal_speed, "Intake.P101", "rpm")}), proposal_subscription({proposal_item(proposal_speed, "Pump", "Hz")})}),
         proposal_speed, "Speed", "intake_p101.speed", "rpm", "ns=2;s=Intake.P101.Speed",
         "nsu=urn:example:water-plant;s=Intake.P101.Speed"},
        {"namespace 0 has no URI part", proposal_connection("plant", {}), NodeId{0, std::uint32_t{2258}}, "CurrentTime",
         "currenttime", "", "i=2258", "i=2258"},
        {"a URI with ; and % in it", proposal_connection("plant", {"http://opcfoundation.org/UA/", "urn:a;b%c"}),
         NodeId{1, std::uint32_t{7}}, "Seven", "seven", "", "ns=1;i=7", "nsu=urn:a%3Bb%25c;i=7"},
        {"a namespace past the list", proposal_connection("plant", proposal_namespaces), NodeId{3, std::uint32_t{1}}, "Speed",
         std::nullopt, "", "", ""},
        {"no namespace list at all", without_namespaces, proposal_speed, "Speed", std::nullopt, "", "", ""},
        {"another connection", proposal_connection("line", proposal_namespaces), proposal_speed, "Speed", std::nullopt, "", "", ""},
    };
    for (const auto& c : cases) {
        const std::vector<live::ConnSnapshot> rows{c.row};
        // The connection asked for is "plant" in every case, so the row with id "line" must yield
        // no proposal although its namespaces would resolve the node.
        const auto proposal = proto::propose_tag(rows, "plant", c.node, c.text);
        // Fatal on a mismatch, because the lines below dereference both the proposal and the
        // expected id.
        ASSERT_EQ(proposal.has_value(), c.id.has_value()) << c.what;
        if (!proposal) continue;
        EXPECT_EQ(proposal->connection, "plant") << c.what;
        EXPECT_EQ(proposal->id, *c.id) << c.what;
        EXPECT_EQ(proposal->units, c.units) << c.what;
        EXPECT_EQ(proposal->node_text, c.node_text) << c.what;
        // The URI part ends at a semicolon, so one inside the URI has to be escaped, and the
        // percent sign as well: urn:a;b%c becomes urn:a%3Bb%25c.
        EXPECT_EQ(proposal->address.node, c.address) << c.what;
    }
}

// "plant" connected, with the namespace list its server sent.
struct ProposeRun : SetupRun {
    ProposeRun() : SetupRun(750) {
        connect_with({});
        // The record for "plant" must already exist, so connect_with comes first; the list is then
        // written straight into the engine's shared state, as no server sends one here.
        opc_ui_test::PluginProbe::live(*plugin).shared->write([&](shared::State& s, std::uint64_t) {
            s.connection(conn("plant"))->namespace_uris = proposal_namespaces;
        });
        for (int i = 0; i < 4; ++i) tick();  // the setup is done and the snapshot has the list
    }
    // What the shell was handed by one frame that performs the action.
    std::vector<halvex::PluginRequest> answer(opc_ui::action::AddProjectTag a) {
        // Requests left from earlier frames are dropped first, and the exchange leaves the host's
        // list empty again, so the result holds only what this one frame asked for.
        host.requests.clear();
        opc_ui_test::PluginProbe::queue(*plugin, std::move(a));
        tick();
        return std::exchange(host.requests, {});
    }
    // The nodes of the CreateSubscription and AddItems commands sent to "plant" since the last call.
    std::vector<NodeId> asked_nodes() {
        // sent_commands gives the whole list each time; `seen` marks how much of it earlier calls
        // have covered, and only the rest is searched.
        const auto all = sent_commands();
        std::vector<NodeId> out;
        for (std::size_t i = seen; i < all.size(); ++i) {
            // A node can be asked for along with a new subscription or added to an existing one.
            // Both count, so the tests don't depend on which way the upkeep chooses.
            if (const auto* c = std::get_if<engine::CreateSubscription>(&all[i]))
                for (const auto& r : c->items) out.push_back(r.node);
            if (const auto* a = std::get_if<engine::AddItems>(&all[i]))
                for (const auto& r : a->items) out.push_back(r.node);
        }
        seen = all.size();
        return out;
    }
    // Starts at 0, so the first call also returns whatever the setup asked for.
    std::size_t seen = 0;
    std::vector<project::ProjectTag> tags;  // the project's, as the shell hands them
};

TEST(TagProposal, ANamespaceTheServerDidNotNameIsAWarning) {
    ProposeRun run;
    // The server's list has three entries: namespace 3 is not among them.
    const auto requests = run.answer({NodeId{3, std::string("Tank")}, "plant", "Tank"});
    // Exactly one request: the warning comes instead of an AddTag, not beside it.
    ASSERT_EQ(requests.size(), 1u);
    const auto* toast = std::get_if<halvex::request::ShowToast>(&requests[0]);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->title, "Not a tag yet");
    EXPECT_EQ(toast->body, "The server has not said this node's namespace URI");
    EXPECT_EQ(toast->icon, std::string(tessel_ui::icons::tag));
    EXPECT_EQ(toast->kind, halvex::Tone::Warning);
}

// The proposal's address, taken into the project as the shell would, comes back through the
// project tags upkeep as the very node that was proposed.
TEST(TagProposal, AProposedTagIsReadThroughTheProjectTags) {
    ProposeRun run;
    // Called for its side effect: it moves `seen` past the setup's commands, so the check at the
    // end sees only what the new tag caused.
    run.asked_nodes();
    const auto requests = run.answer({proposal_speed, "plant", "Speed"});
    ASSERT_EQ(requests.size(), 1u);
    const auto* add = std::get_if<halvex::request::AddTag>(&requests[0]);
    ASSERT_NE(add, nullptr);
    // The label is the id until the user names the tag in the shell's form.
    const project::OpcUaAddress address{"nsu=urn:example:water-plant;s=Intake.P101.Speed"};
    // No owner prefix and no units, as in the table's "not monitored" case.
    EXPECT_EQ(add->prefill, (project::ProjectTag{"speed", "speed", "plant", "", address}));

    // Plays the shell's part: the prefill is handed back unchanged as the project's only tag, and
    // the next frame has to act on it.
    run.tags = {add->prefill};
    run.host.ctx.tags = run.tags;
    run.tick();
    // The tag carries a URI and no index, so getting proposal_speed back means the URI was
    // resolved to index 2 through the connection's list. Comparing whole vectors also fails on a
    // second request for the node or on any other node.
    EXPECT_EQ(run.asked_nodes(), std::vector<NodeId>{proposal_speed});
    EXPECT_TRUE(run.entry().project_tags.has_value());
}

}  // namespace
