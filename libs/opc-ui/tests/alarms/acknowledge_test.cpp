// The acknowledge and confirm dialog on a live plant: what it says will be sent, the typed-back
// name that alone enables the button (or Enter), the ways out that send nothing, and a road on the
// bench simulator through the plug-in: its simulated alarm acknowledged through the dialog.
#include "dialog_fixture.hpp"
#include "plugin_run.hpp"

#include <opc_ui/alarms/condition_method.hpp>
#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/value_entry/write_guard.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <tessel_ui/icons.hpp>

#include <opc_engine/engine/command.hpp>
#include <opc_engine/engine/engine.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

namespace action = opc_ui::action;
namespace engine = opc_engine::engine;
using Method = action::AlarmRequest::Method;
using opc_ui::dialogs::AlarmConfirmation;
using opc_ui_test::DialogFrames;

// The event id bytes E1 07 42 0A are what the dialog later prints as e107420a. typed is not set
// here, so the prompt starts with nothing entered. The three names differ, which lets a test tell
// which of them was used.
AlarmConfirmation plant_prompt(Method method, std::string comment) {
    return AlarmConfirmation{
        .request = {.conn = "plant",
                    .subject = "Tank T-301",
                    .condition = opc_core::NodeId{2, std::string("Storage.T301.LevelHigh")},
                    .event_id = {0xE1, 0x07, 0x42, 0x0A},
                    .comment = std::move(comment),
                    .method = method,
                    .display_name = "LevelHigh",
                    .message = "Level above 90 %"},
        .connection_name = "Plant",
        .initials = "PL",
        .color = 0xff3080e0,
    };
}

// A disabled button senses the pointer only.
bool clickable(const std::optional<tessel_ui::Response>& button) {
    // A button that was not drawn also gives false. Where a test means "drawn but disabled", it
    // has to check separately that the item exists.
    return button && button->sense == tessel_ui::Sense::Click;
}

// The prompt is captured by reference: what is typed in the dialog lands in the caller's object,
// where the tests read it back. The prompt must therefore outlive the returned frames.
DialogFrames prompt_frames(AlarmConfirmation& prompt) {
    return DialogFrames([&prompt](tessel_ui::Context& ctx, std::vector<opc_ui::action::UiAction>& actions) {
        return opc_ui::alarms::show_condition_prompt(prompt, ctx, actions);
    });
}

// Returns null unless there is exactly one action and it is an alarm action at its Confirmed step,
// so an extra action fails a test just as a missing one does. The pointer leads into the given
// vector and holds only while that vector is unchanged.
const action::AlarmRequest* confirmed_request(const std::vector<opc_ui::action::UiAction>& actions) {
    if (actions.size() != 1) return nullptr;
    const auto* alarm = std::get_if<action::AlarmAction>(&actions[0]);
    const auto* confirmed = alarm ? std::get_if<action::AlarmAction::Confirmed>(&alarm->step) : nullptr;
    return confirmed ? &confirmed->request : nullptr;
}

TEST(DialogAcknowledge, SaysExactlyWhatIsSent) {
    struct Case {
        Method method;
        const char* comment;
        const char* title;
        const char* sends;
        const char* comment_text;
    };
    // A comment is shown in quotes and a missing one as the bare word none, so a comment that
    // itself reads "none" can be told from no comment.
    const std::vector<Case> cases{
        {Method::Acknowledge, "radio checked", "Acknowledge Tank T-301 on Plant", "Acknowledge i=9111 · EventId e107420a",
         "\"radio checked\""},
        {Method::Confirm, "", "Confirm Tank T-301 on Plant", "Confirm i=9113 · EventId e107420a", "none"},
    };
    for (const Case& c : cases) {
        AlarmConfirmation prompt = plant_prompt(c.method, c.comment);
        EXPECT_EQ(opc_ui::alarms::condition_prompt_title(prompt), c.title);
        EXPECT_EQ(opc_ui::alarms::condition_sends_text(prompt.request), c.sends);
        EXPECT_EQ(opc_ui::alarms::condition_comment_text(prompt.request), c.comment_text);

        DialogFrames d = prompt_frames(prompt);
        d.frame();
        d.frame();
        // The helper texts checked above are looked for again in the drawn dialog, so that what
        // the functions return is also what the operator sees.
        for (const char* shown : {c.title, c.sends, c.comment_text, "Level above 90 %", "LevelHigh", "is a live plant"})
            EXPECT_TRUE(d.shows(shown)) << shown;
        EXPECT_TRUE(d.harness.item(opc_ui::alarms::method_word(c.method)));
    }
}

// The name falls back from the condition's display name to the subject and then to the connection
// name. An empty name would match the empty field, and the button would be enabled with nothing
// typed.
TEST(DialogAcknowledge, TheNameToTypeIsNeverEmpty) {
    AlarmConfirmation prompt = plant_prompt(Method::Acknowledge, "");
    EXPECT_EQ(opc_ui::alarms::condition_expected_name(prompt), "LevelHigh");
    prompt.request.display_name.clear();
    EXPECT_EQ(opc_ui::alarms::condition_expected_name(prompt), "Tank T-301");
    prompt.request.subject.clear();
    EXPECT_EQ(opc_ui::alarms::condition_expected_name(prompt), "Plant");
}

TEST(DialogAcknowledge, AWrongNameKeepsTheButtonAndEnterOff) {
    // The near misses show that the comparison is exact: other case, one letter short, a blank
    // inside, and the subject, which is a valid name only when the display name is empty.
    for (const char* typed : {"", "levelhigh", "LevelHig", "Level High", "Tank T-301"}) {
        AlarmConfirmation prompt = plant_prompt(Method::Acknowledge, "seen");
        prompt.typed = typed;
        DialogFrames d = prompt_frames(prompt);
        d.frame();
        // The item is required first because clickable() is also false for a button that is not
        // there.
        ASSERT_TRUE(d.harness.item("Acknowledge"));
        EXPECT_FALSE(clickable(d.harness.item("Acknowledge"))) << typed;
        // The click and Enter are both tried on the same prompt. The dialog has to stay open with
        // no action queued, as closing without sending would hide the mistyped name from the
        // operator.
        d.click("Acknowledge");
        d.press(tessel_ui::Key::Enter);
        EXPECT_TRUE(d.open) << typed;
        EXPECT_TRUE(d.actions.empty()) << typed;
    }
}

TEST(DialogAcknowledge, TheTypedNameWithBlanksAroundSendsTheSameRequestConfirmed) {
    struct Way {
        const char* name;
        std::function<void(DialogFrames&)> send;
    };
    const std::vector<Way> ways{
        {"the button", [](DialogFrames& d) { d.click("Acknowledge"); }},
        {"Enter in the field", [](DialogFrames& d) { d.press(tessel_ui::Key::Enter); }},
    };
    for (const Way& way : ways) {
        AlarmConfirmation prompt = plant_prompt(Method::Acknowledge, "radio checked");
        DialogFrames d = prompt_frames(prompt);
        // Nothing clicks the field before the text is typed. The text can reach prompt.typed only
        // if the field took the focus by itself when the dialog opened.
        d.frame();
        d.frame();
        d.harness.type_text("  LevelHigh ");
        d.frame();
        // The blanks stay in the typed text and are ignored only when it is compared with the
        // expected name.
        EXPECT_EQ(prompt.typed, "  LevelHigh ") << way.name << ": the field takes the keyboard when it opens";
        EXPECT_TRUE(clickable(d.harness.item("Acknowledge"))) << way.name;
        way.send(d);
        EXPECT_FALSE(d.open) << way.name;
        const action::AlarmRequest* sent = confirmed_request(d.actions);
        ASSERT_NE(sent, nullptr) << way.name;
        EXPECT_EQ(sent->conn, "plant");
        // The condition and event id must come out exactly as they went in, since together they
        // name the one event that is acknowledged.
        EXPECT_EQ(sent->condition, prompt.request.condition);
        EXPECT_EQ(sent->event_id, prompt.request.event_id);
        EXPECT_EQ(sent->comment, "radio checked");
        EXPECT_EQ(sent->method, Method::Acknowledge);
    }
}

TEST(DialogAcknowledge, CancelEscapeAndTheCloseButtonSendNothing) {
    for (int way = 0; way < 3; ++way) {
        AlarmConfirmation prompt = plant_prompt(Method::Confirm, "");
        // The right name is already entered, so the confirm button would work. That nothing is
        // sent is then due to the way out taken, not to a disabled button.
        prompt.typed = "LevelHigh";
        DialogFrames d = prompt_frames(prompt);
        d.frame();
        if (way == 0) d.click("Cancel");
        else if (way == 1) d.click(std::string(tessel_ui::icons::x) + "Close");
        else d.press(tessel_ui::Key::Escape);
        EXPECT_FALSE(d.open) << way;
        EXPECT_TRUE(d.actions.empty()) << way;
    }
}

// The bench's communication-loss alarm on RTU7, acknowledged through the dialog of the plug-in
// with the bench marked as a live plant: nothing goes out until the name is typed, then the
// engine's condition record turns acked.
TEST(DialogAcknowledge, TheBenchAlarmIsAckedThroughTheDialog) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());
    opc_ui::live::LiveEntry* entry = opc_ui_test::PluginProbe::live(*run.plugin).entry("uasim");
    ASSERT_NE(entry, nullptr);
    entry->guard = static_cast<std::uint8_t>(opc_ui::live::Guard::LivePlant);
    const opc_engine::ConnId conn = entry->conn;
    // The id is taken from the engine before the command is sent, so the same id can be stored on
    // the entry as its event subscription.
    const opc_engine::SubId sub = opc_ui_test::PluginProbe::live(*run.plugin).engine->next_sub_id();
    engine::EventFilter filter;
    // Requests the event fields numbered 0 to 18, nineteen in all. The condition record read below
    // is filled from the events this subscription brings.
    for (int f = 0; f <= 18; ++f) filter.fields.push_back(static_cast<engine::EventField>(f));
    opc_ui_test::PluginProbe::live(*run.plugin).engine->send(engine::CreateEventSubscription{conn, sub, opc_core::NodeId{0, 2253u}, 100.0, filter});
    entry->event_subscription = sub;

    const opc_core::NodeId station{2, std::string("Devices.RTU7.CommLoss")};
    // Returns a copy, so the result can be used after the read of the shared state has ended. It
    // is empty while the connection or the condition has no record, and also while the record has
    // no event id, because an acknowledgement could not name its event.
    const auto condition_now = [&]() -> std::optional<engine::shared::ConditionState> {
        return opc_ui_test::PluginProbe::live(*run.plugin).shared->read([&](const engine::shared::State& s) -> std::optional<engine::shared::ConditionState> {
            const auto* record = s.connection(conn);
            if (!record) return std::nullopt;
            const auto& all = record->subs.alarms.conditions;
            const auto found = std::ranges::find(all, station, &engine::shared::ConditionState::condition_id);
            if (found == all.end() || found->event_id.empty()) return std::nullopt;
            return *found;
        });
    };
    std::optional<engine::shared::ConditionState> condition;
    // The simulator's alarm arrives some frames after the subscription. Starting from a record
    // that is not acked makes sure the later change comes from this dialog.
    ASSERT_TRUE(run.frames_until([&] {
        condition = condition_now();
        return condition && condition->acked == false;
    }));
    // This name is typed into the dialog further down. If it were empty, the prompt would ask for
    // the subject instead.
    ASSERT_FALSE(condition->condition_name.empty());

    // The action is queued at its Request step, which opens the dialog. The Confirmed step, the
    // one that sends, has to come from the dialog itself.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::AlarmAction{action::AlarmAction::Request{{.conn = "uasim",
                                                                        .subject = condition->source_name,
                                                                        .condition = station,
                                                                        .event_id = condition->event_id,
                                                                        .comment = "radio checked",
                                                                        .method = Method::Acknowledge,
                                                                        .display_name = condition->condition_name,
                                                                        .message = condition->message}}});
    // Draws the dialogs alone. The engine's answers are awaited with frames_until, so the checks
    // in between see the state just after the press.
    const auto draw = [&] { run.harness.frame([&](tessel_ui::Ui& ui) { run.plugin->show_dialogs(run.host.ctx, ui); }); };
    draw();
    ASSERT_TRUE(opc_ui_test::PluginProbe::dialog(*run.plugin));
    ASSERT_TRUE(std::holds_alternative<AlarmConfirmation>(*opc_ui_test::PluginProbe::dialog(*run.plugin)));
    draw();
    draw();
    EXPECT_TRUE(entry->pending_actions.empty()) << "nothing is sent before the name is typed";
    EXPECT_FALSE(clickable(run.harness.item("Acknowledge")));

    run.harness.type_text(condition->condition_name);
    draw();
    ASSERT_EQ(std::get<AlarmConfirmation>(*opc_ui_test::PluginProbe::dialog(*run.plugin)).typed, condition->condition_name);
    ASSERT_TRUE(clickable(run.harness.item("Acknowledge")));
    // draw is passed along so that the dialog is drawn again during the click, and the press is
    // handled there.
    run.harness.click(run.harness.rect("Acknowledge").centre(), draw);
    EXPECT_FALSE(opc_ui_test::PluginProbe::dialog(*run.plugin));
    EXPECT_EQ(entry->pending_actions.size(), 1u) << "sent in the press's own frame";

    // The proof is the engine's own record turning acked, which takes an answer from the
    // simulator. The comment read back below has made the same round trip.
    ASSERT_TRUE(run.frames_until([&] {
        condition = condition_now();
        return condition && condition->acked == true;
    }));
    EXPECT_EQ(condition->comment, "radio checked");
    run.plugin->shutdown();
}

}  // namespace
