// Items as the live state hands them to the items grid, built by hand: one Good Double by default,
// changed by each test to the case it shows.
#pragma once

#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/live/snapshot.hpp>

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace opc_ui_test {

constexpr std::int64_t grid_server_ms = 1'767'000'187'042;  // 2025-12-29 09:23:07.042 UTC

inline opc_ui::items::ItemRow grid_row(std::uint32_t handle, std::string name = "Temperature") {
    opc_ui::items::ItemRow row;
    row.name = std::move(name);
    row.units = "\u00b0C";
    row.value = opc_core::Value{opc_core::Variant{21.5}};
    row.node = opc_core::NodeId{2, std::string("Plant.Temperature")};
    row.time_ms = grid_server_ms;
    row.server_time_ms = grid_server_ms;
    row.requested_ms = 250;
    row.revised_ms = 250;
    row.version = 1;
    row.handle = opc_engine::ItemHandle{handle};
    return row;
}

// `age_ms` and `stale` as the snapshot works them out at its wall clock.
inline opc_ui::items::SnapshotItem grid_item(opc_ui::items::ItemRow row, std::int64_t age_ms = 0, bool stale = false) {
    return {std::make_shared<const opc_ui::items::ItemRow>(std::move(row)), age_ms, stale};
}

inline opc_ui::live::ConnSnapshot grid_conn(opc_ui::live::Guard guard = opc_ui::live::Guard::None) {
    opc_ui::live::ConnSnapshot conn;
    conn.id = "plc7";
    conn.guard = guard;
    conn.namespaces = std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:halvex:bench", "urn:plant"});
    return conn;
}

}  // namespace opc_ui_test
