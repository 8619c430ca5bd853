// The publish form's kept hint: worked out once per form, then again only when the payload field
// reports a change, and so following what the user types.
#include <mqtt_ui/topics/form_hint.hpp>
#include <mqtt_ui/topics/publish_section.hpp>

#include <mqtt_ui_testing/text_bytes.hpp>
#include <tessel_ui/clipboard.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <string>
#include <vector>

namespace {

using tessel_ui::Ui;
using tessel_ui::testing::Harness;
namespace topics = mqtt_ui::topics;

using mqtt_ui_test::text_bytes;

// The last argument says whether the payload changed. The first call for a form works the hint out
// even with false, as nothing is kept yet. After that false returns the kept hint whatever payload
// is passed, and true works it out again for that form alone.
TEST(FormHints, KeptUntilThePayloadFieldReportsAChange) {
    topics::FormHints hints;
    EXPECT_EQ(hints.hint("a", R"({"x": 1})", false).text, "8 bytes \u00b7 JSON, Content Type application/json");
    EXPECT_EQ(hints.hint("b", "{oops", false).text, "Not valid JSON; it would go out as plain text");
    // Unchanged: the kept hint, without parsing the payload again.
    EXPECT_EQ(hints.hint("a", "{oops", false).text, "8 bytes \u00b7 JSON, Content Type application/json");
    EXPECT_TRUE(hints.hint("a", "{oops", true).invalid_json);
    // A bare number is valid JSON too, yet the hint calls it text.
    EXPECT_EQ(hints.hint("b", "12", true).text, "2 bytes \u00b7 UTF-8 text");
}

TEST(FormHints, TheFormsHintFollowsWhatIsTyped) {
    Harness h;
    mqtt_ui::store::Profile profile;
    profile.id = "line";
    mqtt_engine::TopicEntry entry;
    entry.topic = "plant/set";
    // The form starts from the payload of the last message, so there has to be one.
    entry.last = mqtt_engine::LastMessage{};
    entry.last->payload = text_bytes(R"({"a": 1})");
    std::map<std::string, mqtt_ui::views::PublishForm, std::less<>> forms;
    std::vector<mqtt_ui::plugin::MqttAction> actions;
    topics::FormHints hints;
    // Drawn anew each frame: the form, the actions and the hints live outside the lambda and carry
    // the state from one frame to the next.
    const auto draw = [&](Ui& ui) { topics::publish_section(ui, {profile, entry, nullptr, forms, actions, &hints}); };
    // The field has no rectangle until it has been drawn once.
    h.frame(draw);
    const std::string field = topics::payload_field_id(entry.topic);
    const tessel_ui::Rect area = h.rect(field);
    // A click inside the field gives it the focus; without it the typed text would go nowhere.
    h.click({area.min.x + 40, area.min.y + 14}, draw);
    h.type_text("{");
    h.frame(draw);
    h.frame(draw);
    // Makes sure the key reached the field, since the hint below could not have changed otherwise.
    ASSERT_NE(forms.at(entry.topic).payload, R"({"a": 1})");
    // With false the empty payload is not looked at. The answer is the hint that drawing the form
    // left behind, so it shows that the form itself reported the change.
    EXPECT_TRUE(hints.hint(entry.topic, "", false).invalid_json);
}

// Keys through the payload field of a form holding a document of some hundred kilobytes on one
// line: after each, the kept hint is the hint of the payload worked out afresh.
TEST(FormHints, AKeptHintIsTheHintOfThePayloadAfterEveryKey) {
    std::string json = "{\"items\":[";
    // Six thousand items such as {"id":1234,"v":234.5}, with a comma before each but the first.
    for (int i = 0; i < 6000; ++i) json += fmt::format("{}{{\"id\":{},\"v\":{}.5}}", i ? "," : "", i, i % 1000);
    json += "]}";
    Harness h;
    mqtt_ui::store::Profile profile;
    profile.id = "line";
    mqtt_engine::TopicEntry entry;
    entry.topic = "plant/set";
    entry.last = mqtt_engine::LastMessage{};
    entry.last->payload = text_bytes(json);
    std::map<std::string, mqtt_ui::views::PublishForm, std::less<>> forms;
    std::vector<mqtt_ui::plugin::MqttAction> actions;
    topics::FormHints hints;
    const auto draw = [&](Ui& ui) { topics::publish_section(ui, {profile, entry, nullptr, forms, actions, &hints}); };
    h.frame(draw);
    const tessel_ui::Rect area = h.rect(topics::payload_field_id(entry.topic));
    h.click({area.min.x + 40, area.min.y + 14}, draw);
    struct Step {
        const char* name;
        // The steps run in order on one form, each on the payload and caret that the one before
        // left. Adding or moving a step changes what the later ones act on.
        std::function<void()> keys;
    };
    // Returns a function that types later, when its step runs. It keeps only the pointer, so the
    // text has to be a literal or live as long as the steps.
    const auto type = [&](const char* text) { return [&h, text] { h.type_text(text); }; };
    const auto press = [&](tessel_ui::Key key, tessel_ui::Mods mods = tessel_ui::mods::none) {
        return [&h, key, mods] { h.press_key(key, mods); };
    };
    const std::vector<Step> steps = {
        {"a letter before the document", [&] { h.press_key(tessel_ui::Key::Home, tessel_ui::mods::ctrl); }},
        {"typed", type("x")},
        {"taken back", press(tessel_ui::Key::Backspace)},
        {"to the end", press(tessel_ui::Key::End, tessel_ui::mods::ctrl)},
        {"a blank after the document", type(" ")},
        {"a comma after it", type(",")},
        {"the comma taken back", press(tessel_ui::Key::Backspace)},
        {"the blank and the brace taken back", [&] {
             h.press_key(tessel_ui::Key::Backspace);
             // A frame between the two presses lets the field handle them one by one: the first
             // takes the blank, the second the closing brace.
             h.frame(draw);
             h.press_key(tessel_ui::Key::Backspace);
         }},
        {"the brace pasted back", [&] {
             // The paste reads the clipboard, so it has to be filled before the key is pressed.
             tessel_ui::copy_text("}");
             h.press_key(tessel_ui::Key::V, tessel_ui::mods::ctrl);
         }},
        {"a number broken far from the end", [&] {
             h.press_key(tessel_ui::Key::Home, tessel_ui::mods::ctrl);
             h.frame(draw);
             for (int i = 0; i < 20; ++i) {
                 h.press_key(tessel_ui::Key::Right);
                 // As with the two backspaces above, every arrow key gets its own frame.
                 h.frame(draw);
             }
             h.type_text("]");
         }},
        {"mended", press(tessel_ui::Key::Backspace)},
        {"lines pasted", [&] {
             // Brings line breaks into a payload that was one single line until now.
             tessel_ui::copy_text("\n{\"a\": 1},\n{\"b\": 2},\n");
             h.press_key(tessel_ui::Key::V, tessel_ui::mods::ctrl);
         }},
        {"all replaced by text", [&] {
             h.press_key(tessel_ui::Key::A, tessel_ui::mods::ctrl);
             // The selection has to be in place before the text arrives, as the typed text is to
             // replace it.
             h.frame(draw);
             h.type_text("21.5");
         }},
    };
    bool saw_json = false, saw_invalid = false;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.keys();
        h.frame(draw);
        h.frame(draw);
        const std::string& payload = forms.at(entry.topic).payload.str();
        // Asked with false, so this is what drawing has kept and not a hint worked out here. The
        // next line works one out from the same payload, and the two must not differ.
        const topics::FormHint& kept = hints.hint(entry.topic, payload, false);
        const topics::FormHint fresh = topics::publish_form_hint(payload);
        EXPECT_EQ(kept.text, fresh.text);
        EXPECT_EQ(kept.invalid_json, fresh.invalid_json);
        // The comma matters: "JSON," is found in the hint for a valid document, but not in "Not
        // valid JSON;".
        saw_json = saw_json || fresh.text.find("JSON,") != std::string::npos;
        saw_invalid = saw_invalid || fresh.invalid_json;
    }
    // Without these two checks the loop would also pass if the keys had never turned the document
    // from valid to invalid or back.
    EXPECT_TRUE(saw_json);
    EXPECT_TRUE(saw_invalid);
    EXPECT_EQ(forms.at(entry.topic).payload, "21.5");
}

}  // namespace
