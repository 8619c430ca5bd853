// The one value every OPC UA view draws from: the explorer's sites, one row per connection with its
// session, subscriptions, alarms and node knowledge, the attention notices, the recent watch lists,
// the recordings, the certificate rows, a one-line banner and the bench simulator. It is an owned
// copy made once per change (refresh_snapshot), so a view reads it for a whole frame without a
// lock while the engine goes on changing its state; the large per-connection parts are shared with
// the builders' cache instead of copied.
#pragma once

#include <opc_ui/live/alarm_rows.hpp>
#include <opc_ui/address_space/node_index.hpp>
#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/nodes/server_info.hpp>
#include <opc_ui/store/profile.hpp>

#include <opc_engine/engine/service_results.hpp>
#include <opc_engine/ids.hpp>

#include <opc_core/node_id.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace opc_ui::live {

struct SiteRow {
    std::string id;  // the slug of the name, "site" when that is empty
    std::string name;
    friend bool operator==(const SiteRow&, const SiteRow&) = default;
};

enum class LoginKind : std::uint8_t { Anonymous = 0, UserName = 1, Certificate = 2 };

// How a row logs in: the user name, or the certificate file's name.
struct RowLogin {
    LoginKind kind = LoginKind::Anonymous;
    std::string text;
    friend bool operator==(const RowLogin&, const RowLogin&) = default;
};

// The status label's colour class.
enum class StateTone : std::uint8_t {
    Connected = 0,
    Untrusted = 1,
    Rejected = 2,
    LoginRefused = 3,  // also a key passphrase wanted or wrong
    Connecting = 4,    // also reconnecting
    Failed = 5,
    NotConnected = 6,  // also disconnected
};

enum class Guard : std::uint8_t { None = 0, LivePlant = 1, ReadOnly = 2 };

// What the server granted or told of the session, copied from the engine's record.
struct ServerFacts {
    std::optional<double> granted_session_timeout_ms;
    std::vector<std::string> adjusted_settings;
    std::optional<std::string> session_name;
    std::optional<std::uint32_t> channel_id;  // the secure-channel triple: present together
    std::optional<std::uint32_t> token_id;
    std::optional<std::uint32_t> token_lifetime_ms;
    std::optional<opc_core::NodeId> session_id;
    friend bool operator==(const ServerFacts&, const ServerFacts&) = default;
};
using SharedFacts = std::shared_ptr<const ServerFacts>;
using SharedNamespaces = std::shared_ptr<const std::vector<std::string>>;

// What the connection's node and server information cache last published (nodes/server_info).
using SharedServerInfo = nodes::SharedServerInfo;

// The walk states of an address-space search.
enum class SearchState : std::uint8_t {
    Running = 0,
    Done = 1,
    Truncated = 2,
    StoppedByUser = 3,
    SessionLost = 4,
    None = 255,  // no walk
};

struct ConnSnapshot {
    std::optional<std::uint64_t> connected_for_ms;
    RowLogin login;
    std::string id;  // the profile id; "uasim" for the bench simulator
    std::string name;
    std::string initials;
    std::string endpoint_url;
    std::string host;
    std::string policy;
    std::vector<items::SubscriptionRow> subscriptions;
    std::string state_text;
    std::optional<std::string> failure;
    std::optional<std::uint32_t> last_read_ms;
    std::int64_t search_visited = 0;
    std::int64_t search_depth = 0;
    SearchState search_state = SearchState::None;
    SharedNamespaces namespaces;
    SharedAlarms alarms;
    address_space::SharedNodeIndex node_index;
    SharedServerInfo live_share;
    SharedFacts server_facts;
    std::uint64_t site = 0;   // index into the snapshot's sites
    std::uint32_t color = 0;  // RGBA, red in the low byte, alpha 255
    std::uint32_t unacked_conditions = 0;
    bool confirm_writes = true;
    bool read_back = true;
    std::uint16_t port = 0;
    bool is_bench = false;
    bool is_connected = false;
    bool is_saved = false;
    Guard guard = Guard::None;
    store::SecurityMode mode = store::SecurityMode::None;
    StateTone state_tone = StateTone::NotConnected;
};

// The view a notice opens: the connection's server page, or one subscription's items.
struct NoticeTarget {
    std::string conn_id;
    std::optional<opc_engine::SubId> sub;  // none: the server page
    friend bool operator==(const NoticeTarget&, const NoticeTarget&) = default;
};

enum class Severity : std::uint8_t { Error = 0, Warning = 1, Information = 2 };

// One attention item of the status bar, the explorer and the server pages.
struct ConnNotice {
    std::string title;
    std::string subject;  // the connection's host and port, a subscription's name or an item's label
    std::string detail;
    std::string conn_id;
    NoticeTarget target;
    Severity severity = Severity::Information;
    friend bool operator==(const ConnNotice&, const ConnNotice&) = default;
};

// The groups of the certificates section, in the order it draws them.
enum class CertSection : std::uint8_t { ApplicationInstance = 0, Rejected = 1, TrustedServers = 2, Issuers = 3 };

// One certificate of the certificates section: our own, one waiting for review, a trusted server's
// or a trusted issuer's.
struct CertRow {
    std::string title;   // the subject, such as its common name
    std::string detail;  // validity or other facts
    std::optional<std::string> connection;  // the saved connection it belongs to
    bool attention = false;                 // the icon is drawn in the warning colour
    CertSection section = CertSection::ApplicationInstance;
    friend bool operator==(const CertRow&, const CertRow&) = default;
};

// One simulated signal of the bench server.
struct BenchSignal {
    std::string description;
    std::string group;  // the dotted path's part before its first "."
    std::string node;
    std::string data_type;
    std::string unit;
    std::string value;
    std::string behaviour;
    std::uint32_t status = 0;
    bool writable = false;
    std::string name;  // the signal's own name, the path's last part
    friend bool operator==(const BenchSignal&, const BenchSignal&) = default;
};
using SharedSignals = std::shared_ptr<const std::vector<BenchSignal>>;

// The bench simulator as the engine reports it; present exactly when the simulator's control was
// handed to the engine.
struct BenchSnapshot {
    std::string endpoint_url;  // empty while the engine has no record yet
    std::optional<std::string> restart_error;
    SharedSignals signals;  // empty while the simulator page is not shown
    std::uint32_t server_starts = 0;
    std::uint16_t faults = 0;  // bits 0 to 6
    bool restarting = false;
};

// One recently used watch list.
struct WatchListRow {
    std::string path;
    std::string file_name;
    std::string title;
    std::uint32_t entries = 0;
    friend bool operator==(const WatchListRow&, const WatchListRow&) = default;
};

// One row of the recordings list.
struct RecordingRow {
    std::string title;
    std::string server;
    std::string server_name;
    std::string when;
    std::string duration;
    std::string size;
    std::string path;
    std::uint64_t values = 0;
    std::uint64_t messages = 0;
    std::uint64_t lost = 0;
    bool incomplete = false;
    friend bool operator==(const RecordingRow&, const RecordingRow&) = default;
};

struct Snapshot {
    std::vector<SiteRow> sites;
    std::vector<ConnSnapshot> connections;
    std::vector<ConnNotice> notices;  // most severe first
    std::vector<WatchListRow> watch_lists;
    std::vector<RecordingRow> recordings;
    std::vector<CertRow> certificates;
    std::optional<std::string> banner;
    std::optional<BenchSnapshot> bench;
    std::uint64_t stamp = 0;

    // The row of a connection id; null when there is none.
    const ConnSnapshot* connection(std::string_view id) const;
};

// A subscription's row within a connection row; null when there is none.
const items::SubscriptionRow* subscription(const ConnSnapshot& row, opc_engine::SubId sub);

// The first item of the row's data subscriptions, in their order, that monitors `node`; the alarms
// row watches events, not nodes. Null when none does.
const items::SnapshotItem* monitored_item(const ConnSnapshot& row, const opc_core::NodeId& node);

// The session's namespace array, as the NodeId texts read and write it; empty until the server
// has said it.
inline std::span<const std::string> namespaces_of(const ConnSnapshot& row) {
    return row.namespaces ? std::span<const std::string>(*row.namespaces) : std::span<const std::string>();
}

}  // namespace opc_ui::live
