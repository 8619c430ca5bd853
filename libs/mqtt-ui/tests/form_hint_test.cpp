// The publish form's kept hint: worked out once per form, then again only when the payload field
// reports a change, and so following what the user types.
#include <mqtt_ui/topics/form_hint.hpp>
#include <mqtt_ui/topics/publish_section.hpp>

#include <mqtt_ui_testing/text_bytes.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using tessel_ui::Ui;
using tessel_ui::testing::Harness;
namespace topics = mqtt_ui::topics;

using mqtt_ui_test::text_bytes;

TEST(FormHints, KeptUntilThePayloadFieldReportsAChange) {
    topics::FormHints hints;
    EXPECT_EQ(hints.hint("a", R"({"x": 1})", false).text, "8 bytes \u00b7 JSON, Content Type application/json");
    EXPECT_EQ(hints.hint("b", "{oops", false).text, "Not valid JSON; it would go out as plain text");
    // Unchanged: the kept hint, without parsing the payload again.
    EXPECT_EQ(hints.hint("a", "{oops", false).text, "8 bytes \u00b7 JSON, Content Type application/json");
    EXPECT_TRUE(hints.hint("a", "{oops", true).invalid_json);
    EXPECT_EQ(hints.hint("b", "12", true).text, "2 bytes \u00b7 UTF-8 text");
}

TEST(FormHints, TheFormsHintFollowsWhatIsTyped) {
    Harness h;
    mqtt_ui::store::Profile profile;
    profile.id = "line";
    mqtt_engine::TopicEntry entry;
    entry.topic = "plant/set";
    entry.last = mqtt_engine::LastMessage{};
    entry.last->payload = text_bytes(R"({"a": 1})");
    std::map<std::string, mqtt_ui::views::PublishForm, std::less<>> forms;
    std::vector<mqtt_ui::plugin::MqttAction> actions;
    topics::FormHints hints;
    const auto draw = [&](Ui& ui) { topics::publish_section(ui, {profile, entry, nullptr, forms, actions, &hints}); };
    h.frame(draw);
    const std::string field = topics::payload_field_id(entry.topic);
    const tessel_ui::Rect area = h.rect(field);
    h.click({area.min.x + 40, area.min.y + 14}, draw);
    h.type_text("{");
    h.frame(draw);
    h.frame(draw);
    ASSERT_NE(forms.at(entry.topic).payload, R"({"a": 1})");
    EXPECT_TRUE(hints.hint(entry.topic, "", false).invalid_json);
}

}  // namespace
