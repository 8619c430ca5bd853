// What the subscription operations leave for later frames: the reads and interval changes sent and
// not yet answered, the answered reads on their way into the items pages, and the publishing pause.
#pragma once

#include <opc_ui/items/view_state.hpp>

#include <opc_engine/ids.hpp>

#include <chrono>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace opc_ui::subscriptions {

// A one-shot read of a subscription's items, sent and not yet answered.
struct PendingRead {
    std::string connection;
    std::vector<opc_engine::ItemHandle> handles;  // in the order of the read's nodes
    std::chrono::steady_clock::time_point sent_at;
    opc_engine::RequestId request;
    opc_engine::SubId sub;
};

// A publishing-interval change, sent and not yet seen taken or refused. The engine stores a refusal
// under `request`, so only this change's own answer counts as its refusal.
struct PendingIntervalChange {
    std::string label;  // "Subscription {}"
    double requested_ms = 0;
    opc_engine::RequestId request;
    opc_engine::ConnId conn;
    opc_engine::SubId sub;
};

// The user's publishing pause: `live` is what the user chose, `seen` its value at the last frame;
// `paused` holds the subscriptions a pause was sent for.
struct PublishingPause {
    bool live = true;
    bool seen = true;
    std::set<std::pair<opc_engine::ConnId, opc_engine::SubId>> paused;
};

struct SubsState {
    std::vector<PendingRead> pending_reads;
    std::vector<PendingIntervalChange> pending_interval_changes;
    std::vector<items::ReadResult> read_results;  // taken into the items pages each frame
    PublishingPause pause;
};

}  // namespace opc_ui::subscriptions
