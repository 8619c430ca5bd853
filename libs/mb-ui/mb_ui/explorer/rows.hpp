// The Modbus rows of the explorer: the connection's pages and one row per device with its badge and
// menu, the search rules that keep a connection visible, and the explorer actions the rows and the
// connection menu queue. Rows and menus change nothing while they draw; `apply` carries the actions
// out afterwards.
#pragma once

#include <mb_ui/device/sub_pages.hpp>
#include <mb_ui/plugin/status.hpp>
#include <mb_ui/store/connection_store.hpp>

#include <mb_core/map.hpp>

#include <halvex/plugin_ctx.hpp>

#include <halvex/tab_key.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessel_ui {
class Ui;
}

namespace mb_ui::plugin {

struct ViewCtx;

}  // namespace mb_ui::plugin

namespace mb_ui::explorer {

struct ExplorerAction {
    struct OpenTab {
        halvex::TabKey key;
    };
    struct OpenDevicePage {
        std::string id;
        std::uint8_t unit = 0;
        device::Page page = device::Page::Registers;
    };
    struct ScanRanges {
        std::string id;
        std::uint8_t unit = 0;
    };
    struct CopyMbpoll {
        std::string id;
        std::uint8_t unit = 0;
    };
    struct SetPolling {
        std::string id;
        bool enable = true;
        std::uint8_t unit = 0;
    };
    struct RemoveDevice {
        std::string id;
        std::uint8_t unit = 0;
    };
    struct Record {
        std::string id;
    };
    struct Edit {
        std::string id;
    };
    struct Duplicate {
        std::string id;
    };
    struct Connect {
        std::string id;
    };
    struct Disconnect {
        std::string id;
    };
    struct Delete {
        std::string id;
    };
    struct AddressTool {
        std::string id;
        std::optional<std::uint8_t> unit;
    };
    std::variant<OpenTab, OpenDevicePage, ScanRanges, CopyMbpoll, SetPolling, RemoveDevice, Record, Edit, Duplicate,
                 Connect, Disconnect, Delete, AddressTool>
        value;
};

using MapsByFile = std::map<std::string, store::MapEntry>;

// The device's name, map file or "unit N" matches the (case-folded) search text.
bool device_matches_plainly(const plugin::UnitStatus& unit, std::string_view query);
// A register of the device's loaded map matches by name or label, both case-folded.
bool device_map_matches(const plugin::UnitStatus& unit, const MapsByFile& maps, std::string_view query);
bool connection_matches(const plugin::ConnectionStatus& status, const MapsByFile& maps, std::string_view query);

// The badge text of the connection-level row: "ttyUSB0", "19200 8E1", the TCP host.
std::string transport_detail(const plugin::TransportSummary& summary);

// Draws the rows of one connection, then carries out the actions they queued; the caller sends the
// engine commands after.
void rows(plugin::ViewCtx view, halvex::PluginCtx& ctx, std::string_view id, std::string_view query, tessel_ui::Ui& ui);

// The project section's register maps, one per map file in name order: the title (or "does not
// parse") with the register count, the file, and the first saved connection with a device on it.
std::vector<halvex::ProblemRow> map_documents(const MapsByFile& maps, const std::vector<mb_engine::ConnectionProfile>& saved);

// Carries out one explorer action.
void apply(plugin::ViewCtx view, std::vector<halvex::PluginRequest>& requests, const ExplorerAction& action);

}  // namespace mb_ui::explorer
