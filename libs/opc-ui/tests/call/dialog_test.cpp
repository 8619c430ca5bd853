// The method call dialog drawn as the dialog host draws it: the server, the object and the method
// by their NodeIds and the inputs, the live plant's question shown on every call, the Call button
// that waits for the name on a live plant only, the hand-over to the method's call form that
// closes the dialog in the same frame, and the ways out that call nothing.
#include "dialog_fixture.hpp"

#include <opc_ui/call/view.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace operations = opc_ui::operations;
using opc_core::NodeId;
using opc_core::Value;
using opc_core::Variant;
using opc_ui::dialogs::ConnectionBadge;
using opc_ui_test::DialogFrames;
using operations::WritePhase;

// Each test fills a CallDialogState, draws it through DialogFrames and then looks at two things:
// whether the dialog is still open, and whether a call form now exists in the OperationState. No
// operation pass runs here, so a call that was handed on stays in the form as pending_call and can
// be compared field by field. The dialog state must be complete before the first frame, which is
// why the tests change it right after or before building CallFrames.
const ConnectionBadge call_badge{.color = 0xff3080e0, .initials = "PL", .name = "Plant PLC", .endpoint = "opc.tcp://plc7:4841/ua"};

// The inputs are held twice: input_lines are the texts the dialog shows, inputs are the typed
// values the call is made with. Both must be changed together, as 300 stands here once as "300"
// with "UInt32" and once as a std::uint32_t.
operations::CallDialogState backwash_call(bool live_plant) {
    return operations::CallDialogState{.open = true,
                                .connection = "plc",
                                .method = NodeId{2, std::string("Filtration.F201.StartBackwash")},
                                .phase = WritePhase::Editing,
                                .object = NodeId{2, std::string("Filtration.F201")},
                                .object_name = "F201",
                                .method_name = "StartBackwash",
                                .connection_name = "Plant PLC",
                                .live_plant = live_plant,
                                .input_lines = {{"DurationS", "300", "UInt32"}, {"Rinse", "true", "Boolean"}},
                                .inputs = {Value{Variant{std::uint32_t{300}}}, Value{Variant{true}}}};
}

// Holds the state and the dialog that the draw function works on. That function captures this, so
// the object must not be moved or copied once built, and dialog is declared before frames so that
// it is initialised first.
struct CallFrames {
    operations::OperationState state;
    operations::CallDialogState dialog;
    DialogFrames frames;

    explicit CallFrames(operations::CallDialogState d)
        : dialog(std::move(d)), frames([this](tessel_ui::Context& ctx, std::vector<opc_ui::action::UiAction>&) {
              return opc_ui::call::show_call_dialog(dialog, state, call_badge, ctx);
          }) {}
    // Looks the form up with find, since operator[] would create one and hide the difference the
    // tests rely on: a null result means that no call was handed on. The "plc" in the key has to
    // match the connection set in backwash_call.
    const operations::CallForm* form() const {
        const auto found = state.call_forms.find({"plc", dialog.method});
        return found == state.call_forms.end() ? nullptr : &found->second;
    }
    // False both for a button that is not drawn and for one that is drawn but does not take
    // clicks.
    bool clickable(std::string_view id) const {
        const auto button = frames.harness.item(id);
        return button && button->sense == tessel_ui::Sense::Click;
    }
};

TEST(DialogCall, ShowsTheObjectTheMethodAndTheInputs) {
    CallFrames c(backwash_call(false));
    c.frames.frame();
    c.frames.frame();
    // The live plant's question is expected although this dialog was built with live_plant false.
    for (const char* shown : {"Call StartBackwash on F201?", "Plant PLC · opc.tcp://plc7:4841/ua", "ObjectId ns=2;s=Filtration.F201",
                              "MethodId ns=2;s=Filtration.F201.StartBackwash", "DurationS = 300", "UInt32", "Rinse = true", "Boolean",
                              "is a live plant"})
        EXPECT_TRUE(c.frames.shows(shown)) << shown;

    // A method of namespace 0 without inputs.
    CallFrames bare(backwash_call(false));
    // Numeric ids in namespace 0 are written without the namespace, so 2253 reads "i=2253"; the
    // check for "ns=0" further down guards that short form.
    bare.dialog.object = NodeId{0, std::uint32_t{2253}};
    bare.dialog.method = NodeId{0, std::uint32_t{11492}};
    bare.dialog.object_name = "Server";
    bare.dialog.method_name = "GetMonitoredItems";
    bare.dialog.input_lines.clear();
    bare.dialog.inputs.clear();
    bare.frames.frame();
    bare.frames.frame();
    for (const char* shown : {"ObjectId i=2253", "MethodId i=11492", "Inputs none"}) EXPECT_TRUE(bare.frames.shows(shown)) << shown;
    EXPECT_FALSE(bare.frames.shows("ns=0"));
    bare.frames.click("Call GetMonitoredItems");
    ASSERT_TRUE(bare.form());
    ASSERT_TRUE(bare.form()->pending_call);
    EXPECT_TRUE(bare.form()->pending_call->inputs.empty()) << "called with an empty input list";
}

// Each case sets the typed name and the phase directly in the state, so the button is judged on
// its first frame without any typing. The name must match in case and in full, while blanks around
// it are ignored: " StartBackwash  " turns the button on, "startbackwash" and "Start" do not.
TEST(DialogCall, TheCallButtonWaitsForTheNameOnALivePlantOnly) {
    struct Case {
        const char* what;
        bool live_plant;
        const char* typed;
        WritePhase phase;
        bool enabled;
    };
    const std::vector<Case> cases{
        {"confirming connection, nothing typed", false, "", WritePhase::Editing, true},
        {"live plant, nothing typed", true, "", WritePhase::Editing, false},
        {"live plant, other case", true, "startbackwash", WritePhase::Editing, false},
        {"live plant, part of the name", true, "Start", WritePhase::Editing, false},
        {"live plant, blanks around", true, " StartBackwash  ", WritePhase::Editing, true},
        {"a call already handed on", false, "", WritePhase::Finished, false},
    };
    for (const Case& k : cases) {
        operations::CallDialogState d = backwash_call(k.live_plant);
        d.typed_name.typed = k.typed;
        d.phase = k.phase;
        CallFrames c(std::move(d));
        c.frames.frame();
        EXPECT_EQ(c.clickable("Call StartBackwash"), k.enabled) << k.what;
        // Enter in the field calls only with the name typed back and the button on.
        c.frames.press(tessel_ui::Key::Enter);
        // Off a live plant the button is on, yet Enter calls nothing: the first case has enabled
        // true and live_plant false, so called is false and the dialog stays open. Of the six
        // cases only the one with blanks around the name ends in a call.
        const bool called = k.enabled && k.live_plant;
        EXPECT_EQ(c.frames.open, !called) << k.what;
        EXPECT_EQ(c.form() != nullptr, called) << k.what;
    }
}

TEST(DialogCall, ConfirmingHandsTheCallOnAndClosesInTheSameFrame) {
    struct Way {
        const char* name;
        bool live_plant;
        std::function<void(DialogFrames&)> confirm;
    };
    const std::vector<Way> ways{
        {"the button off a live plant", false, [](DialogFrames& f) { f.click("Call StartBackwash"); }},
        {"the button on a live plant", true, [](DialogFrames& f) { f.click("Call StartBackwash"); }},
        {"Enter in the field on a live plant", true, [](DialogFrames& f) { f.press(tessel_ui::Key::Enter); }},
    };
    for (const Way& way : ways) {
        CallFrames c(backwash_call(way.live_plant));
        c.frames.frame();
        c.frames.frame();
        // Typed without a click into the field first, so this also relies on the name field having
        // the focus once the dialog is open.
        if (way.live_plant) c.frames.harness.type_text("StartBackwash");
        // Draws once more between typing and confirming, so that the dialog has seen the name
        // before the button or Enter is used.
        c.frames.frame();
        way.confirm(c.frames);
        // Checked with no further frame drawn by the test after the confirming step, so a dialog
        // that closed only later would fail here.
        EXPECT_FALSE(c.frames.open) << way.name;
        ASSERT_TRUE(c.form()) << way.name;
        const operations::CallForm& form = *c.form();
        ASSERT_TRUE(form.pending_call) << way.name;
        // The form is busy as soon as the call is pending, before anything is sent.
        EXPECT_TRUE(form.busy) << way.name;
        EXPECT_EQ(form.label, "StartBackwash");
        EXPECT_EQ(form.connection_name, "Plant PLC");
        EXPECT_EQ(form.pending_call->object, (NodeId{2, std::string("Filtration.F201")}));
        // Compared with the dialog's own inputs, which must therefore still be there after the
        // hand-over; moving them out would leave an empty list and fail.
        EXPECT_EQ(form.pending_call->inputs, c.dialog.inputs);
        // Consent records whether the name was typed back: Confirmed on a live plant, NotAsked
        // where the press on the button was enough.
        EXPECT_EQ(form.pending_call->consent,
                  way.live_plant ? opc_ui::value_entry::Consent::Confirmed : opc_ui::value_entry::Consent::NotAsked)
            << way.name;
    }
}

TEST(DialogCall, CancelEscapeTheCloseButtonAndTheBackdropCallNothing) {
    const std::vector<std::function<void(DialogFrames&)>> ways{
        [](DialogFrames& f) { f.click("Cancel"); },
        [](DialogFrames& f) { f.click(std::string(tessel_ui::icons::x) + "Close"); },
        [](DialogFrames& f) { f.press(tessel_ui::Key::Escape); },
        [](DialogFrames& f) { f.harness.click({8, 8}, [&] { f.frame(); }); },
    };
    for (std::size_t way = 0; way < ways.size(); ++way) {
        operations::CallDialogState d = backwash_call(true);
        // With the name already typed the call could be made, so an empty result comes from the
        // way out and not from a button that was off.
        d.typed_name.typed = "StartBackwash";
        CallFrames c(std::move(d));
        c.frames.frame();
        ways[way](c.frames);
        EXPECT_FALSE(c.frames.open) << way;
        EXPECT_FALSE(c.form()) << way;
    }
}

}  // namespace
