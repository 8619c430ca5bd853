// The engine's calls of the request services on a live session: each sends what the engine's
// command asks for, checks that the answer holds what the request needs, and hands back the
// results in the engine's value model or one EngineError with the text the user reads.
#pragma once

#include <opc_engine/engine/requests.hpp>
#include <opc_engine/stack/values.hpp>

#include <ua/wire/numeric_range.hpp>
#include <ua/client/session.hpp>
#include <ua/wire/error.hpp>

#include <asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace opc_engine::stack {

inline constexpr std::size_t read_batch = 500;

// A failed service call: the stack's text ("{status}: {description}") and its status.
EngineError stack_failure(const ua::Error& error);

// No range for none or blank text; else the trimmed text parsed, or "`{text}` is not a valid
// IndexRange" with Bad_IndexRangeInvalid.
Adapted<std::optional<ua::wire::NumericRange>> index_range_of(const std::optional<std::string>& text);

struct ReadItem {
    opc_core::NodeId node;
    std::uint8_t attribute = 13;
};

// One DataValue per item, in order, read in batches of at most 500 (fewer when the server's
// MaxNodesPerRead is lower), TimestampsToReturn `timestamps`, maxAge 0.
asio::awaitable<Adapted<std::vector<opc_core::DataValue>>> read_values(
    ua::client::Session& session, std::vector<ReadItem> items,
    ua::wire::TimestampsToReturn timestamps = ua::wire::TimestampsToReturn::Both);

// The Value attribute of `node`, with the write's index range, read back.
asio::awaitable<Adapted<opc_core::DataValue>> read_value(ua::client::Session& session, opc_core::NodeId node,
                                                         std::optional<std::string> index_range);

// The server's status for writing `value` alone (no status, no timestamps) into the Value
// attribute of `node`.
asio::awaitable<Adapted<std::uint32_t>> write_value(ua::client::Session& session, opc_core::NodeId node,
                                                    opc_core::Value value, std::optional<std::string> index_range);

struct CallOutcome {
    std::uint32_t status = 0;
    std::vector<std::uint32_t> input_results;
    std::vector<opc_core::Value> outputs;
};
asio::awaitable<Adapted<CallOutcome>> call_method(ua::client::Session& session, opc_core::NodeId object,
                                                  opc_core::NodeId method, std::vector<opc_core::Value> inputs);

struct HistoryChunk {
    std::vector<opc_core::DataValue> values;
    opc_core::ByteString continuation_point;  // empty: no more
    std::uint32_t status = 0;
};
// The aggregate function's NodeId number in namespace 0.
std::uint32_t aggregate_function(engine::Aggregate aggregate);
// One HistoryRead of one node; `release` gives the continuation point back instead.
asio::awaitable<Adapted<HistoryChunk>> history_read(ua::client::Session& session, opc_core::NodeId node,
                                                    engine::HistoryDetails details,
                                                    opc_core::ByteString continuation_point, bool release);

}  // namespace opc_engine::stack
