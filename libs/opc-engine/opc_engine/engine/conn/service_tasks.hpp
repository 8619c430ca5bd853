// The request services of one connection: each command runs as a task of its own that waits for
// the session, runs its service and stores exactly one outcome under the command's request id.
#pragma once

#include <opc_engine/engine/command.hpp>
#include <opc_engine/engine/shared.hpp>
#include <opc_engine/engine/tasks.hpp>
#include <opc_engine/stack/open_session.hpp>

#include <asio/awaitable.hpp>

#include <memory>

namespace opc_engine::engine::conn {

// What a service body works with once the session is there.
struct ServiceContext {
    std::shared_ptr<shared::Shared> shared;
    ConnId conn;
    std::shared_ptr<stack::ClientSession> session;
    ua::client::Session& stack() const { return *session->session; }
};

// The task body the engine hands to its connections (EngineTasks::services).
asio::awaitable<void> run_service(ServiceStart start);

// Inserts `info`, or refreshes the known entry's names and class (and its type definition when
// `info` has one), keeping that entry's own children.
void upsert_node_info(shared::NodeInfoMap& map, shared::NodeInfo info);

asio::awaitable<shared::Outcome> run_read(ServiceContext ctx, Read command);
asio::awaitable<shared::Outcome> run_browse(ServiceContext ctx, Browse command);
asio::awaitable<shared::Outcome> run_browse_references(ServiceContext ctx, BrowseReferences command);
asio::awaitable<shared::Outcome> run_write(ServiceContext ctx, Write command);
asio::awaitable<shared::Outcome> run_call(ServiceContext ctx, Call command);
asio::awaitable<shared::Outcome> run_read_method_arguments(ServiceContext ctx, ReadMethodArguments command);

}  // namespace opc_engine::engine::conn
