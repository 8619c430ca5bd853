// What a scan asks for and what it finds: a search of the line for answering units, or a probe of
// one unit for the address ranges it serves.
#pragma once

#include <mb_core/map.hpp>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace mb_engine::scanner {

// Probe units first..last with a read of holding register 0.
struct UnitScan {
    std::uint8_t first = 1;
    std::uint8_t last = 247;
    bool exception_counts = false;  // an exception reply counts as a present unit
    std::uint32_t timeout_ms = 100;
    friend bool operator==(const UnitScan&, const UnitScan&) = default;
};

// Probe `count` addresses of every table of one unit in blocks.
struct RangeScan {
    std::uint8_t unit = 1;
    std::uint16_t count = 0;
    std::uint16_t block = 0;  // 0: blocks of 8
    friend bool operator==(const RangeScan&, const RangeScan&) = default;
};

// The scan request as `StartScan` gives it. (The kinds are declared outside: nested structs with
// default member initialisers would leave the variant without a default constructor.)
struct ScanSettings {
    using Units = UnitScan;
    using Ranges = RangeScan;
    std::variant<Units, Ranges> value;

    // Probes in the whole scan: max(last − first, 0) + 1, or 4 × ceil(count / block).
    std::uint32_t total() const;

    friend bool operator==(const ScanSettings&, const ScanSettings&) = default;
};

// The block size an address scan uses: 8 for 0, else at most 125.
std::uint16_t range_block(const ScanSettings::Ranges& ranges);

// One probed unit of a unit scan, whatever it answered: the scan keeps a finding for every unit it
// probed, in probing order, so the views can tell a silent configured device from one that refused
// the read, and decide for themselves whether an exception means a device is there. The answer's
// index is the reply kind: 0 a normal reply, 1 an exception, 2 no reply.
struct UnitFinding {
    std::uint8_t unit = 0;
    std::uint32_t round_trip_us = 0;  // for no reply, how long the probe waited
    struct Value {
        std::optional<std::uint16_t> register0;  // present when the reply carried a register
        friend bool operator==(const Value&, const Value&) = default;
    };
    struct Exception {
        std::uint8_t code = 0;
        friend bool operator==(const Exception&, const Exception&) = default;
    };
    // Nothing usable came back in time: a timeout, or a reply that failed its checks.
    struct NoReply {
        friend bool operator==(const NoReply&, const NoReply&) = default;
    };
    std::variant<Value, Exception, NoReply> answer;
    friend bool operator==(const UnitFinding&, const UnitFinding&) = default;
};

// A run of addresses of one table that answered alike.
struct RangeHit {
    mb_core::RegisterKind kind = mb_core::RegisterKind::Holding;
    std::optional<std::uint8_t> exception;  // absent: answered normally
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    friend bool operator==(const RangeHit&, const RangeHit&) = default;
};

}  // namespace mb_engine::scanner
