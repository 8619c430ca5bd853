#include <opc_engine/engine/command.hpp>

#include <array>

namespace opc_engine::engine {
namespace {

constexpr std::array<std::string_view, 34> kind_names{
    "Connect",         "TestConnect",        "PersistTestTrust",   "Disconnect",
    "Browse",          "Read",               "BrowseReferences",   "CreateSubscription",
    "AddItems",        "RemoveItems",        "ModifyItems",        "ModifySubscription",
    "DeleteSubscription", "SetPublishing",   "Write",              "Call",
    "ReadMethodArguments", "HistoryReadRaw", "HistoryReadProcessed", "HistoryReadNext",
    "HistoryRelease",  "GetEndpoints",       "TrustCertificate",   "RejectCertificate",
    "ForgetRejected",  "RenewOwnCertificate", "CreateEventSubscription", "ConditionRefresh",
    "Acknowledge",     "Confirm",            "SetSimFault",        "AttachSimulator",
    "StartRecording",  "StopRecording",
};

}  // namespace

std::string_view Command::kind_name() const { return kind_names[index()]; }

std::optional<RequestId> Command::request() const {
    return std::visit(
        [](const auto& c) -> std::optional<RequestId> {
            if constexpr (requires { c.request; }) return c.request;
            else return std::nullopt;
        },
        static_cast<const CommandData&>(*this));
}

std::optional<ConnId> Command::conn() const {
    return std::visit(
        [](const auto& c) -> std::optional<ConnId> {
            if constexpr (requires { c.conn; }) return c.conn;
            else return std::nullopt;
        },
        static_cast<const CommandData&>(*this));
}

std::string_view event_field_name(EventField field) {
    static constexpr std::array<std::string_view, 19> names{
        "EventId",      "EventType",     "SourceNode",  "SourceName",  "Time",          "ReceiveTime",    "Message",
        "Severity",     "ConditionId",   "ConditionName", "Retain",    "EnabledState",  "ActiveState",    "AckedState",
        "ConfirmedState", "Comment",     "ClientUserId", "InputNode",  "HighLimit"};
    return names[static_cast<std::size_t>(field)];
}

std::string_view aggregate_name(Aggregate aggregate) {
    static constexpr std::array<std::string_view, 6> names{"Average", "Minimum", "Maximum",
                                                           "Interpolative", "Count", "TimeAverage"};
    return names[static_cast<std::size_t>(aggregate)];
}

}  // namespace opc_engine::engine
