#include <mb_engine/write_path.hpp>

#include <mb_engine/write_log.hpp>

namespace mb_engine::conn {
namespace {

// Writes and one-off requests are not carried out by this engine yet: each is logged as refused,
// so that the view waiting for the request id sees an answer.
constexpr const char* not_available = "writes and requests are not available in this build";

}  // namespace

void accept_write(Conn& conn, engine::ConnCommand::Write command) {
    log_write(conn, command.unit, 0, std::move(command.values), command.request_id,
              model::WriteResult{model::WriteResult::Error{not_available}});
}

void accept_block_write(Conn& conn, engine::ConnCommand::BlockWrite command) {
    for (auto& block : command.blocks)
        log_write(conn, block.unit, block.start, std::move(block.values), command.request_id,
                  model::WriteResult{model::WriteResult::Error{not_available}});
}

void accept_request(Conn& conn, engine::ConnCommand::Request command) {
    if (auto* write = std::get_if<engine::RequestOperation::Write>(&command.operation.value)) {
        log_write(conn, command.unit, write->start, std::move(write->values), command.request_id,
                  model::WriteResult{model::WriteResult::Error{not_available}});
        return;
    }
    const auto& read = std::get<engine::RequestOperation::Read>(command.operation.value);
    log_request(conn, command.unit, read.table, read.start, read.count, command.request_id,
                model::RequestResult{model::RequestResult::Error{not_available}});
}

}  // namespace mb_engine::conn
