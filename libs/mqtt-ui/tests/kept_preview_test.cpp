// The publish dialog's kept preview: made again whenever anything it shows could differ (the
// payload, even edited to the same length, the topic, the properties, the broker's limit), and
// in every frame for a metric, whose payload carries the time.
#include <mqtt_ui/publish/dialog.hpp>
#include <mqtt_ui/publish/state.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(KeptPreview, FollowsEveryInputOfThePreview) {
    mqtt_ui::store::Profile profile;
    mqtt_engine::ConnState session;
    mqtt_ui::publish::PublishDialog d;
    d.topic = "plant/set";
    d.payload = R"({"a": 1})";
    mqtt_ui::publish::KeptPreview kept;
    // This first call fills the kept preview, so every change below has an older result that must
    // be given up.
    EXPECT_TRUE(kept.get(d, profile, &session, 1).payload_is_json);

    struct Change {
        const char* what;
        std::function<void()> apply;
        std::function<bool(const mqtt_ui::publish::PublishPreview&)> shown;
    };
    // The changes pile up on one dialog, so their order matters: the content type is looked for in
    // the packet bytes while the profile still speaks MQTT 5, and the switch to version 4, which
    // has no properties, comes last.
    const std::vector<Change> changes{
        {"same length payload", [&] { d.payload = R"({"a": 2})"; },
         [&](const auto& p) { return text_of(p.payload) == R"({"a": 2})"; }},
        {"payload no longer JSON", [&] { d.payload = R"({"a": x})"; }, [&](const auto& p) { return !p.payload_is_json; }},
        {"topic", [&] { d.topic = "plant/#"; }, [&](const auto& p) { return p.topic_problem.has_value(); }},
        {"content type", [&] { d.content_type = "text/plain"; },
         [&](const auto& p) { return text_of(p.packet).find("text/plain") != std::string::npos; }},
        {"retain", [&] { d.retain = true; }, [&](const auto& p) { return !p.packet.empty() && (p.packet[0] & 1) == 1; }},
        {"broker limit", [&] { session.negotiated.emplace().maximum_packet_size = 10; },
         [&](const auto& p) { return p.over_limit == 10u; }},
        {"protocol version", [&] { profile.version = 4; }, [&](const auto& p) { return !p.v5; }},
    };
    for (const Change& change : changes) {
        change.apply();
        // The first call has to notice the change; the second differs only in its time and has to
        // show the same result still.
        EXPECT_TRUE(change.shown(kept.get(d, profile, &session, 1))) << change.what;
        EXPECT_TRUE(change.shown(kept.get(d, profile, &session, 2))) << change.what << ", kept";
    }
}

// The field tells the dialog of each edit through its text's revision.
TEST(KeptPreview, FollowsWhatIsTypedInThePayloadField) {
    tessel_ui::testing::Harness h;
    mqtt_ui::store::Profile profile;
    profile.id = "line";
    mqtt_engine::ConnState session;
    mqtt_ui::publish::PublishDialog d = mqtt_ui::publish::open_publish({.conn = "line", .topic = "plant/set", .payload = R"({"a": 1})"}, nullptr);
    const auto frame = [&] {
        h.frame_raw([&](tessel_ui::Context& ctx) { mqtt_ui::publish::publish_dialog(ctx, d, profile, &session, 1000, 1); });
    };
    // The payload field has to be drawn before its rectangle can be looked up by id.
    frame();
    frame();
    const tessel_ui::Rect field = h.rect("mq-pub-payload");
    // A click just inside the top left corner gives the field the focus. Move, press, release and
    // typing each get a frame of their own, so that the dialog sees them one after the other.
    h.move_mouse({field.min.x + 12, field.min.y + 14});
    frame();
    h.mouse_down();
    frame();
    h.mouse_up();
    frame();
    h.type_text("9");
    frame();
    // Had the click missed the field, the payload would be unchanged and the next comparison would
    // hold without testing anything.
    ASSERT_NE(d.payload, R"({"a": 1})");
    EXPECT_EQ(text_of(d.kept_preview.get(d, profile, &session, 1000).payload), d.payload.str());
    // A 9 typed outside the number breaks the JSON; beside the 1 it would give 19 or 91 and still
    // parse.
    EXPECT_FALSE(d.kept_preview.get(d, profile, &session, 1000).payload_is_json);
}

TEST(KeptPreview, AMetricIsPreviewedAtEachFramesTime) {
    mqtt_ui::store::Profile profile;
    mqtt_ui::publish::PublishDialog d;
    d.topic = "spBv1.0/G/NCMD/N";
    d.metric = mqtt_ui::publish::MetricDraft{"Node Control/Rebirth", "true", 11};
    mqtt_ui::publish::KeptPreview kept;
    const std::vector<std::uint8_t> first = kept.get(d, profile, nullptr, 1000).payload;
    const std::vector<std::uint8_t> later = kept.get(d, profile, nullptr, 2000).payload;
    EXPECT_NE(first, later);
    // Being different is not enough: the second payload has to be the one a direct preview makes
    // for the same time.
    EXPECT_EQ(later, mqtt_ui::publish::preview_publish(d, profile, nullptr, 2000).payload);
}

}  // namespace
