// A live link over an engine shared state filled by hand, and small builders for its parts.
#pragma once

#include <opc_ui/frame/snapshot_refresh.hpp>
#include <opc_ui/live/live_link.hpp>

#include <opc_engine/engine/shared.hpp>

#include <chrono>
#include <memory>
#include <string>

namespace opc_ui_test {

namespace shared = opc_engine::engine::shared;

inline opc_ui::store::Profile saved(std::string id, std::string site, std::string url = "opc.tcp://plc7:4841/ua") {
    opc_ui::store::Profile p;
    p.name = "Profile " + id;
    p.id = std::move(id);
    p.site = std::move(site);
    p.url = std::move(url);
    return p;
}

inline opc_ui::live::LiveEntry entry(std::string id, std::vector<halvex::request::ShowToast> notices = {}) {
    opc_ui::live::LiveEntry e;
    e.id = std::move(id);
    e.notices = std::move(notices);
    return e;
}

// The alarm state of a connection with its subscription in `state`.
inline std::shared_ptr<const opc_ui::live::AlarmsSnapshot> alarms(std::uint8_t state, opc_engine::SubId sub,
                                                                   std::vector<opc_ui::live::ConditionRow> conditions = {}) {
    opc_ui::live::AlarmSubscription subscription;
    subscription.state = state;
    subscription.requested_ms = 500;
    subscription.revised_ms = 1000;
    subscription.sub_id = sub;
    opc_ui::live::AlarmsSnapshot snapshot;
    snapshot.conditions = std::move(conditions);
    snapshot.subscription = std::move(subscription);
    return std::make_shared<const opc_ui::live::AlarmsSnapshot>(std::move(snapshot));
}

// A live link whose engine is only its shared state; the clocks stand still unless a test moves them.
struct LiveFixture {
    opc_ui::live::LiveLink live;
    opc_ui::frame::SnapshotState state;
    std::int64_t wall_ms = 1'766'000'000'000;
    std::chrono::steady_clock::time_point steady{std::chrono::hours(1000)};

    explicit LiveFixture(bool engine = true) {
        if (engine) live.shared = std::make_shared<shared::Shared>();
        live.clock.wall_ms = [this] { return wall_ms; };
        live.clock.steady_now = [this] { return steady; };
    }

    template <class F>
    void engine(F&& change) {
        live.shared->write([&](shared::State& s, std::uint64_t) { change(s); });
    }

    // A started connection: its live entry, and its engine record unless `engine_knows` is false.
    void start(std::string id, std::uint32_t conn, shared::ConnState state, bool engine_knows = true,
               std::string url = "opc.tcp://plc7:4841/ua") {
        opc_ui::live::LiveEntry entry;
        entry.id = std::move(id);
        entry.conn = opc_engine::ConnId{conn};
        live.live_entries.push_back(std::move(entry));
        if (!engine_knows) return;
        engine([&](shared::State& s) {
            shared::ConnRecord record;
            record.conn = opc_engine::ConnId{conn};
            record.endpoint_url = url;
            record.state = state;
            s.connections.push_back(std::move(record));
        });
    }

    // Changes the engine record of `conn` as the engine would: under the write lock, version + 1.
    template <class F>
    void record(std::uint32_t conn, F&& change) {
        engine([&](shared::State& s) { change(*s.connection(opc_engine::ConnId{conn})); });
    }

    const opc_ui::live::Snapshot& refresh() {
        opc_ui::frame::refresh_snapshot(live, state);
        return state.snapshot;
    }
};

}  // namespace opc_ui_test
