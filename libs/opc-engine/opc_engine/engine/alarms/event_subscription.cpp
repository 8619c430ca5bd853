#include <opc_engine/engine/alarms/alarms.hpp>

#include <opc_engine/engine/alarms/event_fields.hpp>
#include <opc_engine/engine/alarms/event_sink.hpp>
#include <opc_engine/engine/conn/session_wait.hpp>
#include <opc_engine/stack/subscriptions.hpp>

#include <opc_core/codec/text/status.hpp>

#include <ua/client/event_filter.hpp>

#include <asio/this_coro.hpp>

#include <fmt/format.h>

namespace opc_engine::engine::alarms {
namespace {

constexpr std::uint32_t event_queue_size = 1'000;

// Registers the record (or finds the one of an earlier command with the same SubId); false when
// the connection has no record.
bool register_record(shared::Shared& shared, ConnId conn, const CreateEventSubscription& command) {
    bool known = false;
    shared.write([&](shared::State& s, std::uint64_t version) {
        auto* record = s.connection(conn);
        if (!record) return;
        known = true;
        if (!record->subs.event_sub(command.sub)) {
            shared::EventSubState event_sub;
            event_sub.sub = command.sub;
            event_sub.notifier = command.notifier;
            event_sub.publishing_ms = command.publishing_ms;
            event_sub.fields = command.filter.fields;
            event_sub.of_types = command.filter.of_types;
            record->subs.event_subs.push_back(std::move(event_sub));
            record->subs.alarms.alarm_stamp = version;
        }
        record->stamp = version;
    });
    return known;
}

template <class Change>
void change_record(shared::Shared& shared, ConnId conn, SubId sub, Change&& change) {
    shared.write([&](shared::State& s, std::uint64_t version) {
        auto* record = s.connection(conn);
        auto* event_sub = record ? record->subs.event_sub(sub) : nullptr;
        if (!event_sub) return;
        change(*event_sub);
        record->subs.alarms.alarm_stamp = version;
        record->stamp = version;
    });
}

ua::wire::MonitoredItemCreateRequest event_item(const CreateEventSubscription& command) {
    ua::wire::MonitoredItemCreateRequest request;
    request.item_to_monitor.node_id = command.notifier;
    request.item_to_monitor.attribute_id = ua::client::attribute_event_notifier;
    request.monitoring_mode = ua::wire::MonitoringMode::Reporting;
    request.requested_parameters.client_handle = event_client_handle(command.sub);
    request.requested_parameters.sampling_interval = 0;
    request.requested_parameters.filter = ua::client::event_filter_object(event_filter(command.filter));
    request.requested_parameters.queue_size = event_queue_size;
    request.requested_parameters.discard_oldest = true;
    return request;
}

}  // namespace

asio::awaitable<void> create_event_subscription(std::shared_ptr<shared::Shared> shared,
                                                hvx_core::WatchReceiver<SessionSlot> session,
                                                CreateEventSubscription command) {
    const auto conn = command.conn;
    const auto sub = command.sub;
    if (!register_record(*shared, conn, command)) {
        shared->put_error(conn, fmt::format("unknown connection: {}", opc_engine::text(conn)));
        co_return;
    }
    auto live = co_await conn::wait_for_session(*shared, session, conn);
    if (!live) co_return fail_event_subscription(*shared, conn, sub, live.error());
    auto sink = std::make_shared<EventSink>(shared, conn, sub);
    sink->set_session((*live)->session, co_await asio::this_coro::executor);
    // A lost event fetched again would land after newer events of its condition and bring back a
    // state that has passed: what is lost stays lost.
    auto created = co_await stack::create_subscription(*live, sink, command.publishing_ms, 10, 100, 0, false);
    if (!created) co_return fail_event_subscription(*shared, conn, sub, created.error());
    change_record(*shared, conn, sub, [&](shared::EventSubState& r) {
        r.revised_publishing_ms = created->revised_publishing_ms;
        r.server_id = created->server_id;
    });
    std::vector<ua::wire::MonitoredItemCreateRequest> items;
    items.push_back(event_item(command));
    auto results = co_await created->subscription->create_items(std::move(items), ua::wire::TimestampsToReturn::Neither);
    if (!results) co_return fail_event_subscription(*shared, conn, sub, stack::stack_failure(results.error()));
    if (results->empty()) {
        const shared::EngineError error{std::string("CreateMonitoredItems returned no result"), ua::status::Bad_UnknownResponse};
        fail_event_subscription(*shared, conn, sub, error);
        co_return;
    }
    const auto& result = results->front();
    std::vector<std::uint32_t> select_results;
    if (const auto verdict = ua::client::event_filter_result(result.filter_result))
        select_results = verdict->select_clause_results;
    if (opc_core::is_bad(result.status_code)) {
        std::string text = "the server refused the event filter";
        const auto refused = std::ranges::find_if(select_results, opc_core::is_bad);
        if (refused != select_results.end())
            text += fmt::format("; a select clause answered {}", opc_core::codec::text::status_code_text(*refused).view());
        const shared::EngineError error{std::move(text), result.status_code};
        fail_event_subscription(*shared, conn, sub, error);
        co_return;
    }
    auto accepted = accepted_fields(command.filter.fields, select_results);
    change_record(*shared, conn, sub, [&](shared::EventSubState& r) {
        r.state = shared::RecordState::Active;
        r.select_results = select_results;
        r.accepted_fields = accepted;
        r.server_item_id = result.monitored_item_id;
    });
    sink->set_fields({command.filter.fields, std::move(accepted)});
    // The server sends the conditions already active; the refresh records its own outcome.
    (void)co_await refresh_conditions(*shared, conn, sub, *(*live)->session);
}

}  // namespace opc_engine::engine::alarms
