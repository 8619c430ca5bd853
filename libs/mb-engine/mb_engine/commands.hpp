// The messages into the engine: `Command`, which the plug-in sends over the engine's unbounded
// channel, and `ConnCommand`, which the command loop forwards to one connection task. Connection ids
// are compared byte for byte with the profile's `id`. Alternatives are in tag order, so `index()`
// is the tag.
#pragma once

#include <mb_engine/model.hpp>
#include <mb_engine/profile.hpp>
#include <mb_engine/scan_types.hpp>
#include <mb_engine/sim/settings.hpp>

#include <mb_core/map.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace mb_engine::engine {

// One run of registers of a block write.
struct WriteBlock {
    std::uint8_t unit = 0;
    std::uint16_t start = 0;
    std::vector<std::uint16_t> values;
    friend bool operator==(const WriteBlock&, const WriteBlock&) = default;
};

// The ad-hoc operation of the address view: a write of words, or a read of a range of one table.
struct RequestWrite {
    std::vector<std::uint16_t> values;
    std::uint16_t start = 0;
    mb_core::RegisterKind table = mb_core::RegisterKind::Holding;
    friend bool operator==(const RequestWrite&, const RequestWrite&) = default;
};
struct RequestRead {
    std::uint16_t start = 0;
    std::uint16_t count = 0;
    mb_core::RegisterKind table = mb_core::RegisterKind::Holding;
    friend bool operator==(const RequestRead&, const RequestRead&) = default;
};
struct RequestOperation {
    using Write = RequestWrite;
    using Read = RequestRead;
    std::variant<Write, Read> value;
    friend bool operator==(const RequestOperation&, const RequestOperation&) = default;
};

struct Command {
    struct Upsert { ConnectionProfile profile; };                   // rebuild; connect when polling is on
    struct Add { ConnectionProfile profile; };                      // rebuild without connecting
    struct Remove { std::string id; };
    struct Start { std::string id; };                               // connect, or start the simulator
    struct Stop { std::string id; };                                // disconnect, or stop the simulator
    struct SetPolling { bool on = true; };
    struct SetUnitEnabled { std::uint8_t unit = 0; bool enabled = true; std::string id; };
    struct SetUnitInterval { std::uint8_t unit = 0; std::uint32_t interval_ms = 0; std::string id; };
    struct ReadNow { std::uint8_t unit = 0; std::string id; };
    struct TryNow { std::uint8_t unit = 0; std::string id; };
    struct Write {
        std::uint8_t unit = 0;
        std::uint64_t register_index = 0;  // index of the register in the unit's map
        std::uint64_t request_id = 0;
        std::string id;
        std::vector<std::uint16_t> values;
    };
    struct Request { std::uint8_t unit = 0; std::uint64_t request_id = 0; RequestOperation operation; std::string id; };
    struct BlockWrite { std::uint64_t request_id = 0; std::string id; std::vector<WriteBlock> blocks; };
    struct ReloadMap { std::string file; };
    struct SetMapsFolder { std::filesystem::path folder; };
    struct StartScan { scanner::ScanSettings request; std::string id; };
    struct StopScan {};
    // `remote_bind_confirmed`: the user agreed to listen on an address other than loopback (an
    // unauthenticated, writable Modbus server on the network); without it such a bind is refused.
    struct StartSimulator { std::string id; bool remote_bind_confirmed = false; };
    struct StopSimulator { std::string id; };
    struct SimSetValue { std::uint64_t register_index = 0; double value = 0; std::string id; };
    struct SimSetGenerator { std::uint64_t register_index = 0; sim::device::Generator generator; std::string id; };
    struct SimSetFaults { sim::device::Faults faults; std::string id; };
    struct StartRecording { std::string id; std::filesystem::path folder; };
    struct StopRecording {};
    struct ClearFrames { std::string id; };
    struct Shutdown {};

    std::variant<Upsert, Add, Remove, Start, Stop, SetPolling, SetUnitEnabled, SetUnitInterval, ReadNow, TryNow, Write,
                 Request, BlockWrite, ReloadMap, SetMapsFolder, StartScan, StopScan, StartSimulator, StopSimulator,
                 SimSetValue, SimSetGenerator, SimSetFaults, StartRecording, StopRecording, ClearFrames, Shutdown>
        value;
};

// A map file's new load result: the shared map, or the error text of its load.
using MapLoad = std::expected<model::MapPtr, std::string>;

struct ConnCommand {
    struct Connect {};
    struct Disconnect {};
    struct SetPolling { bool on = true; };
    struct SetUnitEnabled { std::uint8_t unit = 0; bool enabled = true; };
    struct SetUnitInterval { std::uint8_t unit = 0; std::uint32_t interval_ms = 0; };
    struct PollNow { std::uint8_t unit = 0; };
    struct Write {
        std::uint8_t unit = 0;
        std::uint64_t register_index = 0;
        std::uint64_t request_id = 0;
        std::vector<std::uint16_t> values;
    };
    struct BlockWrite { std::uint64_t request_id = 0; std::vector<WriteBlock> blocks; };
    struct Request { std::uint8_t unit = 0; std::uint64_t request_id = 0; RequestOperation operation; };
    struct StartScan { scanner::ScanSettings request; };
    struct StopScan {};
    struct MapChanged { std::string file; MapLoad map; };
    struct Shutdown {};

    std::variant<Connect, Disconnect, SetPolling, SetUnitEnabled, SetUnitInterval, PollNow, Write, BlockWrite, Request,
                 StartScan, StopScan, MapChanged, Shutdown>
        value;
};

}  // namespace mb_engine::engine
