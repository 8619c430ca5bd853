// The outcome of a call as the call view shows it: the result panel's status line, its colours and
// tint for good, bad, uncertain and unlisted codes and for a call that got no status; the server's
// verdict per input; the output values before and after a call; and the running call.
#include "call_view_fixture.hpp"
#include "screen_text.hpp"

#include <opc_ui/call/view.hpp>
#include <opc_ui/value_entry/write_editor.hpp>

#include <tessel_ui/chrome/mix.hpp>

#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using call_fixture::backwash_ref;
namespace operations = opc_ui::operations;
using call_fixture::key_of;
namespace call = opc_ui::call;
using opc_core::StatusCode;
using opc_core::Value;
using opc_core::Variant;
using opc_ui_test::squeezed;
using tessel_ui::testing::painted_in;

// Puts the call view through one headless frame with a prepared outcome and reads back the text
// and colours that were painted. ResultScreen stores the backwash method's facts and a call form
// under one key, draws in its constructor, and then answers questions about that finished frame
// through rect and lines. Text is compared with its spaces squeezed out, and colours are looked up
// inside the rectangle of a named item. The verdict paragraph and the output value texts are also
// tested by calling their functions directly, so a failure there can be told from a layout
// failure.
struct ResultScreen {
    tessel_ui::testing::Harness harness;
    operations::OperationState ops;
    call::MethodRef ref = backwash_ref();

    explicit ResultScreen(std::optional<operations::CallOutcome> outcome, bool busy = false) {
        ops.method_facts[key_of(ref)] = call_fixture::backwash();
        operations::CallForm& form = ops.call_forms[key_of(ref)];
        // Two texts for the backwash method's two inputs: with another number of texts the view
        // would start them again from defaults.
        form.input_texts = {"300", "true"};
        // An empty outcome stands for a method that has no result yet, which is a different state
        // from an outcome without a status.
        form.outcome = std::move(outcome);
        form.busy = busy;
        harness.frame([&](tessel_ui::Ui& ui) { call::show(ui, ops, ref, call_fixture::plant_conn()); });
    }
    const tessel_ui::theme::Colours& colours() { return harness.ctx().colours(); }
    tessel_ui::Rect rect(std::string_view id) const { return harness.rect(id); }
    std::vector<std::string> lines(std::string_view id) const {
        std::vector<std::string> out;
        for (const std::string& line : harness.text_lines_in(rect(id))) out.push_back(squeezed(line));
        return out;
    }
};

// The braces follow the field order of CallOutcome: verdicts per input, output values, an error
// text, the status, then the duration in milliseconds.
operations::CallOutcome outcome_with_status(std::uint32_t code, std::uint64_t ms = 12) {
    return {{}, {}, std::nullopt, StatusCode{code}, ms};
}

TEST(CallViewResult, StatusLinesTheirColoursAndTheGoodTint) {
    struct Case {
        const char* name;
        operations::CallOutcome outcome;
        std::vector<std::string> lines;
        bool good;
    };
    // The top two bits of a status code give its severity: 0x81FF0001 starts with 10 and is Bad,
    // 0x40FF0000 starts with 01 and is Uncertain. For a code without a name the label keeps the
    // upper 16 bits, so 0x81FF0001 reads Bad_0x81FF0000, followed by the full code.
    const Case cases[] = {
        {"Good", outcome_with_status(0), {"Good0x00000000", "12ms"}, true},
        {"a Bad code not in the table", outcome_with_status(0x81FF'0001), {"Bad_0x81FF00000x81FF0001", "12ms"}, false},
        {"an Uncertain code not in the table", outcome_with_status(0x40FF'0000), {"Uncertain_0x40FF00000x40FF0000", "12ms"}, false},
        {"no live session", {{}, {}, "There is no live session to call on.", std::nullopt, 0},
         {"Thereisnolivesessiontocallon.", "0ms"}, false},
        {"no status and no text", {{}, {}, std::nullopt, std::nullopt, 0}, {"notcalled", "0ms"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultScreen s(c.outcome);
        const tessel_ui::Rect panel = s.rect("call-result");
        EXPECT_EQ(s.lines("call-result"), c.lines);
        // The same mix the panel is expected to paint: the colours and the 0.07 weight have to
        // match the view's, or the tint is not found.
        const tessel_ui::Colour tint = tessel_ui::chrome::mix(s.colours().good, s.colours().field, 0.07f);
        EXPECT_EQ(painted_in(s.harness, tint, panel), c.good) << "the green tint";
        EXPECT_EQ(painted_in(s.harness, s.colours().good, panel), c.good) << "the check glyph";
        // Anything that is not good counts as bad here, so the Uncertain code and the two outcomes
        // without a status also paint this colour.
        EXPECT_EQ(painted_in(s.harness, s.colours().bad, panel), !c.good) << "the cross glyph and the status";
        // For the other cases this also demands that nothing in the panel, the duration included,
        // uses the strong text colour.
        EXPECT_EQ(painted_in(s.harness, s.colours().text, panel), c.good) << "a good status in the strong colour";
    }
}

TEST(CallViewResult, EachInputsVerdictInItsOwnColour) {
    // Three verdicts although the backwash method has two inputs: the paragraph follows the
    // outcome's list, not the method's arguments.
    const operations::CallOutcome outcome{{{0}, {0x803C'0000}, {0}}, {}, std::nullopt, StatusCode{0x80AB'0000}, 4};
    tessel_ui::testing::Harness harness;
    const auto& c = harness.ctx().colours();
    const tessel_ui::TextJob job = call::result_paragraph(outcome, c, 600);
    std::vector<std::pair<std::string, tessel_ui::Colour>> parts;
    // A section is a range whose end is exclusive, while substr wants a length, hence the
    // subtraction. Reading the colour requires every section to have one set.
    for (const tessel_ui::TextSection& section : job.sections)
        parts.emplace_back(job.text.substr(section.begin, section.end - section.begin), *section.format.colour);
    const std::vector<std::pair<std::string, tessel_ui::Colour>> expected{
        {"Bad_InvalidArgument 0x80AB0000", c.bad}, {" \u00b7 InputArgumentResults [", c.text},
        {"Good", c.good}, {", ", c.text}, {"Bad_OutOfRange", c.bad}, {", ", c.text}, {"Good", c.good}, {"]", c.text}};
    EXPECT_EQ(parts, expected);

    // The same outcome through the whole view, which must give the same text in the panel plus the
    // duration line.
    ResultScreen s(outcome);
    EXPECT_EQ(s.lines("call-result"),
              (std::vector<std::string>{"Bad_InvalidArgument0x80AB0000\u00b7InputArgumentResults[Good,Bad_OutOfRange,Good]",
                                        "4ms"}));
}

TEST(CallViewResult, OutputValuesBeforeAndAfterACall) {
    // Without an outcome there is no text at all, which is not the same as the text "null" for an
    // empty value returned by the server.
    EXPECT_EQ(call::output_value_text(nullptr, 0), std::nullopt);
    operations::CallOutcome outcome = outcome_with_status(0);
    outcome.outputs = {Value{},
                       Value{Variant{std::uint32_t{7}}},
                       Value{Variant{true}},
                       Value{Variant{opc_core::NullableString{"ok"}}},
                       Value{opc_core::VariantArray{opc_core::BuiltinType::Int32,
                                                    std::vector<Variant>{Variant{1}, Variant{2}, Variant{3}}, std::nullopt}}};
    // One entry more than there are outputs: index 5 is past the five values and must give no text
    // instead of reading beyond the list.
    const std::vector<std::optional<std::string>> expected{"null", "7", "true", "\"ok\"", "Int32[3]", std::nullopt};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(call::output_value_text(&outcome, i), expected[i]) << i;

    // The grid's id is built from a prefix, the connection and the method node, so these parts
    // must equal those in backwash_ref for the lookup to succeed.
    const std::string grid = opc_ui::value_entry::widget_id("call-outputs", "plc", backwash_ref().method);
    ResultScreen before(std::nullopt);
    EXPECT_EQ(before.lines(grid), (std::vector<std::string>{"outputDataTypevaluedescription",
                                                            "BackwashIdUInt32\u2014Identifierofthestartedbackwash"}));
    operations::CallOutcome answered = outcome_with_status(0);
    answered.outputs = {Value{Variant{std::uint32_t{41}}}};
    ResultScreen after(answered);
    EXPECT_EQ(after.lines(grid)[1], "BackwashIdUInt3241Identifierofthestartedbackwash");
    EXPECT_TRUE(painted_in(after.harness, after.colours().code_number, after.rect(grid))) << "the value colour";
}

TEST(CallViewResult, ARunningCallKeepsThePreviousResultAndDisablesCall) {
    // Busy with no earlier outcome: the calling notice takes the place of the result panel.
    ResultScreen first(std::nullopt, true);
    EXPECT_EQ(squeezed(first.harness.text_in(first.rect("call-calling"))), "Calling\u2026");
    EXPECT_TRUE(painted_in(first.harness, first.colours().link, first.rect("call-calling")));
    EXPECT_FALSE(first.harness.item("call-result"));
    // The button is still drawn while a call runs, but it no longer senses clicks.
    EXPECT_NE(first.harness.item("call-button")->sense, tessel_ui::Sense::Click);

    ResultScreen again(outcome_with_status(0), true);
    EXPECT_FALSE(again.harness.item("call-calling")) << "only shown while there is no result at all";
    EXPECT_TRUE(again.harness.item("call-result"));
    EXPECT_NE(again.harness.item("call-button")->sense, tessel_ui::Sense::Click);
}

}  // namespace
