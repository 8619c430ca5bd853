// The project tags subscription as the tick keeps it, against the real plug-in whose connection
// records every command; the project's tags are handed in as the application hands them.
#include "setup_run.hpp"

#include <opc_ui/frame/project_tags.hpp>

namespace {

using opc_core::NodeId;
using opc_ui_test::Texts;
namespace shared = opc_engine::engine::shared;
using opc_ui_test::SetupRun;
namespace project = halvex::project;

project::ProjectTag project_tag(std::string id, std::string connection, std::string node) {
    project::ProjectTag t;
    t.id = id;
    t.label = std::move(id);
    t.connection = std::move(connection);
    t.address = project::OpcUaAddress{std::move(node)};
    return t;
}

struct TagsRun : SetupRun {
    std::vector<project::ProjectTag> tags;
    std::size_t seen = 0;  // commands already looked at

    TagsRun() : SetupRun(750) {
        connect_with({});
        opc_ui_test::PluginProbe::live(*plugin).shared->write([&](shared::State& s, std::uint64_t) {
            s.connection(conn("plant"))->namespace_uris = {"http://opcfoundation.org/UA/", "urn:local", "urn:plant", "urn:other"};
        });
        for (int i = 0; i < 4; ++i) tick();  // the setup is done
        new_commands();
    }
    // Hands the tags over and lets the upkeep run at once.
    void set(std::vector<project::ProjectTag> t) {
        tags = std::move(t);
        host.ctx.tags = tags;
        tick();
    }
    // The subscription commands on "plant" since the last call.
    Texts new_commands() {
        Texts all = sent();
        Texts out;
        for (std::size_t i = seen; i < all.size(); ++i)
            for (const char* kind : {"CreateSubscription", "AddItems", "RemoveItems", "DeleteSubscription"})
                if (all[i].starts_with(kind)) out.push_back(all[i]);
        seen = all.size();
        return out;
    }
    std::optional<opc_engine::SubId> own() { return entry().project_tags; }
    std::string own_text() { return std::to_string(own()->value); }
};

// A user's subscription that happens to carry the name is neither filled, emptied nor deleted.
TEST(ProjectTags, AUserSubscriptionOfTheSameNameIsLeftAlone) {
    TagsRun run;
    run.perform({opc_ui::action::CreateSubscription{1000, -1, "plant", "Project tags", {opc_ui_test::plant("X")}}});
    const opc_engine::SubId users = run.entry().subscriptions.back().sub;
    run.engine_has("plant", users, 1000, {opc_ui_test::plant("X")});
    run.new_commands();

    run.set({project_tag("x", "plant", "nsu=urn:plant;s=X"), project_tag("y", "plant", "nsu=urn:plant;s=Y")});
    ASSERT_TRUE(run.own());
    EXPECT_NE(*run.own(), users);
    EXPECT_EQ(run.new_commands(), (Texts{"CreateSubscription " + run.own_text() + " every 750 with 1"}));
    const opc_engine::SubId own = *run.own();
    run.engine_has("plant", own, 750, {opc_ui_test::plant("Y")});

    run.set({});
    EXPECT_EQ(run.new_commands(), (Texts{"DeleteSubscription " + std::to_string(own.value)}));
    EXPECT_FALSE(run.own());
    EXPECT_EQ(run.entry().subscriptions.size(), 1u);
    EXPECT_EQ(run.entry().subscriptions.front().sub, users);
}

TEST(ProjectTags, FollowsTheProjectsNodes) {
    TagsRun run;
    const opc_engine::SubId tank = run.create("Tank", {opc_ui_test::plant("Level")});
    run.engine_has("plant", tank, 1000, {opc_ui_test::plant("Level")});
    run.new_commands();

    // Monitored elsewhere, on another server, not a node, a namespace the server lacks: nothing.
    run.set({project_tag("level", "plant", "nsu=urn:plant;s=Level"), project_tag("far", "lab", "nsu=urn:plant;s=A"),
             project_tag("bad", "plant", "Level"), project_tag("lost", "plant", "nsu=urn:gone;s=A")});
    EXPECT_EQ(run.new_commands(), Texts{});
    EXPECT_FALSE(run.own());
    EXPECT_EQ(run.frames(), Texts{});

    run.set({project_tag("a", "plant", "nsu=urn:plant;s=A"), project_tag("b", "plant", "nsu=urn:other;i=7")});
    ASSERT_TRUE(run.own());
    const std::string own = run.own_text();
    EXPECT_EQ(run.new_commands(), (Texts{"CreateSubscription " + own + " every 750 with 2"}));
    run.engine_has("plant", *run.own(), 750, {opc_ui_test::plant("A"), NodeId{3, std::uint32_t{7}}});
    const auto handles = run.handles("plant", *run.own());

    // Asked for already and still wanted: not asked for again while the subscription lives.
    run.harness.advance(0.6);
    run.tick();
    EXPECT_EQ(run.new_commands(), Texts{});

    // One tag more and one less in the same run: the addition first.
    run.set({project_tag("a", "plant", "nsu=urn:plant;s=A"), project_tag("c", "plant", "nsu=urn:plant;s=C")});
    EXPECT_EQ(run.new_commands(), (Texts{"AddItems " + own + ": ns=2;s=C sampling -1 queue 2",
                                         "RemoveItems " + own + ": " + std::to_string(handles[1].value)}));

    // The last project node gone: the subscription goes, its items with it.
    run.set({project_tag("level", "plant", "nsu=urn:plant;s=Level")});
    EXPECT_EQ(run.new_commands(), (Texts{"DeleteSubscription " + own}));
    EXPECT_FALSE(run.own());
}

TEST(ProjectTags, RunsTwiceASecondUnlessTheTagsChange) {
    TagsRun run;
    run.set({project_tag("a", "plant", "nsu=urn:plant;s=A")});
    const double first = opc_ui_test::PluginProbe::tags_upkeep(*run.plugin).checked_at;
    run.harness.advance(0.3);
    run.tick();
    EXPECT_EQ(opc_ui_test::PluginProbe::tags_upkeep(*run.plugin).checked_at, first);
    run.set({project_tag("a", "plant", "nsu=urn:plant;s=A"), project_tag("b", "plant", "nsu=urn:plant;s=B")});
    EXPECT_GT(opc_ui_test::PluginProbe::tags_upkeep(*run.plugin).checked_at, first);
    EXPECT_LT(opc_ui_test::PluginProbe::tags_upkeep(*run.plugin).checked_at - first, 0.5);
    const double second = opc_ui_test::PluginProbe::tags_upkeep(*run.plugin).checked_at;
    run.harness.advance(0.5);
    run.tick();
    EXPECT_GT(opc_ui_test::PluginProbe::tags_upkeep(*run.plugin).checked_at, second);
}

// The tags' values feed the application's pages, so the engine wakes the window for them with no
// view of ours shown.
TEST(ProjectTags, TheirSubscriptionIsAlwaysInTheFocus) {
    TagsRun run;
    run.set({project_tag("a", "plant", "nsu=urn:plant;s=A")});
    ASSERT_TRUE(run.own());
    run.tick();
    ASSERT_TRUE(opc_ui_test::PluginProbe::last_focus(*run.plugin));
    EXPECT_EQ(opc_ui_test::PluginProbe::last_focus(*run.plugin)->subscriptions, (std::vector<opc_engine::SubId>{*run.own()}));
}

}  // namespace
