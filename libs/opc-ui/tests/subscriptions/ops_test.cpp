// The subscription operations' own bookkeeping over an engine without servers: what a creation
// lists and defines, and what an interval change tells when it cannot be sent.
#include "live_fixture.hpp"
#include "toast_fields.hpp"

#include <opc_ui/subscriptions/dialog.hpp>
#include <opc_ui/subscriptions/flow.hpp>

#include <opc_engine/engine/engine.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

using halvex::request::ShowToast;
using opc_ui::live::toast;
using opc_ui_test::toast_fields;
using opc_ui::subscriptions::create_subscription;
using opc_ui::subscriptions::delete_subscription;
using opc_ui::subscriptions::FormMode;
using opc_ui::subscriptions::set_publishing_interval;
using opc_ui::subscriptions::subscription_form;
using opc_ui::subscriptions::SubsState;
namespace engine = opc_engine::engine;

// A real engine is started in a temporary directory and given one connection entry, "p1", which
// never connects. The operations are then called directly on the live state. A creation writes to
// several places of that state at once (the entry's subscriptions and definitions, the name map
// and the revision), and the tests check that they agree. Interval changes report through the
// notices list, so its content, or its emptiness, is the result to check.
struct SubsOpsLink {
    // Members are destroyed in reverse order, so the directory is removed only after live, to
    // which the engine is attached.
    hvx_test::TempDir dir;
    opc_ui::live::LiveLink live;
    SubsState subs;
    std::vector<ShowToast> notices;

    SubsOpsLink() {
        engine::StartInputs inputs;
        inputs.pki_root = dir / "pki";
        inputs.prepare_certificate = false;
        auto started = engine::EngineHandle::start(std::move(inputs));
        // GoogleTest's fatal assertions cannot be used in a constructor. A throw ends the test
        // that builds the link and reports the engine's own error text.
        if (!started) throw std::runtime_error(started.error());
        opc_ui::live::attach_engine(live, std::move(*started));
        live.live_entries.push_back(opc_ui_test::entry("p1"));
        // The id is asked from the engine, so attach_engine has to come before this line.
        live.live_entries.back().conn = live.engine->next_conn_id();
    }
};

TEST(SubsOps, ACreationListsTheSubscriptionAndDefinesOnlyOneWithItems) {
    SubsOpsLink link;
    // Taken before the first creation, so that the sum at the end counts only the two creations.
    const auto revision = link.live.ui_revision;
    const auto empty = create_subscription(link.live, "p1", "Empty", {}, 500, -1);
    const opc_core::NodeId node{2, std::string("Pump.Speed")};
    const auto pumps = create_subscription(link.live, "p1", "Pumps", {node}, 250, 100);
    // Both results are dereferenced below, so both are required here.
    ASSERT_TRUE(empty && pumps);
    EXPECT_NE(*empty, *pumps);
    const auto& entry = *link.live.entry("p1");
    ASSERT_EQ(entry.subscriptions.size(), 2u);
    EXPECT_EQ(entry.subscriptions[0].name, "Empty");
    EXPECT_EQ(entry.subscriptions[0].sub, *empty);
    ASSERT_EQ(entry.definitions.size(), 1u) << "no definition without items";
    EXPECT_EQ(entry.definitions[0].name, "Pumps");
    EXPECT_EQ(entry.definitions[0].publishing_ms, 250);
    ASSERT_EQ(entry.definitions[0].items.size(), 1u);
    EXPECT_EQ(entry.definitions[0].items[0].node, node);
    EXPECT_EQ(entry.definitions[0].items[0].sampling_ms, 100);
    // No queue size is passed in; the creation itself sets 2 for an item sampled every 100 ms and
    // published every 250 ms.
    EXPECT_EQ(entry.definitions[0].items[0].queue_size, 2u);
    // The name map is keyed by connection and subscription together, so an id alone does not find
    // a name.
    EXPECT_EQ(link.live.subscription_names.at({"p1", *pumps}), "Pumps");
    EXPECT_EQ(link.live.ui_revision, revision + 2);
    EXPECT_FALSE(delete_subscription(link.live, "p1", opc_engine::SubId{999})) << "not listed";
    EXPECT_FALSE(delete_subscription(link.live, "p2", *pumps)) << "no such connection";
}

TEST(SubsOps, AnIntervalChangeThatCannotGoOutIsToldOrDropped) {
    const std::string warning = "\xee\x86\x93";
    {
        // A fixture without an engine. The block ends its life before the link with a running
        // engine is made.
        opc_ui_test::LiveFixture f(false);
        SubsState subs;
        std::vector<ShowToast> notices;
        set_publishing_interval(f.live, subs, notices, "p1", opc_engine::SubId{1}, 500);
        EXPECT_EQ(toast_fields(notices), toast_fields(std::vector<ShowToast>{toast("Cannot change the interval", "The engine is not running.", warning)}));
    }
    SubsOpsLink link;
    // The engine runs now, but "p2" has no entry, so the same call gives the other reason.
    set_publishing_interval(link.live, link.subs, link.notices, "p2", opc_engine::SubId{1}, 500);
    EXPECT_EQ(toast_fields(link.notices),
              toast_fields(std::vector<ShowToast>{toast("Cannot change the interval", "That server has no connection.", warning)}));
    // Without this the earlier notice would still be in the list and the check for silence would
    // fail.
    link.notices.clear();
    set_publishing_interval(link.live, link.subs, link.notices, "p1", opc_engine::SubId{1}, 500);
    EXPECT_TRUE(link.notices.empty()) << "a subscription the engine does not know: silent";
    // No change is recorded as pending either, so nothing is left waiting for an answer to a
    // request that was not sent.
    EXPECT_TRUE(link.subs.pending_interval_changes.empty());
}

TEST(SubsOps, TheFormWritesItsIntervalsAsTheDialogShowsThem) {
    // Whole numbers are written without a decimal point, and a sampling of -1 is written as it is,
    // not replaced by the publishing interval.
    const auto fresh = subscription_form(FormMode::New, opc_engine::SubId{}, "p1", "Line 1", "", 1000, -1);
    EXPECT_EQ(fresh.interval, "1000");
    EXPECT_EQ(fresh.sampling, "-1");
    EXPECT_TRUE(fresh.items.empty());
    EXPECT_FALSE(fresh.message);
    EXPECT_TRUE(fresh.fresh);
    // A fraction has to survive the conversion to text, or applying an unchanged form would alter
    // the sampling interval.
    const auto edit = subscription_form(FormMode::Edit, opc_engine::SubId{4}, "p1", "Line 1", "Pumps", 250, 0.5);
    EXPECT_EQ(edit.sampling, "0.5");
    EXPECT_EQ(edit.mode, FormMode::Edit);
    EXPECT_EQ(edit.sub, opc_engine::SubId{4});
    EXPECT_EQ(edit.name, "Pumps");
}

}  // namespace
