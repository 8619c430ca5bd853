// The services behind ServiceSet, each on the address space and one session's state; the
// response headers are filled in by ServiceSet. Internal to the server.
#pragma once

#include <ua/server/service_set.hpp>

#include <map>
#include <memory>
#include <span>
#include <vector>

namespace ua::server {

struct ServiceSet::Session {
    NodeId id;
    NodeId token;
    std::uint32_t channel_id = 0;
    bool activated = false;
    sec::Bytes server_nonce;
    std::optional<pki::Certificate> client_certificate;
    double timeout_ms = 0;
    std::int64_t last_used_ms = 0;
    RequestContext context;
    // Who may take this session's subscriptions by a transfer: the same user, or for an anonymous
    // login the same client application over a signed channel.
    wire::UserTokenType token_type = wire::UserTokenType::Anonymous;
    std::string application_uri;
    bool signed_channel = false;
    // Browse continuation points by id: the references still to hand out, and the page size of
    // the Browse that left them.
    struct BrowsePoint {
        std::vector<wire::ReferenceDescription> rest;
        std::uint32_t page = 0;
    };
    std::map<std::uint64_t, BrowsePoint> browse_points;
    std::uint64_t next_point = 1;
};

struct ServiceScope {
    AddressSpace& space;
    const ServiceConfig& config;
    std::span<const std::shared_ptr<NodeManager>> managers;
    ServiceSet::Session& session;
    std::int64_t now_ticks = 0;
};

// The manager that owns `node`, or null.
NodeManager* owner_of(std::span<const std::shared_ptr<NodeManager>> managers, const NodeId& node);

// Item indexes by the manager they go to, in request order.
using Batches = std::map<NodeManager*, std::vector<std::size_t>>;

// Hands each manager its batch and puts every answer in its item's place; an answer missing from
// a short reply is `missing`.
template <class Item, class Result, class Handle>
void run_batches(const Batches& batches, const std::vector<Item>& items, std::vector<Result>& results,
                 const Result& missing, Handle handle) {
    for (const auto& [manager, indexes] : batches) {
        std::vector<Item> batch;
        for (std::size_t i : indexes) batch.push_back(items[i]);
        auto answers = handle(*manager, std::span<const Item>(batch));
        for (std::size_t k = 0; k < indexes.size(); ++k)
            results[indexes[k]] = k < answers.size() ? std::move(answers[k]) : missing;
    }
}

wire::ReadResponse read(const ServiceScope& scope, const wire::ReadRequest& request);
wire::WriteResponse write(const ServiceScope& scope, const wire::WriteRequest& request);
wire::BrowseResponse browse(const ServiceScope& scope, const wire::BrowseRequest& request);
wire::BrowseNextResponse browse_next(const ServiceScope& scope, const wire::BrowseNextRequest& request);
wire::TranslateBrowsePathsToNodeIdsResponse translate(const ServiceScope& scope,
                                                      const wire::TranslateBrowsePathsToNodeIdsRequest& request);
wire::CallResponse call(const ServiceScope& scope, const wire::CallRequest& request);
wire::HistoryReadResponse history_read(const ServiceScope& scope, const wire::HistoryReadRequest& request);

// One attribute of one node as Read answers it, before timestamps.
opc_core::DataValue read_attribute(const AddressSpace& space, const Node& node, std::uint32_t attribute);
// Keeps the timestamps `timestamps` asks for of what `read_attribute` gave; a server timestamp the
// value does not carry (or any other attribute's) is `now_ticks`.
void select_timestamps(opc_core::DataValue& out, bool value_attribute, wire::TimestampsToReturn timestamps,
                       std::int64_t now_ticks);

}  // namespace ua::server
