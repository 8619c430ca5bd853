// The one object through which the OPC UA engine answers the window. The engine's tasks write it:
// results under their request ids, errors, one record per connection, the own certificate and the
// bench simulator's status. The window reads it once per frame under the read lock, copying what it
// needs; the version tells it whether anything moved.
//
// Every writer follows one rule: write lock, version + 1, the change, unlock, change notice. The
// engine's repaint loop (hvx_core::async::repaint_loop) turns the notices into at most one repaint
// per 16 ms.
#pragma once

#include <opc_engine/engine/conn/cert_checks.hpp>
#include <opc_engine/engine/focus.hpp>
#include <opc_engine/engine/service_results.hpp>
#include <opc_engine/engine/sub_records.hpp>
#include <opc_engine/ids.hpp>
#include <opc_engine/pki/cert_summary.hpp>
#include <opc_engine/profile.hpp>
#include <opc_engine/recording/sink.hpp>
#include <opc_engine/stack/failure.hpp>
#include <opc_engine/wall_time.hpp>

#include <ua/wire/tap.hpp>

#include <opc_core/node_id.hpp>

#include <hvx_core/change_notice.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <set>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace opc_engine::engine::shared {

using Clock = std::chrono::steady_clock;

// A failure as the user reads it, with the server's status code when its refusal carried one.
struct EngineError {
    std::string text;
    std::optional<std::uint32_t> status;
    friend bool operator==(const EngineError&, const EngineError&) = default;
};

// A request that failed: the engine refused it, or the service did not get an answer.
struct Failed {
    EngineError error;
    friend bool operator==(const Failed&, const Failed&) = default;
};

// One user token policy of an endpoint: its UserTokenType (0 Anonymous, 1 UserName, 2 Certificate,
// 3 IssuedToken) and its own security policy's index, 255 when it names none of the six.
struct TokenSummary {
    std::uint8_t token_type = 0;
    std::uint8_t policy = 255;
    friend bool operator==(const TokenSummary&, const TokenSummary&) = default;
};

struct EndpointSummary {
    std::string endpoint_url;
    std::vector<TokenSummary> tokens;
    SecurityMode mode = SecurityMode::None;
    SecurityPolicy policy = SecurityPolicy::None;
    std::uint8_t security_level = 0;
    friend bool operator==(const EndpointSummary&, const EndpointSummary&) = default;
};

// A server's endpoints as the connection dialog lists them.
struct EndpointsReply {
    std::string url;
    std::vector<EndpointSummary> endpoints;  // in the server's order, those this engine speaks
    std::string application_uri;             // of the first endpoint's server description
    std::string product_uri;
    std::string application_name;
    std::optional<pki::CertSummary> certificate;  // of the highest security level
    std::optional<std::string> advertised_host;   // first endpoint address not the typed one: host[:port]
};

struct EndpointsFailed {
    stack::ConnectFailure failure;
    std::uint32_t status = 0;
    friend bool operator==(const EndpointsFailed&, const EndpointsFailed&) = default;
};

// What is stored under a request id.
using Outcome = std::variant<Failed, EndpointsReply, EndpointsFailed, Browsed, Values, References, Written, Called,
                             MethodArguments, HistoryPage, HistoryReleased, ConditionCalled>;

struct ResultEntry {
    Outcome outcome;
    ConnId conn;
    Clock::time_point stored_at;
    WallTime stored_wall;
    bool taken = false;  // the window has taken it (take_result); only taken entries make room
};

struct ErrorEntry {
    std::string text;
    std::optional<std::uint32_t> status;
    std::optional<ConnId> conn;
    Clock::time_point queued_at;
    WallTime queued_wall;
};

// One captured chunk as the trace view shows it.
struct TraceEntry {
    std::optional<std::uint64_t> wire_size;  // estimated size as sent, after signing and encryption
    std::vector<std::uint8_t> bytes;
    std::uint32_t secure_channel_id = 0;
    std::uint32_t token_id = 0;
    std::uint32_t sequence_number = 0;
    std::uint32_t request_id = 0;
    ua::wire::Direction direction = ua::wire::Direction::Sent;
    Clock::time_point captured_at;
    WallTime captured_wall;
};

struct SecurityToken {
    std::uint32_t channel_id = 0;
    std::uint32_t token_id = 0;
    std::uint32_t revised_lifetime = 0;
    friend bool operator==(const SecurityToken&, const SecurityToken&) = default;
};

struct PublishAnswer {
    Clock::time_point at;
    std::optional<Clock::duration> wait;
};

// What a connection's traffic says: the session facts read off the wire, the publish statistics
// and the trace ring with its counters.
struct Traffic {
    std::optional<double> revised_session_timeout_ms;
    std::optional<std::string> session_name;
    std::optional<SecurityToken> security_token;
    std::optional<opc_core::NodeId> session_id;
    std::uint64_t publish_requests_seen = 0;
    std::uint64_t publish_responses_seen = 0;
    std::uint32_t publishes_awaiting = 0;
    std::deque<Clock::time_point> publish_requests;  // the window of capture instants
    std::deque<PublishAnswer> publish_responses;
    std::deque<TraceEntry> trace;
    std::size_t trace_limit = 5'000;
    std::size_t publish_window_limit = 10'000;
    std::uint64_t chunks_seen = 0;
    std::uint64_t bytes_held = 0;
    std::uint64_t chunks_dropped = 0;
};

enum class ConnState : std::uint8_t { Connecting = 0, AwaitingTrust = 1, Connected = 2, Reconnecting = 3, Failed = 4, Closed = 5 };

// One connection's record; created by Connect or TestConnect, replaced in place when the same id
// connects again, never removed.
struct ConnRecord {
    ConnId conn;
    std::string name;
    std::string endpoint_url;
    SecurityPolicy policy = SecurityPolicy::None;
    SecurityMode mode = SecurityMode::None;
    std::optional<std::string> user;  // for a user-name identity
    std::vector<std::string> notes;   // the settings Connect adjusted
    std::vector<std::string> namespace_uris;
    Clock::time_point changed_at;
    WallTime changed_wall;
    ConnState state = ConnState::Connecting;
    std::optional<EngineError> error;
    std::optional<stack::ConnectFailure> failure;
    std::uint32_t status = 0;  // with ConnState::Failed
    std::optional<conn::CertificateReview> certificate_review;  // while the user is asked
    std::optional<pki::CertSummary> server_certificate;         // accepted or rejected
    std::optional<std::int64_t> server_clock_offset_ms;        // server clock minus ours
    Traffic traffic;
    NodeInfoMap node_info;                    // what Browse learnt of the server's nodes
    std::optional<double> read_round_trip_ms;  // of the last successful non-empty Read
    SubscriptionRecords subs;                  // data and event subscriptions, alarms
    std::uint64_t stamp = 0;  // the version of the record's last change
};

// The bench simulator as the engine last mirrored it.
struct SimStatus {
    std::string url;
    std::optional<std::string> error;
    std::uint32_t restarts = 0;
    std::uint16_t faults = 0;
    bool switch_pending = false;  // the supervisor has not dealt with the latest fault switch
    bool stopped = false;         // the supervisor ended on a stop request
};

inline constexpr std::size_t result_bound = 1'000;
inline constexpr std::size_t error_bound = 200;

struct State {
    std::vector<ConnRecord> connections;  // in the order first created
    std::unordered_map<RequestId, ResultEntry> results;
    std::deque<RequestId> results_order;  // oldest first
    std::deque<ErrorEntry> errors;        // oldest first
    std::optional<pki::CertSummary> own_certificate;
    std::optional<SimStatus> simulator;
    std::uint64_t version = 0;
    std::size_t log_bound = 2'000;  // for the records' logs

    ConnRecord* connection(ConnId id);
    const ConnRecord* connection(ConnId id) const;
};

class Shared {
public:
    Shared();
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    hvx_core::ChangeNotice changed;

    // The writing rule; `change` gets the state and the new version.
    template <class F>
    void write(F&& change) {
        {
            std::unique_lock lock(lock_);
            ++state_.version;
            change(state_, state_.version);
        }
        changed.notify();
    }

    // The writing rule without its wake-up: for what wakes the window only when it is shown
    // (notify_change); the version still moves, so the next frame sees it.
    template <class F>
    void write_quietly(F&& change) {
        std::unique_lock lock(lock_);
        ++state_.version;
        change(state_, state_.version);
    }
    void notify_change() { changed.notify(); }

    // Runs `look` under the read lock; readers copy what they need and let go.
    template <class F>
    decltype(auto) read(F&& look) const {
        std::shared_lock lock(lock_);
        return look(static_cast<const State&>(state_));
    }

    // Stores `outcome` under `request`. At the bound, the oldest result the window has taken makes
    // room; results it has not taken yet are never dropped, so a burst of requests answered within
    // one frame loses no answer.
    void put_result(RequestId request, ConnId conn, Outcome outcome);
    // Logs the error as a warning and queues it; at 200 the oldest entry makes room.
    void put_error(std::optional<ConnId> conn, std::string text, std::optional<std::uint32_t> status = std::nullopt);
    // A copy of the result under `request`, marking it taken (the window calls this when it uses
    // the answer); none when there is none.
    std::optional<ResultEntry> take_result(RequestId request);
    // Marks the results under `requests` taken, without copying them: for the window's steps that
    // read their answers under the read lock and are done with them.
    void mark_taken(std::span<const RequestId> requests);

    // What the window shows; its own lock, never held with the state's.
    FocusRecord focus;

    // The running recordings, under their own lock; the engine handle waits for them when it
    // goes, and a recording's status is read here.
    recording::Registry recordings;

private:
    mutable std::shared_mutex lock_;
    State state_;
};

}  // namespace opc_engine::engine::shared
