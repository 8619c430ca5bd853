// The engine's answers to the alarm actions a connection sent (acknowledge, confirm, condition
// refresh) become the notices that tell their outcome; the frame then takes the answers.
#pragma once

#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/notice.hpp>

#include <opc_engine/engine/shared.hpp>

#include <vector>

namespace opc_ui::alarms {

// The notice one answered action gives: failed with the engine's text, done with a good status,
// refused with a bad or uncertain one (its name, the whole code and, where a fresh look at the
// conditions helps, a hint), and "Done" for any other answer. The subject, when there is one,
// comes first in the detail.
live::ToastNotice alarm_outcome(const live::PendingAction& action, const opc_engine::engine::shared::Outcome& answer);

// Under the engine's read lock: every pending action of `entry` whose answer is in `engine`'s
// results becomes a notice in the entry's list, in sending order, and its request id goes to
// `answered`; the others stay, in order.
void take_alarm_results(live::LiveEntry& entry, const opc_engine::engine::shared::State& engine,
                        std::vector<opc_engine::RequestId>& answered);

// The frame's step: under one read lock of the engine's state, each live entry in order; the
// answers used are taken once the lock is let go.
void take_alarm_results(live::LiveLink& live);

}  // namespace opc_ui::alarms
