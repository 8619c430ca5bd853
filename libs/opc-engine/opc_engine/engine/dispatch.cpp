#include <opc_engine/engine/dispatch.hpp>

#include <opc_engine/engine/cert_commands.hpp>
#include <opc_engine/engine/log_target.hpp>
#include <opc_engine/engine/mirror.hpp>
#include <opc_engine/engine/recording_commands.hpp>
#include <opc_engine/engine/model.hpp>

#include <hvx_core/log.hpp>
#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_engine::engine {
namespace {

// A connection task body that ends at once, for an engine started without one: its connections
// count as closed.
asio::awaitable<void> no_connection_task(ConnectionStart) { co_return; }

void forward(EngineContext& ctx, Command command) {
    const ConnId conn = *command.conn();
    const auto found = ctx.connections.find(conn);
    if (found == ctx.connections.end()) {
        refuse(ctx, conn, command, "unknown connection");
        return;
    }
    // A refused send drops its value, so the refusal is told from a copy of the request id.
    const auto request = command.request();
    if (!found->second.commands.send(std::move(command))) refuse(ctx, conn, request, "the connection is closed");
}

void start_endpoint_discovery(EngineContext& ctx, GetEndpoints& c) {
    if (!ctx.tasks.endpoints) {
        ctx.shared->put_result(c.request, ConnId{}, shared::Failed{{"endpoint discovery is not available", std::nullopt}});
        return;
    }
    const std::string thumbprint = ctx.shared->read([](const shared::State& s) {
        return s.own_certificate ? s.own_certificate->sha1 : std::string();
    });
    EndpointsStart start{c.request, std::move(c.url), pki::client_identity(*ctx.settings), thumbprint, ctx.shared};
    ctx.engine_tasks.push_back(
        spawn_task(ctx.executor, ctx.tasks.endpoints(std::move(start)), "endpoint discovery", ctx.task_ended));
}

void start_renewal(EngineContext& ctx) {
    if (!ctx.tasks.renewal) {
        HVX_DEBUG(log_target, "no certificate renewal task; RenewOwnCertificate ignored");
        return;
    }
    ctx.engine_tasks.push_back(
        spawn_task(ctx.executor, ctx.tasks.renewal(ctx.shared, ctx.settings), "certificate renewal", ctx.task_ended));
}

void attach_simulator(EngineContext& ctx, AttachSimulator& c) {
    if (!c.control) return;
    ctx.engine_tasks.push_back(spawn_task(ctx.executor, mirror_simulator_status(c.control, ctx.shared),
                                          "simulator status mirror", ctx.task_ended));
    ctx.simulator = std::move(c.control);
}

void switch_fault(EngineContext& ctx, const SetSimFault& c) {
    if (!ctx.simulator) {
        ctx.shared->put_error(std::nullopt,
                              fmt::format("no simulator is attached, so {} was not changed", fault_identifier(c.fault)));
        return;
    }
    ctx.simulator->switch_fault(c.fault, c.enabled, ctx.wall_ms());
}

}  // namespace

std::int64_t system_wall_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void refuse(EngineContext& ctx, ConnId conn, const Command& command, std::string_view reason) {
    refuse(ctx, conn, command.request(), reason);
}

void refuse(EngineContext& ctx, ConnId conn, std::optional<RequestId> request, std::string_view reason) {
    std::string text = fmt::format("{}: {}", reason, opc_engine::text(conn));
    if (request) ctx.shared->put_result(*request, conn, shared::Failed{{text, std::nullopt}});
    ctx.shared->put_error(conn, std::move(text));
}

void start_connection(EngineContext& ctx, ConnId conn, ConnectionProfile profile, bool persist) {
    if (const auto found = ctx.connections.find(conn); found != ctx.connections.end()) {
        if (!found->second.task->finished) {
            ctx.shared->put_error(conn, fmt::format("{} is already connected or connecting; Disconnect it first",
                                                    opc_engine::text(conn)));
            return;
        }
        ctx.connections.erase(found);
    }

    std::vector<std::string> notes = model::adjust_settings(profile.advanced);
    for (const auto& note : notes)
        HVX_WARN(log_target, "profile setting adjusted: " + note, {"conn", opc_engine::text(conn)});

    ctx.shared->write([&](shared::State& s, std::uint64_t version) {
        shared::ConnRecord record;
        record.conn = conn;
        record.name = profile.name;
        record.endpoint_url = profile.endpoint_url;
        record.policy = profile.policy;
        record.mode = profile.mode;
        if (const auto* user = std::get_if<UserIdentity::UserName>(&profile.identity.value)) record.user = user->user;
        record.notes = std::move(notes);
        record.traffic.trace_limit = ctx.settings->limits.trace_entries;
        record.traffic.publish_window_limit = ctx.settings->limits.publish_window_entries;
        record.changed_at = shared::Clock::now();
        record.changed_wall = WallTime::now();
        record.stamp = version;
        if (auto* existing = s.connection(conn)) *existing = std::move(record);
        else s.connections.push_back(std::move(record));
    });

    auto [tx, rx] = hvx_core::channel<Command>();
    ConnectionStart start{conn,          std::move(profile), persist, ctx.shared, ctx.settings, std::move(rx),
                          ctx.shutdown.subscribe(), ctx.tasks.services};
    auto body = ctx.tasks.connection ? ctx.tasks.connection(std::move(start)) : no_connection_task(std::move(start));
    auto task = spawn_task(ctx.executor, std::move(body), "connection " + opc_engine::text(conn), ctx.task_ended);
    ctx.connections.insert_or_assign(conn, ConnEntry{std::move(tx), std::move(task)});
}

void dispatch(EngineContext& ctx, Command command) {
    std::erase_if(ctx.engine_tasks, [](const std::shared_ptr<TaskControl>& t) { return t->finished; });
    std::visit(hvx_core::overloaded{
                   [&](Connect& c) { start_connection(ctx, c.conn, std::move(c.profile), true); },
                   [&](TestConnect& c) { start_connection(ctx, c.conn, std::move(c.profile), false); },
                   [&](GetEndpoints& c) { start_endpoint_discovery(ctx, c); },
                   [&](RenewOwnCertificate&) { start_renewal(ctx); },
                   [&](SetSimFault& c) { switch_fault(ctx, c); },
                   [&](AttachSimulator& c) { attach_simulator(ctx, c); },
                   [&](PersistTestTrust& c) { persist_test_trust(*ctx.settings, *ctx.shared, c.thumbprint_sha1); },
                   [&](ForgetRejected& c) { forget_rejected(*ctx.settings, *ctx.shared, c.thumbprint_sha1); },
                   [&](StartRecording& c) { start_recording(*ctx.shared, ctx.settings->limits, c, ctx.wall_ms()); },
                   [&](StopRecording& c) { stop_recording(*ctx.shared, c); },
                   [&](auto&) { forward(ctx, std::move(command)); },
               },
               static_cast<CommandData&>(command));
}

}  // namespace opc_engine::engine
