// Block writes: registers that must change together go out as blocks, one FC16 request each, and
// every block passes its checks before anything is sent. This is the model and the logic: the
// blocks seeded from the map's write group, the example block, the clock filled from this
// computer's time, the three checks of each block (from the codec's write planner) and the send.
// The page that draws it is block_page.cpp.
#pragma once

#include <mb_engine/commands.hpp>
#include <mb_engine/model.hpp>

#include <mb_core/map.hpp>

#include <cstdint>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace mb_ui::writes {

// The holding register of `map` at `address`, or null.
const mb_core::Register* holding_at(const mb_core::Map& map, unsigned address);

// One FC16 request: word i of the block sits at start + i.
struct WriteBlock {
    std::string title;
    std::vector<std::string> values;  // as typed, one per word
    std::uint16_t start = 0;
    bool clock = false;    // made from the write group named "clock"
    bool example = false;  // the example block, addressed to unit 0
    std::uint8_t unit = 0;
};

// The three checks of a block, rebuilt every frame.
struct BlockCheck {
    std::string unit_text;
    bool unit_ok = true;
    std::string range_text;
    bool range_ok = true;
    std::string values_text;
    bool values_ok = true;
    bool ok() const { return unit_ok && range_ok && values_ok; }
};

struct BlockWriteState {
    bool created = false;
    std::optional<std::uint64_t> pending;  // the request id of the last block write sent
    std::vector<WriteBlock> blocks;
    std::string confirmation;              // typed on a live plant
    bool example_added = false;
    bool use_computer_time = false;
};

// The four things the page reports, all false at the start of a frame.
struct BlockActions {
    bool toggle_time = false;
    bool add_example = false;
    bool remove_example = false;
    bool send = false;
};

// The value text a block starts with: word `word` of the register's reading, "0" without one.
std::string seed_text(const mb_engine::model::UnitModel& unit, const mb_core::Map& map, const mb_core::Register& reg,
                      std::size_t word = 0);

// The state's first frame: the block of the write group, when the map has one, with one value per
// word from the group's first address to the end of its last register.
void create_blocks(BlockWriteState& state, const mb_core::Map& map, const mb_engine::model::UnitModel& unit);

// The example block: three writable one-word holding registers outside any group at consecutive
// addresses (the first such run), else the first of them alone; at unit 0. None without candidates.
std::optional<WriteBlock> example_block(const mb_core::Map& map, const mb_engine::model::UnitModel& unit);

// Rewrites the clock block's values from `local` by the names of its registers (day, month, year
// modulo 100, hour, minute or min, second or sec; names under three characters are left alone).
void fill_clock(WriteBlock& block, const mb_core::Map& map, const std::tm& local);

// Every block's checks against the map (the codec's planner decides).
std::vector<BlockCheck> check_blocks(const std::vector<WriteBlock>& blocks, const mb_core::Map& map, bool allow_broadcast);
// At least one block, and every check of every block passed.
bool all_pass(const std::vector<BlockCheck>& checks);

// What a live plant asks to be typed: the first block's group name ("clock" for the clock block,
// "write" when the name is blank).
std::string expected_confirmation(const BlockWriteState& state, const mb_core::Map& map);

// The blocks as the engine takes them; none when a value does not parse.
std::optional<std::vector<mb_engine::engine::WriteBlock>> engine_blocks(const std::vector<WriteBlock>& blocks);

// One block's outcome under the pending request: (short code, text, pending, success).
struct BlockOutcome {
    std::string code = "\u2014";
    std::string text = "Pending";
    bool pending = true;
    bool success = false;
};
BlockOutcome block_outcome(const std::deque<mb_engine::model::WriteEntry>& log, std::uint64_t request_id, std::size_t block);

// Carries out the page's actions after it drew. `may_send` is the page's own gate (every check
// passed, the live-plant name typed, the link up); sending appends one block-write command.
void apply_block_actions(BlockWriteState& state, const BlockActions& actions, const mb_core::Map& map,
                         const mb_engine::model::UnitModel& unit, bool may_send, const std::string& connection,
                         std::vector<mb_engine::engine::Command>& commands, std::uint64_t& write_seq);

}  // namespace mb_ui::writes

namespace tessel_ui {
class Ui;
}

namespace mb_ui::writes {

// The connection and unit a Block write tab writes to, lent for one frame: the device page hands
// in its own copy of them, so nothing here points into the engine's state.
struct BlockTarget {
    const mb_engine::ConnectionProfile& profile;
    const mb_engine::conn::ConnState& link;
    const mb_engine::model::UnitModel& unit;
    const std::deque<mb_engine::model::WriteEntry>& writes;  // the connection's write log
};

// What the page reads besides the state.
struct BlockPage {
    const mb_engine::ConnectionProfile* profile = nullptr;
    const std::deque<mb_engine::model::WriteEntry>* writes = nullptr;  // the connection's write log
    const mb_core::Map* map = nullptr;
    const std::vector<BlockCheck>* checks = nullptr;
    std::string expected;  // the live-plant word
    bool link_up = true;
};

// Draws the page (intro, one card per block, the live-plant box, the footer, the error notice) and
// reports the user's actions; edits the blocks' value texts and the confirmation in place.
BlockActions block_page(tessel_ui::Ui& ui, BlockWriteState& state, const BlockPage& page);

// One frame of the Block write tab: creates the state, follows the clock, checks the blocks, draws
// the page and carries out what it reported.
void block_write_frame(tessel_ui::Ui& ui, BlockWriteState& state, const BlockTarget& target,
                       std::vector<mb_engine::engine::Command>& commands, std::uint64_t& write_seq);

}  // namespace mb_ui::writes
