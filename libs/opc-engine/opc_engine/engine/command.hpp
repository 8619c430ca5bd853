// The messages into the OPC UA engine. `Command` has 34 kinds; the alternatives are in kind order,
// so `index()` is the kind number the dispatch branches on. A command owns its payload.
#pragma once

#include <opc_engine/engine/requests.hpp>
#include <opc_engine/ids.hpp>
#include <opc_engine/profile.hpp>

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace opc_engine::engine {

struct Connect { ConnId conn; ConnectionProfile profile; };
struct TestConnect { ConnId conn; ConnectionProfile profile; };
struct PersistTestTrust { std::string thumbprint_sha1; };
struct Disconnect { ConnId conn; };
struct Browse { ConnId conn; RequestId request; opc_core::NodeId node; };
struct Read { ConnId conn; RequestId request; std::vector<opc_core::NodeId> nodes; std::vector<std::uint8_t> attributes; };
struct BrowseReferences { ConnId conn; RequestId request; opc_core::NodeId node; };
struct CreateSubscription {
    ConnId conn;
    SubId sub;
    std::optional<double> publishing_ms;
    std::vector<ItemRequest> items;
    std::optional<std::uint32_t> keep_alive_count;
    std::optional<std::uint32_t> lifetime_count;
};
struct AddItems { ConnId conn; SubId sub; std::vector<ItemRequest> items; };
struct RemoveItems { ConnId conn; SubId sub; std::vector<ItemHandle> items; };
struct ModifyItems { ConnId conn; SubId sub; std::vector<ItemChange> items; };
// A refusal is also stored under `request`, when given, so that the sender can tell its own answer
// from the other errors of the list.
struct ModifySubscription { ConnId conn; SubId sub; double publishing_ms = 0; std::optional<RequestId> request = std::nullopt; };
struct DeleteSubscription { ConnId conn; SubId sub; };
struct SetPublishing { ConnId conn; SubId sub; bool enabled = false; };
struct Write {
    ConnId conn;
    RequestId request;
    opc_core::NodeId node;
    opc_core::Value value;
    std::optional<std::string> index_range;
    bool read_back = false;
};
struct Call {
    ConnId conn;
    RequestId request;
    opc_core::NodeId object;
    opc_core::NodeId method;
    std::vector<opc_core::Value> inputs;
};
struct ReadMethodArguments { ConnId conn; RequestId request; opc_core::NodeId method; };
struct HistoryReadRaw {
    ConnId conn;
    RequestId request;
    opc_core::NodeId node;
    opc_core::DateTime start;
    opc_core::DateTime end;
    std::uint32_t max_values = 0;
    bool return_bounds = false;
};
struct HistoryReadProcessed {
    ConnId conn;
    RequestId request;
    opc_core::NodeId node;
    opc_core::DateTime start;
    opc_core::DateTime end;
    double interval_ms = 0;
    Aggregate aggregate = Aggregate::Average;
};
struct HistoryReadNext { ConnId conn; RequestId request; HistoryCursor cursor; };
struct HistoryRelease { ConnId conn; RequestId request; HistoryCursor cursor; };
struct GetEndpoints { RequestId request; std::string url; };
struct TrustCertificate { ConnId conn; bool permanent = false; };
struct RejectCertificate { ConnId conn; };
struct ForgetRejected { std::string thumbprint_sha1; };
struct RenewOwnCertificate {};
struct CreateEventSubscription {
    ConnId conn;
    SubId sub;
    opc_core::NodeId notifier;
    double publishing_ms = 0;
    EventFilter filter;
};
struct ConditionRefresh { ConnId conn; RequestId request; SubId sub; };
struct Acknowledge { ConnId conn; RequestId request; opc_core::NodeId condition; opc_core::ByteString event_id; std::string comment; };
struct Confirm { ConnId conn; RequestId request; opc_core::NodeId condition; opc_core::ByteString event_id; std::string comment; };
struct SetSimFault { Fault fault = Fault::SensorFailure; bool enabled = false; };
struct AttachSimulator { std::shared_ptr<SimControl> control; };
struct StartRecording {
    ConnId conn;
    std::filesystem::path root;
    std::string name;
    std::string server;
    std::vector<std::pair<opc_core::NodeId, std::string>> units;
};
struct StopRecording { ConnId conn; };

using CommandData =
    std::variant<Connect, TestConnect, PersistTestTrust, Disconnect, Browse, Read, BrowseReferences,
                 CreateSubscription, AddItems, RemoveItems, ModifyItems, ModifySubscription, DeleteSubscription,
                 SetPublishing, Write, Call, ReadMethodArguments, HistoryReadRaw, HistoryReadProcessed,
                 HistoryReadNext, HistoryRelease, GetEndpoints, TrustCertificate, RejectCertificate, ForgetRejected,
                 RenewOwnCertificate, CreateEventSubscription, ConditionRefresh, Acknowledge, Confirm, SetSimFault,
                 AttachSimulator, StartRecording, StopRecording>;
static_assert(std::variant_size_v<CommandData> == 34);

struct Command : CommandData {
    using CommandData::CommandData;

    std::size_t kind() const { return index(); }
    // The variant's name: "Read", "StopRecording".
    std::string_view kind_name() const;
    // The request id of the kinds that carry one; their result or refusal is stored under it.
    std::optional<RequestId> request() const;
    // The connection of the kinds that name one.
    std::optional<ConnId> conn() const;
};

// What the engine's command channel carries: a command, or the stop that only the handle sends.
struct StopMessage {};
using EngineMessage = std::variant<Command, StopMessage>;

}  // namespace opc_engine::engine
