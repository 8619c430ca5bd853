// Write planning: every block of a pending write is checked against the device's register map
// before any byte reaches the bus (unit, count, address range, coverage, writability, limits and
// write groups); a block that passes gets its FC16 request. The reply's echo of the request is
// checked by `pdu::parse_response`.
#pragma once

#include <mb_core/map.hpp>
#include <mb_core/pdu.hpp>
#include <mb_core/value.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace mb_core::write {

// One block to write: raw words in address order from `start`, to `unit`.
struct BlockInput {
    std::uint16_t start = 0;
    std::vector<std::uint16_t> values;
    std::uint8_t unit = 1;
};

// One issue of a block; the alternatives are in kind order 0..10.
struct WriteError {
    struct Broadcast {
        friend bool operator==(const Broadcast&, const Broadcast&) = default;
    };
    struct UnitRange {
        std::uint8_t unit = 0;
        friend bool operator==(const UnitRange&, const UnitRange&) = default;
    };
    struct NoValues {
        friend bool operator==(const NoValues&, const NoValues&) = default;
    };
    struct TooMany {
        std::size_t count = 0;
        friend bool operator==(const TooMany&, const TooMany&) = default;
    };
    struct PastEnd {
        friend bool operator==(const PastEnd&, const PastEnd&) = default;
    };
    struct NotInMap {
        std::uint16_t address = 0;
        friend bool operator==(const NotInMap&, const NotInMap&) = default;
    };
    struct NotWritable {
        std::string name;
        friend bool operator==(const NotWritable&, const NotWritable&) = default;
    };
    struct PartlyInside {
        std::string name;
        friend bool operator==(const PartlyInside&, const PartlyInside&) = default;
    };
    struct OutOfLimits {
        double value = 0;
        double min = 0;  // -inf when the register has no min
        double max = 0;  // +inf when it has no max
        std::string name;
        value::NumberRule rule;  // the register's, so the text shows the value as its values are shown
        friend bool operator==(const OutOfLimits&, const OutOfLimits&) = default;
    };
    struct Invalid {
        std::string subject;
        std::string reason;
        friend bool operator==(const Invalid&, const Invalid&) = default;
    };
    struct GroupSplit {
        std::string group;
        friend bool operator==(const GroupSplit&, const GroupSplit&) = default;
    };

    std::variant<Broadcast, UnitRange, NoValues, TooMany, PastEnd, NotInMap, NotWritable, PartlyInside, OutOfLimits,
                 Invalid, GroupSplit>
        value;

    std::size_t kind() const { return value.index(); }
    // The sentence shown under the block: "address 12 is not in the map", ...
    std::string fmt() const;

    friend bool operator==(const WriteError&, const WriteError&) = default;
};

// The result for one block.
struct BlockPlan {
    std::vector<WriteError> issues;        // in the order the checks found them
    std::optional<pdu::Request> request;   // the FC16 request, only when there are no issues
    std::size_t index = 0;                 // the block's position in the input
};

// Checks every block against the holding registers of `registers` (a map's register list);
// one plan per block, in input order. Issues are only collected: one block's issues never stop
// the others from being checked.
std::vector<BlockPlan> plan_writes(std::span<const BlockInput> blocks, std::span<const Register> registers,
                                   bool allow_broadcast);

}  // namespace mb_core::write
