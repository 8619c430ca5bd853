// What a page of one connection draws from, copied under the engine's read lock so that the page
// draws with the lock let go: the connection's entry without its topic store (the topics, and the
// lists of new and changed topic names) and with only the packets the session timeline draws, the
// simulator's status and the state's version. The topic store stays out: a copy of 100,000 topics
// costs more than a frame. The subscriptions page takes what it draws of the store (its figures)
// under the lock with the copy; the pages that read more of it (topics, Sparkplug, simulator, topic
// maps) draw under the lock from the engine's own.
#pragma once

#include <mqtt_engine/shared.hpp>

#include <cstdint>
#include <string_view>

namespace mqtt_ui::views {

// `copy` made the state of `live` as the page of connection `id` draws it at `now_ms`: `conns`
// holds that connection alone, when the engine has it.
void take_page_copy(mqtt_engine::shared::State& copy, const mqtt_engine::shared::State& live, std::string_view id,
                    std::int64_t now_ms);

}  // namespace mqtt_ui::views
