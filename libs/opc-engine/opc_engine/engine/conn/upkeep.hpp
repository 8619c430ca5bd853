// What a connection task does beside its session: the namespace table read after every
// activation, the bounded disconnect, the record of a failed connection, and the look into the
// client's "rejected" folder that the failure classification takes into account.
#pragma once

#include <opc_engine/engine/shared.hpp>
#include <opc_engine/engine/task_control.hpp>
#include <opc_engine/stack/open_session.hpp>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

namespace opc_engine::engine::conn {

inline constexpr std::chrono::seconds disconnect_budget{2};

// Sets the record's state, taking the change times only when it really changes.
void change_state(shared::ConnRecord& record, shared::ConnState state);

// The record turns Failed with `error` and `failure`; the change times move only with the state
// or the status code. The pending certificate review is cleared.
void record_failure(shared::ConnRecord& record, shared::EngineError error, stack::ConnectFailure failure);

void mark_failed(shared::Shared& shared, ConnId conn, const shared::EngineError& error, stack::ConnectFailure failure);

// True when the working folder's "rejected" holds any entry; false when it cannot be listed.
bool has_rejected_certificates(const std::filesystem::path& working_folder);

// Reads the NamespaceArray and stores it in the connection's record; a failure is only logged.
asio::awaitable<void> load_namespaces(std::shared_ptr<shared::Shared> shared,
                                      std::shared_ptr<stack::ClientSession> session, ConnId conn);

// Starts the one disconnect task (closing the session, at most 2 s) unless one runs; false when
// there is neither a disconnect task nor a session.
bool start_disconnect(const asio::any_io_executor& executor, const std::shared_ptr<stack::ClientSession>& session,
                      std::shared_ptr<TaskControl>& slot, std::shared_ptr<hvx_core::ChangeNotice> ended,
                      std::chrono::milliseconds budget = disconnect_budget);

}  // namespace opc_engine::engine::conn
