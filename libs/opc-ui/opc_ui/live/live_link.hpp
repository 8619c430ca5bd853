// The live link: the plug-in's one object through which it reaches its engine, and the window's
// own per-connection state that the snapshot shows beside the engine's. Everything here is used on
// the window's thread only; the engine's shared state is read under its read lock.
#pragma once

#include <opc_ui/live/connect.hpp>
#include <opc_ui/live/notice.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/nodes/server_info.hpp>
#include <opc_ui/secrets/secrets.hpp>
#include <opc_ui/store/store.hpp>

#include <opc_engine/engine/engine.hpp>
#include <opc_engine/engine/shared.hpp>
#include <opc_engine/ids.hpp>
#include <opc_engine/sim/bench_thread.hpp>
#include <opc_engine/sim/control.hpp>

#include <opc_core/node_id.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/thread.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace opc_ui::live {

// A subscription the window created on a connection.
struct CreatedSubscription {
    std::string name;
    double sampling_ms = 0;
    opc_engine::SubId sub;
};

struct DefinitionItem {
    std::string name;
    opc_core::NodeId node;
    double sampling_ms = -1;  // negative: the publishing interval
    std::uint32_t queue_size = 1;
};

// A subscription the connection is meant to have.
struct SubscriptionDefinition {
    std::string name;
    std::vector<DefinitionItem> items;
    double publishing_ms = 0;
};

// What the metadata read found of an item's node.
struct ItemMeta {
    std::optional<std::pair<double, double>> range;
    std::string description;
    std::string engineering_units;
    bool writable = false;
};

// Where the connection's subscription setup and metadata round stands (subscriptions/setup).
enum class SetupState : std::uint8_t { Start = 0, LocateItems = 1, BrowseItems = 2, ReadMetadata = 3, Done = 4 };
// The property of an item that a property node holds.
enum class MetaProperty : std::uint8_t { EURange = 0, EngineeringUnits = 1 };

// The breadth-first walk of a server's object tree that the search runs.
struct WalkState {
    std::deque<std::pair<opc_core::NodeId, std::uint64_t>> queue;  // (node, depth), front first
    std::set<opc_core::NodeId> visited;
    std::map<opc_engine::RequestId, std::pair<opc_core::NodeId, std::uint64_t>> walk_browses;
    std::uint64_t deepest = 0;
    std::uint64_t depth_limit = 8;
    std::uint64_t node_limit = 5000;
    bool truncated = false;
    SearchState state = SearchState::Running;
};

// An alarm action sent and not answered yet: what it concerned (may be empty), its name
// ("Acknowledge", "Confirm", "ConditionRefresh") and the request id its answer comes under.
struct PendingAction {
    std::string subject;
    std::string action;
    opc_engine::RequestId request;
};

// No session override of a write guard.
inline constexpr std::uint8_t no_confirm_override = 2;
inline constexpr std::uint8_t no_guard_override = 255;

// One connection the window started in this run; made or reset by each connect.
struct LiveEntry {
    std::string id;  // the profile id; "uasim" for the bench simulator
    opc_engine::ConnId conn;
    std::vector<SubscriptionDefinition> definitions;
    std::vector<CreatedSubscription> subscriptions;  // in creation order
    std::optional<opc_engine::SubId> event_subscription;
    // Session overrides of the profile's guards: confirm-writes 0 or 1 (2: none), which also
    // decides whether `read_back` counts; the guard 0 to 2 (255: none).
    std::uint8_t confirm_writes = no_confirm_override;
    bool read_back = true;
    std::uint8_t guard = no_guard_override;
    std::optional<WalkState> search_walk;
    // The Server nodes read and the metadata of the nodes the user opened, with their published copy.
    nodes::ServerInfoCache info;
    // The Browse requests of the browse panel: a node stays in `browse_in_flight` after its answer
    // and leaves it only when the Browse failed.
    std::set<opc_core::NodeId> browse_in_flight;
    std::map<opc_engine::RequestId, opc_core::NodeId> browse_requests;
    std::set<opc_core::NodeId> skip_nodes;  // left alone by the automatic metadata reads
    std::uint64_t metadata_version = 0;
    std::map<opc_core::NodeId, std::string> type_names;
    std::map<opc_core::NodeId, ItemMeta> item_meta;
    std::vector<PendingAction> pending_actions;  // in sending order
    // The follow-up of the session (frame/connection_follow_up, subscriptions/setup); it shares
    // the Browse requests above.
    std::set<opc_core::NodeId> type_names_asked;
    std::vector<opc_engine::RequestId> type_name_reads;  // in sending order
    std::optional<std::uint64_t> seen_cache_version;
    std::uint64_t cache_changes = 0;
    SetupState setup = SetupState::Start;
    bool setup_redo = false;  // a definition came while a round ran: it starts over when done
    std::optional<opc_engine::RequestId> attribute_read;
    std::optional<opc_engine::RequestId> property_read;
    std::map<opc_core::NodeId, std::pair<opc_core::NodeId, MetaProperty>> property_owners;
    // The project tags subscription the upkeep made (frame/project_tags), known by its id only,
    // and the nodes it asked for that it must not ask for again.
    std::optional<opc_engine::SubId> project_tags;
    std::set<opc_core::NodeId> tag_pending;
    std::vector<halvex::request::ShowToast> notices;
};

// A connect that waits for its secret from the secret worker.
struct PendingConnect {
    hvx_core::Receiver<ConnectReply> reply;
    std::string profile_id;
    opc_engine::ConnId conn;
};

// A connection the connection dialog started to test a profile, saved or not.
struct TestConnection {
    std::optional<std::string> profile_id;  // none for a profile not saved yet
    // The SHA-1 thumbprint the user trusted permanently during the test, for the save to carry into
    // the profile; the test itself writes nothing.
    std::optional<std::string> thumbprint_sha1{};
};

// An item row as the cache keeps it, with what it was built from.
struct CachedItemRow {
    opc_engine::ItemHandle handle;
    items::SharedItemRow row;
    std::uint64_t change_counter = 0;
    std::uint64_t metadata_version = 0;
    std::uint64_t index_generation = 0;
    bool with_history = false;
    std::uint64_t history_added = 0;  // the engine item's count of added samples that `row`'s history holds
};

struct CachedFacts {
    SharedNamespaces namespaces;
    SharedFacts facts;
};

struct CachedAlarms {
    SharedAlarms alarms;
    std::uint64_t alarms_version = 0;
    std::uint64_t events_received = 0;
};

// A connection's node index being built on a worker, with the stamps of the cache it copied.
struct IndexWork {
    hvx_core::Receiver<address_space::BuiltIndex> reply;
    std::array<std::uint64_t, 3> stamps{};
};

using SubKey = std::pair<opc_engine::ConnId, opc_engine::SubId>;

// What the row builders keep between rebuilds so that unchanged parts are shared, not rebuilt.
// One holder at a time: the refresh borrows it for the whole build.
struct LiveCache {
    // Per subscription in the engine's item order at the last rebuild, so that a rebuild walks
    // the rows side by side with the engine's items.
    std::map<SubKey, std::vector<CachedItemRow>> item_rows;
    std::unordered_map<opc_engine::ConnId, std::array<std::uint64_t, 3>> index_stamps;
    std::unordered_map<opc_engine::ConnId, std::shared_ptr<const std::map<opc_core::NodeId, address_space::NodePlace>>> node_places;
    std::unordered_map<opc_engine::ConnId, address_space::SharedNodeIndex> node_indexes;
    std::unordered_map<opc_engine::ConnId, CachedFacts> server_facts;
    std::unordered_map<opc_engine::ConnId, CachedAlarms> alarms;
    std::uint64_t index_generation = 0;
    std::uint64_t item_rows_rebuilt = 0;
    std::unordered_map<opc_engine::ConnId, IndexWork> index_builds;
    hvx_core::DetachedSpawn index_spawn;    // none: a thread of its own per build
    std::size_t inline_index_nodes = address_space::small_index_nodes;  // smaller node caches are indexed on the spot

    // Drops every entry of a connection that is not in `seen`.
    void keep_only(const std::set<opc_engine::ConnId>& seen);
};

// The clocks of a rebuild: the wall clock for ages and the bench, the steady clock for how long a
// session has been up. Tests hand in clocks they set.
struct LiveClock {
    std::function<std::int64_t()> wall_ms;  // since 1970, saturating; none: the system clock
    std::function<std::chrono::steady_clock::time_point()> steady_now;  // none: the steady clock

    std::int64_t wall() const;
    std::chrono::steady_clock::time_point steady() const;
};

// The live entry of the profile `id` among `entries`; none when it has not been started in this run.
const LiveEntry* find_entry(const std::vector<LiveEntry>& entries, std::string_view id);

struct LiveLink {
    // The engine when its thread runs; `shared` is its shared state, present exactly while there is
    // an engine (a test may give the shared state alone).
    std::optional<opc_engine::engine::EngineHandle> engine;
    std::shared_ptr<opc_engine::engine::shared::Shared> shared;

    store::Store store;
    std::shared_ptr<secrets::SecretService> secrets;
    std::vector<LiveEntry> live_entries;
    std::vector<PendingConnect> pending_connects;
    std::map<opc_engine::ConnId, TestConnection> test_connections;
    std::function<void()> wake;  // asks the window for a frame

    // Every step that changes what the snapshot shows adds 1, so the next refresh rebuilds.
    std::uint64_t ui_revision = 0;

    std::vector<WatchListRow> watch_rows;
    std::vector<RecordingRow> recordings;

    // The bench simulator: expected when this run started it and its start did not fail at once;
    // `bench_start` is its one start-up report until taken.
    bool bench_expected = false;
    std::optional<hvx_core::Receiver<opc_engine::sim::BenchStatus>> bench_start;
    std::shared_ptr<opc_engine::sim::SimControl> bench_control;
    std::optional<std::string> bench_url;
    std::shared_ptr<opc_engine::sim::SimControl> attached_control;  // the control last handed to the engine
    bool simulator_shown = false;

    // "The engine did not start: {}" or "The bench simulator did not start: {}".
    std::optional<std::string> start_error;

    std::map<std::pair<std::string, opc_engine::SubId>, std::string> subscription_names;
    // The watch-list file each subscription was opened from or saved to, by (connection, id): a
    // subscription is found from its file through here, never by its name, which the user may change.
    std::map<std::pair<std::string, opc_engine::SubId>, std::string> watch_links;
    std::set<std::pair<std::string, opc_engine::SubId>> deleted_subscriptions;
    std::set<opc_engine::SubId> charted_subscriptions;

    std::vector<halvex::request::ShowToast> notices;
    LiveCache cache;
    LiveClock clock;

    bool engine_running() const { return shared != nullptr; }
    LiveEntry* entry(std::string_view id);
    const LiveEntry* entry(std::string_view id) const;
};

// Holds the started engine and its shared state, which the snapshot reads from then on.
void attach_engine(LiveLink& live, opc_engine::engine::EngineHandle engine);

// Moves the plug-in's notices, then the live link's, then each live entry's (in entry order) into
// `requests` as toasts without a tone.
void route_notices(std::vector<halvex::request::ShowToast>& plugin_notices, LiveLink& live, Requests& requests);

}  // namespace opc_ui::live
