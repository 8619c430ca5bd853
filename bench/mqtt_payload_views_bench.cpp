// Frames of the MQTT payload views with one large message: the topics page with the topic chosen
// and its payload shown as text, as hex and as a JSON tree (10 MB each, the tree also with a
// document of 1,000,000 items), the topic's publish form holding a copy of the payload, and the
// publish dialog opened with it. A frame with nothing changed stands for scrolling and hovering;
// the message arrived (and was laid out) in the warm-up frames. The editing rows time the frame
// that shows one key typed into the form's payload field, the caret at the end of the payload: a
// character, or Backspace; `max_ms` is the slowest of those frames.
#include <mqtt_ui/publish/dialog.hpp>
#include <mqtt_ui/topics/publish_section.hpp>
#include <mqtt_ui/topics/page.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

constexpr std::int64_t now_ms = 1'700'000'000'000;
constexpr std::size_t ten_mb = 10'000'000;

std::string text_payload() {
    std::string text;
    text.reserve(ten_mb + 100);
    for (std::size_t line = 0; text.size() < ten_mb; ++line)
        text += fmt::format("{:08} pump-{} pressure 4.{} bar, flow {} l/min, state running, no alarms\n", line, line % 40,
                            line % 10, line % 300);
    return text;
}

std::string binary_payload() {
    std::string bytes(ten_mb, '\0');
    std::mt19937 random(7);
    for (char& b : bytes) b = char(random() & 0xff);
    return bytes;
}

// A document of `objects` objects of two members each in one array: three tree rows per object.
std::string json_payload(std::size_t objects) {
    std::string json = "{\"items\":[";
    for (std::size_t i = 0; i < objects; ++i) json += fmt::format("{}{{\"id\":{},\"v\":{}.5}}", i ? "," : "", i, i % 1000);
    json += "]}";
    return json;
}

struct Page {
    mqtt_engine::ConnState session;
    mqtt_engine::shared::State shared;
    mqtt_ui::store::Profile profile;
    std::vector<mqtt_ui::plugin::MqttAction> actions;
    mqtt_ui::views::TopicsViewState view;
    mqtt_ui::topics::PageEnv env{{}, "/nonexistent"};

    explicit Page(const std::string& payload) {
        session.conn_id = "bench";
        session.status.value = mqtt_engine::SessionStatus::Up{};
        mqtt_engine::TopicEntry& e = session.topics["plant/line-1/dump"];
        e.topic = "plant/line-1/dump";
        e.count = 1;
        e.last = mqtt_engine::LastMessage{};
        e.last->payload.assign(payload.begin(), payload.end());
        e.last->time_ms = std::uint64_t(now_ms - 500);
        profile.id = "bench";
        profile.name = "Bench";
        view.selected = "plant/line-1/dump";
    }

    void frame(tessel_ui::testing::Harness& h, mqtt_ui::plugin::PayloadNotation notation) {
        const mqtt_ui::views::PageContext page{shared, profile, {}, actions, &session, now_ms, notation};
        h.frame([&](tessel_ui::Ui& ui) { mqtt_ui::topics::show(ui, page, view, env); });
        actions.clear();
    }
};

void topics_page(benchmark::State& state, const std::string& payload, mqtt_ui::plugin::PayloadNotation notation) {
    Page page(payload);
    tessel_ui::testing::Harness h;
    h.move_mouse({1100, 400});  // over the inspector
    for (int warm = 0; warm < 3; ++warm) page.frame(h, notation);
    for (auto _ : state) page.frame(h, notation);
}

void BM_TextView10MB(benchmark::State& state) { topics_page(state, text_payload(), mqtt_ui::plugin::PayloadNotation::Text); }
BENCHMARK(BM_TextView10MB)->Unit(benchmark::kMillisecond);

void BM_HexView10MB(benchmark::State& state) { topics_page(state, binary_payload(), mqtt_ui::plugin::PayloadNotation::Hex); }
BENCHMARK(BM_HexView10MB)->Unit(benchmark::kMillisecond);

// About 10 MB of JSON: 860,000 objects, 2.6 million rows.
void BM_JsonTree10MB(benchmark::State& state) { topics_page(state, json_payload(860'000), mqtt_ui::plugin::PayloadNotation::Decoded); }
BENCHMARK(BM_JsonTree10MB)->Unit(benchmark::kMillisecond);

void BM_JsonTree1MItems(benchmark::State& state) {
    topics_page(state, json_payload(333'333), mqtt_ui::plugin::PayloadNotation::Decoded);
}
BENCHMARK(BM_JsonTree1MItems)->Unit(benchmark::kMillisecond);

// The same document in the text view: one line of 10 MB, wrapped anywhere.
void BM_OneLineTextView10MB(benchmark::State& state) {
    topics_page(state, json_payload(860'000), mqtt_ui::plugin::PayloadNotation::Text);
}
BENCHMARK(BM_OneLineTextView10MB)->Unit(benchmark::kMillisecond);

// The topic's publish form alone, at the top of the window, holding a copy of the payload; the
// pointer away from it or resting over its payload field.
void publish_form(benchmark::State& state, const std::string& payload, bool pointer_over = false) {
    Page page(payload);
    const mqtt_engine::TopicEntry& topic = page.session.topics.begin()->second;
    tessel_ui::testing::Harness h;
    if (pointer_over) h.move_mouse({200, 60});
    const auto frame = [&] {
        h.frame([&](tessel_ui::Ui& ui) {
            mqtt_ui::topics::publish_section(
                ui, {page.profile, topic, nullptr, page.view.publish_forms, page.actions, &page.view.publish_hints});
        });
    };
    for (int warm = 0; warm < 3; ++warm) frame();
    if (pointer_over && !h.rect(mqtt_ui::topics::payload_field_id(topic.topic)).contains({200, 60}))
        state.SkipWithError("the pointer is not over the payload field");
    for (auto _ : state) frame();
}

enum class Typed : std::uint8_t { Character, Backspace };

// The payload field clicked, Ctrl+End, then one key a frame.
void publish_form_editing(benchmark::State& state, const std::string& payload, Typed typed) {
    Page page(payload);
    const mqtt_engine::TopicEntry& topic = page.session.topics.begin()->second;
    tessel_ui::testing::Harness h;
    const auto body = [&](tessel_ui::Ui& ui) {
        mqtt_ui::topics::publish_section(
            ui, {page.profile, topic, nullptr, page.view.publish_forms, page.actions, &page.view.publish_hints});
    };
    for (int warm = 0; warm < 3; ++warm) h.frame(body);
    h.click(h.rect(mqtt_ui::topics::payload_field_id(topic.topic)).centre(), body);
    h.press_key(tessel_ui::Key::End, tessel_ui::mods::ctrl);
    for (int warm = 0; warm < 3; ++warm) h.frame(body);
    const std::size_t edited_size = page.view.publish_forms.begin()->second.payload.size();
    double max_ms = 0;
    for (auto _ : state) {
        if (typed == Typed::Character) h.type_text("x");
        else h.press_key(tessel_ui::Key::Backspace);
        const auto start = std::chrono::steady_clock::now();
        h.frame(body);
        max_ms = std::max(max_ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const std::size_t size = page.view.publish_forms.begin()->second.payload.size();
    if (size == edited_size) state.SkipWithError("the keys did not reach the payload");
    state.counters["max_ms"] = max_ms;
}

void BM_PublishForm10MB(benchmark::State& state) { publish_form(state, text_payload()); }
BENCHMARK(BM_PublishForm10MB)->Unit(benchmark::kMillisecond);

void BM_PublishFormJson10MB(benchmark::State& state) { publish_form(state, json_payload(860'000)); }
BENCHMARK(BM_PublishFormJson10MB)->Unit(benchmark::kMillisecond);

void BM_PublishFormJson10MBPointerOver(benchmark::State& state) { publish_form(state, json_payload(860'000), true); }
BENCHMARK(BM_PublishFormJson10MBPointerOver)->Unit(benchmark::kMillisecond);

void BM_PublishFormTyping10MB(benchmark::State& state) { publish_form_editing(state, text_payload(), Typed::Character); }
BENCHMARK(BM_PublishFormTyping10MB)->Unit(benchmark::kMillisecond);

void BM_PublishFormBackspace10MB(benchmark::State& state) { publish_form_editing(state, text_payload(), Typed::Backspace); }
BENCHMARK(BM_PublishFormBackspace10MB)->Unit(benchmark::kMillisecond);

void BM_PublishFormTypingJson10MB(benchmark::State& state) {
    publish_form_editing(state, json_payload(860'000), Typed::Character);
}
BENCHMARK(BM_PublishFormTypingJson10MB)->Unit(benchmark::kMillisecond);

void BM_PublishFormBackspaceJson10MB(benchmark::State& state) {
    publish_form_editing(state, json_payload(860'000), Typed::Backspace);
}
BENCHMARK(BM_PublishFormBackspaceJson10MB)->Unit(benchmark::kMillisecond);

// The publish dialog opened with the payload.
void BM_PublishDialog10MB(benchmark::State& state) {
    Page page(json_payload(860'000));
    const auto& payload = page.session.topics.begin()->second.last->payload;
    mqtt_ui::publish::PublishDialog dialog =
        mqtt_ui::publish::open_publish({.conn = "bench", .topic = "plant/line-1/dump", .payload = std::nullopt}, &payload);
    tessel_ui::testing::Harness h;
    const auto frame = [&] {
        h.frame_raw([&](tessel_ui::Context& ctx) {
            benchmark::DoNotOptimize(mqtt_ui::publish::publish_dialog(ctx, dialog, page.profile, &page.session, now_ms, 1));
        });
    };
    for (int warm = 0; warm < 3; ++warm) frame();
    for (auto _ : state) frame();
}
BENCHMARK(BM_PublishDialog10MB)->Unit(benchmark::kMillisecond);

}  // namespace
