// The call view in the headless harness, from method facts as the operations hold them: one grid
// line and one chip per input, inputs typed wrong (their sentence, the red chip, no preview, Call
// disabled), the preview bytes, the result panel for good and bad answers, the outputs, a method
// without inputs, the states before a method is read, and what the guards change.
#include "call_view_screen.hpp"
#include "screen_text.hpp"

#include <opc_ui/call/view.hpp>
#include <opc_ui/value_entry/write_editor.hpp>
#include <opc_ui/views/texts.hpp>

#include <tessel_ui/chrome/mix.hpp>

#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using call_fixture::CallScreen;
using call_fixture::argument;
using call_fixture::input;
namespace operations = call_fixture::operations;
namespace call = opc_ui::call;
using opc_core::StatusCode;
using opc_core::Value;
using opc_core::Variant;
using opc_ui_test::squeezed;
using tessel_ui::testing::painted_in;

// Goes through the same request_bytes and hex_preview calls with a length argument of 160, so
// comparing against it checks which object, method and values the view put in, not the encoding.
// The fixed first and last bytes checked in the tests cover the encoding.
std::string preview_of(const call::MethodRef& ref, const std::vector<Value>& inputs) {
    return squeezed(opc_ui::views::hex_preview(call::request_bytes(ref.object, ref.method, inputs), 160));
}

TEST(CallViewDraw, OneGridLineAndOneGreenChipPerInputThePreviewAndCall) {
    CallScreen s;
    // The texts are typed, not given as values: "300" has to parse as UInt16 and "true" as Boolean
    // before there is a preview.
    s.read(call_fixture::backwash(), {"300", "true"});
    s.draw();
    const std::string grid = s.text(opc_ui::value_entry::widget_id("call-inputs", "plc", s.ref.method));
    // Screen text is compared with its spaces removed. After the four column titles each row runs
    // name, type, value, description: DurationSeconds, UInt16, 300, then its sentence.
    EXPECT_EQ(grid, "inputDataTypevaluedescriptionDurationSecondsUInt16300Waterphase,120-900sAirScourBooleantrue"
                    "Runtheair-scourphasefirst");
    EXPECT_EQ(s.text("call-chips"), "DurationSecondsUInt16AirScourBoolean");
    EXPECT_TRUE(painted_in(s.harness, s.colours().good, s.harness.rect("call-chips")));
    // One green chip is enough for the check above, so the absence of red is what shows that
    // neither input failed.
    EXPECT_FALSE(painted_in(s.harness, s.colours().bad, s.harness.rect("call-chips")));
    // The C++ types matter: a Variant is encoded with its type ahead of the value, so a plain int
    // 300 would give other bytes than the UInt16 the view sends.
    EXPECT_EQ(s.text("call-preview"),
              preview_of(s.ref, {Value{Variant{std::uint16_t{300}}}, Value{Variant{true}}}));
    // OPC UA Binary puts an Int32 length, low byte first, ahead of an array: 01 00 00 00 is a list
    // of one.
    EXPECT_TRUE(s.text("call-preview").starts_with("01000000")) << "one CallMethodRequest";
    EXPECT_EQ(s.text("call-header"), squeezed("F201.StartBackwash: Starts a backwash cycle; refused while the other "
                                              "filter is backwashing. Arguments come from the method's "
                                              "InputArguments and OutputArguments properties."));
    EXPECT_TRUE(painted_in(s.harness, s.colours().border, s.harness.rect("call-card")));
    EXPECT_TRUE(s.call_enabled());
    EXPECT_FALSE(s.shown("call-note"));
    EXPECT_FALSE(s.shown("call-result"));
}

TEST(CallViewDraw, InputsTypedWrongShowTheirSentenceAndDisableCall) {
    // chip is the whole text of the chip row, while type_text is only searched for within the
    // grid. field_enabled tells a field the user can still correct from one that takes no typing.
    struct Case {
        const char* name;
        operations::Argument argument;
        std::string text;
        std::string chip;
        std::string type_text;
        bool field_enabled;
    };
    // Elements are counted from zero: in "1,2,x" the x is the third and is named Element 2. 70000
    // is a whole number but above the 65,535 a UInt16 holds. The DateTime input is refused for its
    // type, so its field is disabled, while the other two stay open for correction.
    const Case cases[] = {
        {"an Int32 array with a word in it", argument("steps", call_fixture::ns0(6), 1), "1,2,x",
         "steps: Element 2: Int32 takes a whole number", "Int32[]", true},
        {"a DateTime input", argument("when", call_fixture::ns0(13)), "", "when: DataType i=13 is not edited here yet", "i=13", false},
        {"a UInt16 out of range", argument("seconds", call_fixture::ns0(5)), "70000", "seconds: UInt16 is 0 \u2026 65,535", "UInt16", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen for each case keeps the form and the painted colours of one case out of the
        // next.
        CallScreen s;
        operations::MethodComplete facts = call_fixture::backwash();
        // Replaces both fixture inputs with the one under test, so a single text is enough and the
        // field is found at index 0.
        facts.inputs = {input(c.argument)};
        s.read(facts, {c.text});
        s.draw();
        EXPECT_EQ(s.text("call-chips"), squeezed(c.chip));
        EXPECT_TRUE(painted_in(s.harness, s.colours().bad, s.harness.rect("call-chips")));
        EXPECT_TRUE(squeezed(s.text(opc_ui::value_entry::widget_id("call-inputs", "plc", s.ref.method)))
                        .find(c.type_text) != std::string::npos);
        const auto field = s.harness.item(call::input_field_id(s.ref, 0));
        ASSERT_TRUE(field);
        // Repeats the view's own mix for a disabled field. The comparison runs both ways: the
        // colour must be there for DateTime and missing for the other two. If the view's factor
        // changes, this one must follow, or the enabled cases would pass without checking
        // anything.
        const tessel_ui::Colour disabled_fill = tessel_ui::chrome::mix(s.colours().field, s.colours().surface, 0.5f);
        EXPECT_EQ(painted_in(s.harness, disabled_fill, field->rect), !c.field_enabled) << "the disabled look";
        // Grown by one so that a stroke painted along the edge of the field is still inside the
        // searched area.
        EXPECT_TRUE(painted_in(s.harness, s.colours().bad, field->rect.expand(1))) << "the red stroke";
        EXPECT_FALSE(s.shown("call-preview"));
        EXPECT_FALSE(s.call_enabled());
        const tessel_ui::Colour red_border = tessel_ui::chrome::mix(s.colours().bad, s.colours().border, 0.55f);
        EXPECT_TRUE(painted_in(s.harness, red_border, s.harness.rect("call-card")));
        // The click lands on the button itself. busy is set as soon as a call is recorded, so it
        // would show here without running a frame of the plug-in.
        s.click("call-button");
        EXPECT_FALSE(s.form().busy) << "a click on the disabled button calls nothing";
    }
}

TEST(CallViewDraw, AMethodWithoutInputs) {
    CallScreen s;
    s.ref = {"plc", call_fixture::plant("Intake.P101"), call_fixture::plant("Intake.P101.Start"), "P101", "Start"};
    // Starts from empty facts: with no description the header ends the name with a full stop
    // instead of a colon and a sentence. user_executable has to be set, because without it a press
    // is ignored even when there is nothing to parse.
    operations::MethodComplete facts;
    facts.executable = facts.user_executable = true;
    s.read(facts, {});
    s.draw();
    EXPECT_EQ(s.text("call-header"), squeezed("P101.Start. Arguments come from the method's InputArguments and "
                                              "OutputArguments properties."));
    // The row is still laid out under its id, so it is measured by height instead of being looked
    // up as missing.
    EXPECT_EQ(s.harness.rect("call-chips").height(), 0) << "an empty chip row";
    EXPECT_EQ(s.text("call-preview"), preview_of(s.ref, {}));
    // An empty array is encoded as length 0, four zero bytes; a null array would be length -1 and
    // end in ffffffff.
    EXPECT_TRUE(s.text("call-preview").ends_with("00000000")) << "an empty InputArguments array ends the request";
    EXPECT_TRUE(s.call_enabled());
    EXPECT_NE(s.text("call-card").find("Thismethodtakesnoinputs."), std::string::npos);
    EXPECT_TRUE(s.text("call-outputs").ends_with("Nooutputs"));
}

}  // namespace
