/*
 * Calls the server's condition methods and keeps the record's refresh state in step with them. A
 * refresh marks the subscription as requested, makes the call and marks it refused on failure;
 * further progress is recorded when the refresh events arrive. Acknowledge and Confirm share one
 * coroutine, which starts a refresh itself when the answer shows that the local condition table is
 * behind the server. Locks are taken only in short reads and writes between the awaits, so the
 * record is looked up afresh each time.
 */
#include <opc_engine/engine/alarms/alarms.hpp>

#include <opc_engine/engine/alarms/condition_type.hpp>

#include <fmt/format.h>
#include <opc_core/value.hpp>

namespace opc_engine::engine::alarms {
namespace {

// Numeric ids in namespace 0, where the calls below place them.
constexpr std::uint32_t server_object = 2253;
constexpr std::uint32_t refresh_method = 3875;
constexpr std::uint32_t acknowledge_method = 9111;
constexpr std::uint32_t confirm_method = 9113;

// Keeps the upper half of a status, where the code itself is. The lower half can carry extra bits,
// so 0x80340001 would otherwise not match 0x80340000.
std::uint32_t code(std::uint32_t status) { return status & 0xFFFF0000u; }

void set_refresh(shared::Shared& shared, ConnId conn, SubId sub, shared::RefreshState state) {
    shared.write([&](shared::State& s, std::uint64_t version) {
        auto* record = s.connection(conn);
        auto* event_sub = record ? record->subs.event_sub(sub) : nullptr;
        // The connection or subscription may have gone while a call was awaited; the state then
        // has nowhere to go and is dropped.
        if (!event_sub) return;
        event_sub->refresh = state;
        record->subs.alarms.alarm_stamp = version;
        record->stamp = version;
    });
}

asio::awaitable<stack::Adapted<stack::CallOutcome>> call_refresh(ua::client::Session& session, std::uint32_t object,
                                                                 std::uint32_t server_id) {
    std::vector<opc_core::Value> inputs;
    inputs.push_back(opc_core::Value{opc_core::Variant{server_id}});
    return stack::call_method(session, opc_core::NodeId{0, object}, opc_core::NodeId{0, refresh_method}, std::move(inputs));
}

}  // namespace

asio::awaitable<stack::Adapted<stack::CallOutcome>> refresh_conditions(shared::Shared& shared, ConnId conn, SubId sub,
                                                                       ua::client::Session& session) {
    // Copies the id out so that no lock is held across the awaits. It is empty when the connection
    // or the subscription is gone, or when the server has not given an id yet.
    const auto server_id = shared.read([&](const shared::State& s) -> std::optional<std::uint32_t> {
        const auto* record = s.connection(conn);
        const auto* event_sub = record ? record->subs.event_sub(sub) : nullptr;
        return event_sub ? event_sub->server_id : std::nullopt;
    });
    if (!server_id)
        co_return std::unexpected(
            shared::EngineError{fmt::format("the event subscription {} is not active", opc_engine::text(sub)), std::nullopt});
    // Set before the call, because the refresh events may arrive before its answer. Setting it
    // afterwards could overwrite Running or Done.
    set_refresh(shared, conn, sub, {shared::RefreshKind::Requested, 0, 0});
    auto outcome = co_await call_refresh(session, condition_type, *server_id);
    // These three codes say that the object does not offer the method, so the Server object is
    // tried. Another bad status is a real answer and is kept.
    if (outcome && (code(outcome->status) == ua::status::Bad_NodeIdInvalid ||
                    code(outcome->status) == ua::status::Bad_NodeIdUnknown ||
                    code(outcome->status) == ua::status::Bad_MethodInvalid))
        outcome = co_await call_refresh(session, server_object, *server_id);
    // Success sets nothing here, as the refresh events move the state on. A failure that carries
    // no status is recorded as Bad_UnexpectedError.
    if (!outcome)
        set_refresh(shared, conn, sub,
                    {shared::RefreshKind::Refused, 0, outcome.error().status.value_or(ua::status::Bad_UnexpectedError)});
    else if (opc_core::is_bad(outcome->status))
        set_refresh(shared, conn, sub, {shared::RefreshKind::Refused, 0, outcome->status});
    co_return outcome;
}

asio::awaitable<shared::Outcome> condition_refresh(std::shared_ptr<shared::Shared> shared, ConnId conn,
                                                   ua::client::Session& session, ConditionRefresh command) {
    auto outcome = co_await refresh_conditions(*shared, conn, command.sub, session);
    // Failed is for a call that got no result. A bad status from the server still comes back as
    // ConditionCalled, with the status in it.
    if (!outcome) co_return shared::Failed{std::move(outcome.error())};
    co_return shared::ConditionCalled{std::move(outcome->input_results), opc_core::NodeId{0, condition_type},
                                      outcome->status, shared::ConditionMethod::ConditionRefresh};
}

// The session is held by reference across the awaits, so the caller must keep it alive until the
// coroutine ends.
asio::awaitable<shared::Outcome> acknowledge(std::shared_ptr<shared::Shared> shared, ConnId conn,
                                             ua::client::Session& session, opc_core::NodeId condition,
                                             opc_core::ByteString event_id, std::string comment,
                                             shared::ConditionMethod method) {
    const auto method_id = method == shared::ConditionMethod::Confirm ? confirm_method : acknowledge_method;
    std::vector<opc_core::Value> inputs;
    // The server matches arguments by position: the event id first, then the comment, sent with an
    // empty locale.
    inputs.push_back(opc_core::Value{opc_core::Variant{opc_core::NullableByteString{std::move(event_id)}}});
    inputs.push_back(opc_core::Value{opc_core::Variant{opc_core::LocalizedText{std::string(), std::move(comment)}}});
    auto outcome = co_await stack::call_method(session, condition, opc_core::NodeId{0, method_id}, std::move(inputs));
    if (!outcome) co_return shared::Failed{std::move(outcome.error())};
    const auto status = code(outcome->status);
    // The engine's picture of the condition is stale: the server's answer to a refresh mends it.
    if (status == ua::status::Bad_EventIdUnknown || status == ua::status::Bad_ConditionBranchAlreadyConfirmed ||
        status == ua::status::Bad_ConditionBranchAlreadyAcked) {
        // Prefers the subscription that delivered the condition. If the condition is not in the
        // table, the connection's first event subscription is used, and without one there is no
        // refresh.
        const auto sub = shared->read([&](const shared::State& s) -> std::optional<SubId> {
            const auto* record = s.connection(conn);
            if (!record) return std::nullopt;
            const auto& conditions = record->subs.alarms.conditions;
            const auto known = std::ranges::find(conditions, condition, &shared::ConditionState::condition_id);
            if (known != conditions.end()) return known->sub;
            if (!record->subs.event_subs.empty()) return record->subs.event_subs.front().sub;
            return std::nullopt;
        });
        // The result is ignored because the caller asked about the acknowledgement; a refused
        // refresh still shows in the record.
        if (sub) (void)co_await refresh_conditions(*shared, conn, *sub, session);
    }
    // The condition is moved only here, since the call and the lookup above still needed it. The
    // status is the one from the method call, not from the refresh.
    co_return shared::ConditionCalled{std::move(outcome->input_results), std::move(condition), outcome->status, method};
}

}  // namespace opc_engine::engine::alarms
