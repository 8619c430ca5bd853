// The register table's row model: one ready-made row of display texts per register of the chosen
// table, in address order, with the read plan's ranges and request texts. It is brought up to date
// only when the unit's readings, the notation, the table or the map changed, so frames between two
// polls cost a comparison; after new readings only the rows whose words changed are formatted again,
// and drawing copies texts instead of formatting values.
#pragma once

#include <mb_engine/model.hpp>

#include <mb_core/map.hpp>
#include <mb_core/notation.hpp>

#include <cstdint>
#include <span>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace mb_ui::device {

// Why a row's value is not current or not valid.
struct RowStatus {
    struct Fine {
        friend bool operator==(const Fine&, const Fine&) = default;
    };
    // The value shown is older than the unit's other readings, or there is none.
    struct Stale {
        friend bool operator==(const Stale&, const Stale&) = default;
    };
    struct Note {
        std::string text;
        friend bool operator==(const Note&, const Note&) = default;
    };
    std::variant<Fine, Stale, Note> value;
    bool stale() const { return std::holds_alternative<Stale>(value); }
    const std::string* note() const {
        const auto* n = std::get_if<Note>(&value);
        return n ? &n->text : nullptr;
    }
    friend bool operator==(const RowStatus&, const RowStatus&) = default;
};

// How a row's value text reads.
enum class ShownAs : std::uint8_t { Number = 0, Label = 1, Digits = 2, Text = 3, Nothing = 255 };

struct RegisterRow {
    std::string address;
    std::string type;    // word tables only
    std::string scale;   // " ×0.1", " ÷10" or empty
    std::string order;   // "CDAB" for wide registers, else empty
    std::string raw;     // "01F4 0000"; "FF00" or "0000" in bit tables
    std::string number;  // the unscaled decoded value (empty for floats)
    std::string value;
    std::string suffix;  // " 3" after an enum's label
    RowStatus status;
    std::size_t index = 0;  // into the map's registers
    bool on = false;        // bit tables
    ShownAs shown_as = ShownAs::Nothing;
};

// The words last read at each address of the table, for the status-bit check.
using WordMap = std::unordered_map<std::uint16_t, std::uint16_t>;

// What a refresh compares with the last build.
struct RowKeys {
    std::uint64_t stamp = 0;
    mb_core::Notation notation = mb_core::Notation::ZeroBased;
    mb_core::RegisterKind kind = mb_core::RegisterKind::Holding;
    const mb_core::Map* map = nullptr;
    std::uint16_t max_per_read = 125;  // the connection's largest read, which the plan is made under
    friend bool operator==(const RowKeys&, const RowKeys&) = default;
};

// The readings a copy of the unit took in since the row model last looked: the registers named
// (indices into the map's registers, repeats allowed), or all of them.
class WrittenReadings {
public:
    bool all() const { return all_; }
    std::span<const std::uint32_t> registers() const { return registers_; }

    void add_all() {
        all_ = true;
        registers_.clear();
    }
    // Past `limit` names (say, the map's register count) comparing all costs no more: all.
    void add(std::span<const std::uint32_t> registers, std::size_t limit) {
        if (all_) return;
        if (registers_.size() + registers.size() > limit) return add_all();
        registers_.insert(registers_.end(), registers.begin(), registers.end());
    }
    // The row model took them in.
    void clear() {
        all_ = false;
        registers_.clear();
    }

private:
    bool all_ = true;  // nothing looked at yet
    std::vector<std::uint32_t> registers_;
};

class RegisterRows {
public:
    std::vector<RegisterRow> rows;
    std::vector<mb_core::ReadBlock> blocks;
    std::string ranges_text;     // "0–9, 20–24" in the notation
    std::string plan_text;       // "2 reads · FC03 0+10, FC03 20+5"
    std::string widest_address;  // the address text with the most characters
    std::uint64_t newest = 0;    // the newest reading of the unit (µs), 0 without one
    std::uint64_t builds = 0;    // how many times the rows were built
    std::uint64_t compared = 0;  // how many rows' readings were compared, over all builds

    // Brings the rows up to date when any key differs from the last build, else returns at once. A
    // new map, table or notation rebuilds every row; new readings redo the texts of the rows whose
    // words changed and compare the others' staleness. With `written` (the readings written since
    // the last build) only those rows are compared, unless it says all or the unit's status or
    // interval moved; the others are looked at again only once the newest reading may have made
    // one of them stale. The read plan is the engine's on a connection whose largest read is
    // `max_per_read` (the map's own cap with the default).
    void refresh(std::uint64_t stamp, mb_core::Notation notation, mb_core::RegisterKind kind,
                 const mb_engine::model::UnitModel& unit, const mb_core::Map& map,
                 const WrittenReadings* written = nullptr, std::uint16_t max_per_read = 125);
    bool built() const { return built_; }

private:
    struct Pass;
    void compare_all(Pass& pass, bool layout);
    void compare_written(Pass& pass, std::span<const std::uint32_t> written);
    void check_status_bits(Pass& pass, std::span<const std::size_t> rows);
    void set_status(Pass& pass, std::size_t row);

    RowKeys keys_;
    bool built_ = false;
    std::vector<std::size_t> order_;  // the table's register indices in address order, per map and table
    std::vector<std::size_t> row_of_;  // per register of the map: its row, or npos in another table
    // Per row: the words its value texts were made from (none: no reading) and its status whatever
    // the reading's age.
    std::vector<std::optional<std::vector<std::uint16_t>>> seen_;
    std::vector<RowStatus> notes_;
    // What staleness was last worked out from: the unit's status and interval, and a time no row
    // shown fresh is older than.
    std::size_t status_ = 0;
    std::uint32_t interval_ms_ = 0;
    std::size_t reading_count_ = 0;
    std::uint64_t oldest_fresh_ = 0;
    // The rows whose register has a status bit, the addresses those bits are in, and the table's
    // words at those addresses as last gathered.
    std::vector<std::size_t> status_rows_;
    std::vector<std::uint16_t> status_addresses_;  // sorted
    WordMap words_;
};

// A stamp that moves whenever the unit's readings, its status or the connection's write results
// (a read-back updates a reading) may have changed: the answered-block count, the times of the
// first and last readings, the status and the newest write. Cheap: it never walks the readings.
std::uint64_t readings_stamp(const mb_engine::model::ConnectionModel& connection,
                             const mb_engine::model::UnitModel& unit);

// A stamp of the connection's write log that moves when an entry is added or any entry's outcome
// changes (the blocks of one write finish one by one). It walks the log, at most 500 entries.
std::uint64_t writes_stamp(const mb_engine::model::ConnectionModel& connection);

// The type column's text: "int16", "uint16 enum", "uint16 hh:mm", "ascii:20".
std::string type_name(const mb_core::ValueType& type);
// "FC01" to "FC04" for the table.
std::string function_text(mb_core::RegisterKind kind);
// "0–9, 20–24": each block's first and last address in the notation.
std::string ranges_text(std::span<const mb_core::ReadBlock> blocks, mb_core::Notation notation);
// "2 reads · FC03 0+10, FC03 20+5"; "0 reads · " without blocks.
std::string plan_text(std::span<const mb_core::ReadBlock> blocks);

// Indices of the map's registers of `kind`, ascending by address; equal addresses keep map order.
std::vector<std::size_t> sorted_indices(std::span<const mb_core::Register> registers, mb_core::RegisterKind kind);

// What decides whether one register's reading is stale.
struct StatusInputs {
    const mb_core::Register& reg;
    const std::optional<mb_engine::model::Reading>& reading;
    std::uint64_t newest = 0;
    std::uint32_t interval_ms = 0;
    bool unit_down = false;  // not answering, exception replies or disabled
};

}  // namespace mb_ui::device
