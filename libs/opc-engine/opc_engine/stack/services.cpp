#include <opc_engine/stack/services.hpp>

#include <ua/wire/services.hpp>

#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_engine::stack {
namespace {

using ua::wire::Message;

template <class Response>
Adapted<Response> response_of(ua::Outcome<Message> answer) {
    if (!answer) return std::unexpected(stack_failure(answer.error()));
    auto* response = std::get_if<Response>(&*answer);
    if (!response)
        return std::unexpected(
            EngineError{fmt::format("the answer is not a {}", Response::type_name), ua::status::Bad_UnknownResponse});
    return std::move(*response);
}

opc_core::NullableString range_field(const std::optional<ua::wire::NumericRange>& range) {
    if (!range) return std::nullopt;
    return ua::wire::to_text(*range);
}

}  // namespace

EngineError stack_failure(const ua::Error& error) { return {error.text, error.status}; }

Adapted<std::optional<ua::wire::NumericRange>> index_range_of(const std::optional<std::string>& text) {
    if (!text) return std::optional<ua::wire::NumericRange>{};
    const auto trimmed = hvx_core::unicode::trim(*text);
    if (trimmed.empty()) return std::optional<ua::wire::NumericRange>{};
    auto range = ua::wire::parse_numeric_range(trimmed);
    if (!range)
        return std::unexpected(
            EngineError{fmt::format("`{}` is not a valid IndexRange", trimmed), ua::status::Bad_IndexRangeInvalid});
    return std::optional<ua::wire::NumericRange>(std::move(*range));
}

asio::awaitable<Adapted<std::vector<opc_core::DataValue>>> read_values(ua::client::Session& session,
                                                                        std::vector<ReadItem> items,
                                                                        ua::wire::TimestampsToReturn timestamps) {
    std::size_t batch = read_batch;
    // A server with a lower limit would refuse every batch of 500 with Bad_TooManyOperations.
    if (const auto limit = session.max_nodes_per_read(); limit > 0) batch = std::min<std::size_t>(batch, limit);
    std::vector<opc_core::DataValue> out;
    out.reserve(items.size());
    for (std::size_t start = 0; start < items.size(); start += batch) {
        const std::size_t end = std::min(items.size(), start + batch);
        ua::wire::ReadRequest request;
        request.max_age = 0;
        request.timestamps_to_return = timestamps;
        for (std::size_t i = start; i < end; ++i)
            request.nodes_to_read.push_back({items[i].node, items[i].attribute, std::nullopt, {}});
        auto response = response_of<ua::wire::ReadResponse>(co_await session.request(std::move(request)));
        if (!response) co_return std::unexpected(std::move(response.error()));
        if (response->results.size() != end - start)
            co_return std::unexpected(
                EngineError{"Read returned a different number of results than nodes", ua::status::Bad_UnknownResponse});
        for (const auto& value : response->results) out.push_back(from_stack_data_value(value));
    }
    co_return out;
}

asio::awaitable<Adapted<opc_core::DataValue>> read_value(ua::client::Session& session, opc_core::NodeId node,
                                                         std::optional<std::string> index_range) {
    auto range = index_range_of(index_range);
    if (!range) co_return std::unexpected(std::move(range.error()));
    ua::wire::ReadRequest request;
    request.max_age = 0;
    request.timestamps_to_return = ua::wire::TimestampsToReturn::Both;
    request.nodes_to_read.push_back({std::move(node), 13, range_field(*range), {}});
    auto response = response_of<ua::wire::ReadResponse>(co_await session.request(std::move(request)));
    if (!response) co_return std::unexpected(std::move(response.error()));
    if (response->results.empty())
        co_return std::unexpected(EngineError{"Read returned no result", ua::status::Bad_UnknownResponse});
    co_return from_stack_data_value(response->results.back());
}

asio::awaitable<Adapted<std::uint32_t>> write_value(ua::client::Session& session, opc_core::NodeId node,
                                                    opc_core::Value value, std::optional<std::string> index_range) {
    auto range = index_range_of(index_range);
    if (!range) co_return std::unexpected(std::move(range.error()));
    auto sent = to_stack_value(value);
    if (!sent) co_return std::unexpected(std::move(sent.error()));
    ua::wire::WriteRequest request;
    ua::wire::WriteValue entry;
    entry.node_id = std::move(node);
    entry.attribute_id = 13;
    entry.index_range = range_field(*range);
    entry.value.value = std::move(*sent);
    request.nodes_to_write.push_back(std::move(entry));
    auto response = response_of<ua::wire::WriteResponse>(co_await session.request(std::move(request)));
    if (!response) co_return std::unexpected(std::move(response.error()));
    if (response->results.empty())
        co_return std::unexpected(EngineError{"Write returned no result", ua::status::Bad_UnknownResponse});
    co_return response->results.front();
}

asio::awaitable<Adapted<CallOutcome>> call_method(ua::client::Session& session, opc_core::NodeId object,
                                                  opc_core::NodeId method, std::vector<opc_core::Value> inputs) {
    ua::wire::CallMethodRequest call{std::move(object), std::move(method), std::nullopt};
    if (!inputs.empty()) call.input_arguments.emplace().reserve(inputs.size());
    for (const auto& input : inputs) {
        auto sent = to_stack_value(input);
        if (!sent) co_return std::unexpected(std::move(sent.error()));
        call.input_arguments->push_back(std::move(*sent));
    }
    ua::wire::CallRequest request;
    request.methods_to_call.push_back(std::move(call));
    auto response = response_of<ua::wire::CallResponse>(co_await session.request(std::move(request)));
    if (!response) co_return std::unexpected(std::move(response.error()));
    if (response->results.empty())
        co_return std::unexpected(EngineError{"Call returned no result", ua::status::Bad_UnknownResponse});
    auto& result = response->results.front();
    CallOutcome out{result.status_code, std::move(result.input_argument_results), {}};
    out.outputs.reserve(result.output_arguments.size());
    for (const auto& output : result.output_arguments) out.outputs.push_back(from_stack_value(output));
    co_return out;
}

std::uint32_t aggregate_function(engine::Aggregate aggregate) {
    switch (aggregate) {
    case engine::Aggregate::Average: return 2342;
    case engine::Aggregate::Minimum: return 2346;
    case engine::Aggregate::Maximum: return 2347;
    case engine::Aggregate::Interpolative: return 2341;
    case engine::Aggregate::Count: return 2352;
    case engine::Aggregate::TimeAverage: return 2343;
    }
    return 2342;
}

namespace {

ua::wire::Message details_message(const engine::HistoryDetails& details) {
    if (const auto* raw = std::get_if<engine::RawDetails>(&details)) {
        ua::wire::ReadRawModifiedDetails out;
        out.is_read_modified = false;
        out.start_time = raw->start;
        out.end_time = raw->end;
        out.num_values_per_node = raw->max_values;
        out.return_bounds = raw->return_bounds;
        return out;
    }
    const auto& processed = std::get<engine::ProcessedDetails>(details);
    ua::wire::ReadProcessedDetails out;
    out.start_time = processed.start;
    out.end_time = processed.end;
    out.processing_interval = processed.interval_ms;
    out.aggregate_type.push_back(opc_core::NodeId{0, aggregate_function(processed.aggregate)});
    out.aggregate_configuration = {true, false, 0, 0, false};
    return out;
}

// HistoryData's encodings: binary, and the XML one the stack does not read.
bool names_history_data(const opc_core::ExtensionObject& body) {
    constexpr std::uint32_t xml_id = ua::wire::HistoryData::binary_id - 1;
    return body.type_id == opc_core::NodeId{0, ua::wire::HistoryData::binary_id} ||
           body.type_id == opc_core::NodeId{0, xml_id};
}

// The values of a HistoryData body; none without a body or with another history body (modified
// data, events). A HistoryData that cannot be read fails the read: shown as an empty page, it
// would tell the user the range has no values.
Adapted<std::vector<opc_core::DataValue>> history_values(const opc_core::ExtensionObject& body) {
    std::vector<opc_core::DataValue> out;
    if (std::holds_alternative<opc_core::ExtensionObject::NoBody>(body.body)) return out;
    auto data = ua::wire::from_extension_as<ua::wire::HistoryData>(body);
    if (!data && !names_history_data(body)) return out;
    if (!data)
        return std::unexpected(EngineError{fmt::format("HistoryRead returned values that cannot be read: {}",
                                                       data.error().text),
                                           ua::status::Bad_DecodingError});
    out.reserve(data->data_values.size());
    for (const auto& value : data->data_values) out.push_back(from_stack_data_value(value));
    return out;
}

}  // namespace

asio::awaitable<Adapted<HistoryChunk>> history_read(ua::client::Session& session, opc_core::NodeId node,
                                                    engine::HistoryDetails details,
                                                    opc_core::ByteString continuation_point, bool release) {
    ua::wire::HistoryReadRequest request;
    request.history_read_details = ua::wire::to_extension(details_message(details));
    request.timestamps_to_return = ua::wire::TimestampsToReturn::Source;
    request.release_continuation_points = release;
    ua::wire::HistoryReadValueId id;
    id.node_id = std::move(node);
    if (!continuation_point.empty()) id.continuation_point = std::move(continuation_point);
    request.nodes_to_read.push_back(std::move(id));
    auto response = response_of<ua::wire::HistoryReadResponse>(co_await session.request(std::move(request)));
    if (!response) co_return std::unexpected(std::move(response.error()));
    if (response->results.empty())
        co_return std::unexpected(EngineError{"HistoryRead returned no result", ua::status::Bad_UnknownResponse});
    const auto& result = response->results.front();
    HistoryChunk chunk;
    // What a refusal sends along, and the values of a page given back, need not be readable.
    if (auto values = history_values(result.history_data)) chunk.values = std::move(*values);
    else if (!release && !opc_core::is_bad(result.status_code)) co_return std::unexpected(std::move(values.error()));
    if (result.continuation_point) chunk.continuation_point = *result.continuation_point;
    chunk.status = result.status_code;
    co_return chunk;
}

}  // namespace opc_engine::stack
