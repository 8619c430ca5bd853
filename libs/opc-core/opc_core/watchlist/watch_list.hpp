// A watch list: a saved subscription, with the server it was made for, the namespaces its nodes
// live in, the subscription's settings and the monitored items, and its ".uawatch.yaml" text.
// NodeIds are stored by namespace URI (directly or through a declared alias), never by index,
// because indexes differ between sessions and servers.
//
//     # Tamsel watch list. NodeIds are stored by namespace URI, never by index.
//     version: 1
//     server:
//       applicationUri: urn:plant:server
//     namespaces:
//       plant: urn:plant
//     subscription:
//       name: Tanks
//       publishingInterval: 500ms
//       keepAliveCount: 10
//     items:
//       - node: plant:s=Tank1.Level
//         label: Tank 1 level
//         sampling: 250ms
//         queue: 5
//         deadband: { percent: 2 }
#pragma once

#include <opc_core/watchlist/error.hpp>
#include <opc_core/watchlist/node_ref.hpp>

#include <hvx_core/yaml_scalar.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace opc_core::watchlist {

// The deadband of an item's OPC UA data change filter: an absolute change in the value's own
// units (finite, not negative) or a percentage of its EURange (0 to 100).
struct Deadband {
    struct Absolute {
        double value = 0;
        friend bool operator==(const Absolute&, const Absolute&) = default;
    };
    struct Percent {
        double value = 0;
        friend bool operator==(const Percent&, const Percent&) = default;
    };

    std::variant<Absolute, Percent> kind;
    friend bool operator==(const Deadband&, const Deadband&) = default;
};

struct WatchItem {
    NodeRef node;
    std::optional<std::string> label;
    std::optional<double> sampling_interval_ms;  // finite, not negative
    std::optional<std::uint32_t> queue_size;
    std::optional<Deadband> deadband;
    friend bool operator==(const WatchItem&, const WatchItem&) = default;
};

struct WatchList {
    std::string application_uri;
    std::vector<Namespace> namespaces;  // aliases unique and valid, URIs not empty
    std::string subscription_name;
    double publishing_interval_ms = 0;  // finite, not negative
    std::optional<std::uint32_t> keep_alive_count;
    std::optional<std::uint32_t> lifetime_count;
    std::vector<WatchItem> items;

    // The file text, once the list passes the checks its reader would make and every alias of
    // an item is declared; else the first failure as a `Field` error on line 0.
    std::expected<std::string, WatchListError> to_yaml() const;

    friend bool operator==(const WatchList&, const WatchList&) = default;
};

// The scalar rules of the file, shared with the program's other YAML-subset files.
using hvx_core::yaml::looks_like_number;
using hvx_core::yaml::write_scalar;

}  // namespace opc_core::watchlist
