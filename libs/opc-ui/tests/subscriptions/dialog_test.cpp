// The new and modify subscription dialog: what it accepts in each field (the first wrong field
// named), the keyboard (the Name field's Enter sends, an interval field's does not, Escape sends
// nothing), the title that follows the name, and a road on the bench simulator: a subscription made
// through the dialog, then changed through it.
#include "dialog_fixture.hpp"
#include "dialog_road.hpp"

#include <opc_ui/subscriptions/dialog.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

namespace action = opc_ui::action;
using opc_ui::subscriptions::FormMode;
using opc_ui::subscriptions::SubscriptionForm;
using opc_ui_test::DialogFrames;

// Forms are built in memory and exercised at three depths. subscription_request is called directly
// for the field rules and the action it yields, DialogFrames draws show_subscription_form frame by
// frame for keyboard and clicks, and a PluginRun carries one subscription through the whole
// plugin. The form object is the shared state: typing writes into its text fields, a refusal
// leaves its message there, and an accepted form becomes one action in the list. The message texts
// are compared whole, so a reworded message has to change here too.
constexpr const char* name_message = "Give the subscription a name.";
constexpr const char* publishing_message =
    "The publishing interval is a whole number of milliseconds, 1 or more; the server may revise it.";
constexpr const char* sampling_message =
    "Sampling interval is -1 (the publishing interval), 0 (as fast as the server can) or a number of milliseconds.";

SubscriptionForm new_form() {
    // Every field starts valid, so a test that spoils one field knows which one caused the
    // refusal. The one item gives a creation a node to carry.
    SubscriptionForm form = opc_ui::subscriptions::subscription_form(FormMode::New, {}, "plant", "Plant", "Subscription 1", 500, -1);
    form.items.push_back({opc_engine::ItemHandle{}, opc_core::NodeId{2, std::string("Storage.T301.Level")}, std::nullopt, -1, 1});
    return form;
}

SubscriptionForm edit_form() {
    // The numbers go in as 1000 and 250 and are held as text, so a request made from this
    // untouched form also checks the way back from text to number.
    return opc_ui::subscriptions::subscription_form(FormMode::Edit, opc_engine::SubId{7}, "plant", "Plant", "Pumps", 1000, 250);
}

struct FieldCase {
    const char* name;
    const char* interval;
    const char* sampling;
    std::optional<std::string> message;  // none: accepted
};

TEST(DialogSubscription, ReadsEachFieldStrictlyAndNamesTheFirstWrongOne) {
    // In the first row all three fields are wrong and only the name is reported. The publishing
    // edges are tried from both sides: 1 and 86400000 pass, while 0 and 86400001 do not, and
    // 4294967296 is one more than 32 unsigned bits can hold. Spaces around a number and a leading
    // plus are accepted, a space inside it is not. For sampling, -1 and -0.5 pass and -1.5 is
    // refused, as are the spellings of infinity and not-a-number that a floating-point parser may
    // accept.
    const FieldCase cases[] = {
        {"   ", "0", "nan", name_message},
        {"Pumps", "0", "-1", publishing_message},
        {"Pumps", "-5", "-1", publishing_message},
        {"Pumps", "1.5", "-1", publishing_message},
        {"Pumps", "4294967296", "-1", publishing_message},
        {"Pumps", "86400001", "-1", publishing_message},
        {"Pumps", "", "-1", publishing_message},
        {"Pumps", "2 50", "-1", publishing_message},
        {"Pumps", "+250", "-1", std::nullopt},
        {"Pumps", " 250 ", "-1", std::nullopt},
        {"Pumps", "1", "-1", std::nullopt},
        {"Pumps", "86400000", "-1", std::nullopt},
        {"Pumps", "500", "0", std::nullopt},
        {"Pumps", "500", "2.5", std::nullopt},
        {"Pumps", "500", "-0.5", std::nullopt},
        {"Pumps", "500", "-1.5", sampling_message},
        {"Pumps", "500", "fast", sampling_message},
        {"Pumps", "500", "inf", sampling_message},
        {"Pumps", "500", "infinity", sampling_message},
        {"Pumps", "500", "NaN", sampling_message},
        {"Pumps", "500", "", sampling_message},
    };
    for (const FieldCase& c : cases) {
        // All rows share the same assertions, so the trace is what tells which row failed.
        SCOPED_TRACE(std::string(c.name) + " / " + c.interval + " / " + c.sampling);
        // A fresh form for each row keeps a message or an edit of one case out of the next.
        SubscriptionForm form = new_form();
        form.name = c.name;
        form.interval = c.interval;
        form.sampling = c.sampling;
        const auto request = opc_ui::subscriptions::subscription_request(form);
        if (c.message) {
            // error() may be read only when there is no value, so a wrongly accepted row ends the
            // test here.
            ASSERT_FALSE(request);
            EXPECT_EQ(request.error(), *c.message);
        } else {
            // The streamed error() is evaluated only when the expectation fails, which is when an
            // error exists.
            EXPECT_TRUE(request) << request.error();
        }
    }
}

TEST(DialogSubscription, ACreateCarriesTheFormsNodesAndAChangeItsSubscription) {
    SubscriptionForm form = new_form();
    form.name = "  Line 3 pumps ";
    form.interval = "+250";
    form.sampling = "2.5";
    const auto created = opc_ui::subscriptions::subscription_request(form);
    ASSERT_TRUE(created);
    // The request is a variant. get_if gives null for another alternative, so the pointer is
    // asserted before it is read.
    const auto* create = std::get_if<action::CreateSubscription>(&*created);
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->name, "Line 3 pumps");
    EXPECT_EQ(create->publishing_ms, 250u);
    EXPECT_EQ(create->sampling_ms, 2.5f);
    EXPECT_EQ(create->conn, "plant");
    EXPECT_EQ(create->nodes, (action::NodeIds{opc_core::NodeId{2, std::string("Storage.T301.Level")}}));

    // A change is told apart by the form's mode and carries the subscription's id.
    const auto changed = opc_ui::subscriptions::subscription_request(edit_form());
    ASSERT_TRUE(changed);
    const auto* update = std::get_if<action::UpdateSubscription>(&*changed);
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->sub, opc_engine::SubId{7});
    EXPECT_EQ(update->name, "Pumps");
    EXPECT_EQ(update->publishing_ms, 1000u);
    EXPECT_EQ(update->sampling_ms, 250.0f);
}

DialogFrames form_frames(SubscriptionForm& form) {
    // The callback keeps a reference to the form, so the form must outlive the returned
    // DialogFrames; the tests declare it first for that reason.
    return DialogFrames([&form](tessel_ui::Context& ctx, std::vector<opc_ui::action::UiAction>& actions) {
        return opc_ui::subscriptions::show_subscription_form(form, ctx, actions);
    });
}

TEST(DialogSubscription, TheNameFieldHasTheKeyboardAtOnceAndItsEnterSends) {
    SubscriptionForm form = new_form();
    // The form comes with the name "Subscription 1". Once it is cleared, the typed text is the
    // whole name and not an addition to the old one.
    form.name.clear();
    DialogFrames d = form_frames(form);
    d.frame();
    d.frame();
    EXPECT_TRUE(d.shows("New subscription on Plant"));
    d.harness.type_text("Pumps");
    d.frame();
    EXPECT_EQ(form.name, "Pumps") << "typing goes into the Name field without a click";
    d.press(tessel_ui::Key::Enter);
    EXPECT_FALSE(d.open);
    // The count is asserted first because the next line indexes the list, and std::get throws if
    // the action is of another kind.
    ASSERT_EQ(d.actions.size(), 1u);
    EXPECT_EQ(std::get<action::CreateSubscription>(d.actions[0]).name, "Pumps");
}

TEST(DialogSubscription, EnterInAnIntervalFieldSendsNothing) {
    SubscriptionForm form = new_form();
    DialogFrames d = form_frames(form);
    d.click("subscription-publishing");
    // The character lands behind the existing "500", which makes "5000". That proves the click put
    // the keyboard in this field before Enter is pressed.
    d.harness.type_text("0");
    d.frame();
    EXPECT_EQ(form.interval, "5000");
    d.press(tessel_ui::Key::Enter);
    EXPECT_TRUE(d.open);
    EXPECT_TRUE(d.actions.empty());
    EXPECT_FALSE(form.message) << "not even checked";
}

TEST(DialogSubscription, ARefusalStaysUntilAFieldChangesAndEscapeSendsNothing) {
    SubscriptionForm form = new_form();
    // Zero is below the smallest accepted interval, so the press on the button is refused and the
    // dialog stays open.
    form.interval = "0";
    DialogFrames d = form_frames(form);
    d.click("Create subscription");
    EXPECT_TRUE(d.open);
    EXPECT_EQ(form.message, publishing_message);
    d.frame();
    EXPECT_TRUE(d.shows("The publishing interval is a whole number"));
    EXPECT_EQ(form.message, publishing_message) << "another frame keeps it";
    // The edit goes to the sampling field on purpose. The interval is still the wrong "0" when the
    // message disappears, so the message is cleared by an edit and not by a correction.
    d.click("subscription-sampling");
    d.harness.type_text("0");
    d.frame();
    EXPECT_FALSE(form.message) << "an edit of any field clears it";
    d.press(tessel_ui::Key::Escape);
    EXPECT_FALSE(d.open);
    EXPECT_TRUE(d.actions.empty());
}

TEST(DialogSubscription, AChangesTitleFollowsTheNameAsTyped) {
    SubscriptionForm form = edit_form();
    DialogFrames d = form_frames(form);
    d.frame();
    d.frame();
    EXPECT_TRUE(d.shows("Modify Pumps"));
    // In edit mode the sending button is called "Apply", where a new form has "Create
    // subscription".
    EXPECT_TRUE(d.harness.item("Apply"));
    // Typed without a click, the text goes to the end of the name that is already there, so
    // "Pumps" becomes "Pumps 2".
    d.harness.type_text(" 2");
    d.frame();
    d.frame();
    EXPECT_TRUE(d.shows("Modify Pumps 2"));
    d.click("Apply");
    ASSERT_EQ(d.actions.size(), 1u);
    // The action takes the name as it stands when the button is pressed, not the one the form was
    // opened with.
    EXPECT_EQ(std::get<action::UpdateSubscription>(d.actions[0]).name, "Pumps 2");
}

// The bench's own subscriptions come first; the one made here is the user's.
TEST(DialogSubscription, OnTheBenchASubscriptionIsMadeAndChangedThroughTheDialog) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    // Everything after this needs the connection, so the test ends here without it.
    ASSERT_TRUE(run.bench_connected());
    // The action is only queued; the window frame that follows handles it, and the pending form
    // can be read after that.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::OpenNewSubscriptionDialog{"uasim", {}});
    opc_ui_test::window_frame(run);
    const SubscriptionForm* form = opc_ui_test::pending<SubscriptionForm>(run);
    ASSERT_NE(form, nullptr);
    // The suggested name matters later: " fast" is typed behind it, and the full name is the key
    // by which the subscription is looked up.
    EXPECT_EQ(form->name, "Subscription 1");
    opc_ui_test::window_frame(run);
    opc_ui_test::type_into_dialog(run, " fast");
    opc_ui_test::click_in_dialog(run, "Create subscription");
    EXPECT_FALSE(opc_ui_test::PluginProbe::dialog(*run.plugin)) << "closed on the press";
    // The dialog closes at once, but the subscription appears only after further frames, so frames
    // are run until the lookup finds it.
    ASSERT_TRUE(opc_ui_test::window_frames_until(run, [&] { return run.subscription_named("uasim", "Subscription 1 fast"); }));

    // The id is copied out because the edit action identifies its subscription by id, not by name.
    const opc_engine::SubId made = run.subscription_named("uasim", "Subscription 1 fast")->sub_id;
    opc_ui_test::PluginProbe::queue(*run.plugin, action::OpenEditSubscriptionDialog{made, "uasim"});
    opc_ui_test::window_frame(run);
    ASSERT_NE(opc_ui_test::pending<SubscriptionForm>(run), nullptr);
    opc_ui_test::click_in_dialog(run, "subscription-publishing");
    // Backspace turns "500" into "50" and the typed 2 makes "502". The result also shows that the
    // form opened with the interval the subscription was created with.
    opc_ui_test::press_in_dialog(run, tessel_ui::Key::Backspace);
    opc_ui_test::type_into_dialog(run, "2");
    EXPECT_EQ(opc_ui_test::pending<SubscriptionForm>(run)->interval, "502");
    opc_ui_test::click_in_dialog(run, "Apply");
    EXPECT_FALSE(opc_ui_test::PluginProbe::dialog(*run.plugin));
    ASSERT_TRUE(opc_ui_test::window_frames_until(run, [&] {
        // The row is looked up again on each pass, because frames run in between, and it may be
        // null while the name is not listed.
        const auto* row = run.subscription_named("uasim", "Subscription 1 fast");
        return row && row->requested_ms == 502;
    })) << "the change reaches the subscription";
    run.plugin->shutdown();
}

}  // namespace
