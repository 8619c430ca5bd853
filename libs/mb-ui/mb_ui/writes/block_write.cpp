/*
 * Turns the map's write group, and on request an example run of registers, into editable blocks,
 * checks them and queues them as one engine command. Values stay text in BlockWriteState;
 * parse_words turns them into words once for the checks and again for the send, so both follow the
 * same rules. create_blocks seeds the state, and apply_block_actions then changes it, draws the
 * request id and appends the command. block_outcome later finds a result in the write log by that
 * id and the block's index, so a block's position in the list matters.
 */
#include <mb_ui/writes/block_write.hpp>

#include <mb_ui/views/placement.hpp>
#include <mb_ui/writes/frame_bytes.hpp>

#include <mb_core/write.hpp>

#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace mb_ui::writes {
namespace {

using mb_core::Register;
using mb_core::RegisterKind;
using mb_core::ValueType;

// The sort is stable, so registers that share an address keep the order they have in the map.
std::vector<const Register*> sorted_by_address(std::vector<const Register*> regs) {
    std::stable_sort(regs.begin(), regs.end(), [](const Register* a, const Register* b) { return a->address < b->address; });
    return regs;
}

// An Ascii register is judged by its length, where up to 2 counts as one word; the other types are
// judged by their word count.
bool one_word(const Register& r) {
    if (r.type.tag == ValueType::Ascii) return r.type.len <= 2;
    return r.type.word_count() == 1;
}

// The first holding register of `map` whose words include `address`, or null.
const Register* holding_covering(const mb_core::Map& map, std::uint32_t address) {
    // The end is exclusive and held in 32 bits: a two-word register at 10 covers 10 and 11 but not
    // 12, and a one-word register at 65535 ends at 65536 and still covers its address.
    for (const auto& r : map.registers)
        if (r.kind == RegisterKind::Holding && r.address <= address && address < std::uint32_t{r.address} + r.word_count()) return &r;
    return nullptr;
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes outside ASCII have where char is signed.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

}  // namespace

// Matches a register's first address only. An address inside a wider register gives null here,
// while holding_covering would find that register.
const Register* holding_at(const mb_core::Map& map, unsigned address) {
    for (const auto& r : map.registers)
        if (r.kind == RegisterKind::Holding && r.address == address) return &r;
    return nullptr;
}

std::string seed_text(const mb_engine::model::UnitModel& unit, const mb_core::Map& map, const Register& reg, std::size_t word) {
    // The index comes from pointer arithmetic, so `reg` must be an element of map.registers itself
    // and not a copy. Readings are looked up by the same index.
    const auto index = static_cast<std::size_t>(&reg - map.registers.data());
    // A register past the end of the readings, one not yet read, or a word beyond a short reading
    // falls through to "0".
    if (index < unit.readings.size() && unit.readings[index] && word < unit.readings[index]->words.size())
        return std::to_string(unit.readings[index]->words[word]);
    return "0";
}

void create_blocks(BlockWriteState& state, const mb_core::Map& map, const mb_engine::model::UnitModel& unit) {
    // Set before the group is looked up, so it records that seeding was tried, not that a block
    // exists.
    state.created = true;
    // The same write group the page offers the tab for: that of the first writable grouped register.
    const auto group = views::device::block::group_registers(map.registers);
    if (!group) return;
    WriteBlock block;
    block.clock = group->name == "clock";
    block.title = block.clock ? "Controller clock" : group->name;
    // One value per address from the group's first to the end of its last register: a 32- or
    // 64-bit register takes as many values as it has words, so the block covers the whole group.
    // An address between the group's registers keeps the word of the map's register there.
    block.start = group->members.front().get().address;
    // 32 bits let a group that reaches address 65535 end at 65536. The loop counter below has the
    // same width, since a 16-bit one would wrap to 0 before reaching that end.
    std::uint32_t end = block.start;
    // The largest end wins, whichever member it belongs to. A one-word register at 100 and a
    // two-word one at 101 give 101, then 103, so the block gets three values, for 100 to 102.
    for (const Register& r : group->members) end = std::max(end, std::uint32_t{r.address} + r.word_count());
    for (std::uint32_t address = block.start; address < end; ++address) {
        const Register* covering = holding_covering(map, address);
        // The last argument is the word's offset inside the covering register: address 102 in a
        // register that starts at 101 seeds from word 1.
        block.values.push_back(covering ? seed_text(unit, map, *covering, address - covering->address) : "0");
    }
    block.unit = unit.unit;
    state.blocks.push_back(std::move(block));
}

std::optional<WriteBlock> example_block(const mb_core::Map& map, const mb_engine::model::UnitModel& unit) {
    std::vector<const Register*> candidates;
    for (const auto& r : map.registers)
        if (r.kind == RegisterKind::Holding && r.writable && !r.group && one_word(r)) candidates.push_back(&r);
    // This return also guards the call to front() on the candidates below.
    if (candidates.empty()) return std::nullopt;
    candidates = sorted_by_address(std::move(candidates));
    std::vector<const Register*> chosen{candidates.front()};
    // Writing i + 2 < size avoids an unsigned underflow of size - 2 with fewer than three
    // candidates. With addresses 5, 9, 10 and 11, i = 0 fails because 9 is not 6, and i = 1 picks
    // 9, 10 and 11.
    for (std::size_t i = 0; i + 2 < candidates.size(); ++i) {
        if (candidates[i + 1]->address == candidates[i]->address + 1 && candidates[i + 2]->address == candidates[i]->address + 2) {
            chosen = {candidates[i], candidates[i + 1], candidates[i + 2]};
            break;
        }
    }
    const Register& first = *chosen.front();
    // Only the first word of the label, or of the name when the label is empty, goes into the
    // title: "Pump speed" with three registers gives "Pump (3 registers)". Text made only of white
    // space splits into nothing and is then used whole.
    const auto words = hvx_core::unicode::split_white_space(first.label.empty() ? first.name : first.label);
    const std::string word = words.empty() ? (first.label.empty() ? first.name : first.label) : std::string(words.front());
    WriteBlock block;
    block.title = fmt::format("{} ({} {})", word, chosen.size(), chosen.size() == 1 ? "register" : "registers");
    for (const Register* r : chosen) block.values.push_back(seed_text(unit, map, *r));
    block.start = first.address;
    block.example = true;
    // check_blocks fails an example block at unit 0 even where broadcasts are allowed, so it
    // passes only once another unit is set.
    block.unit = 0;
    return block;
}

void fill_clock(WriteBlock& block, const mb_core::Map& map, const std::tm& local) {
    for (std::size_t i = 0; i < block.values.size(); ++i) {
        // holding_at matches first addresses only, so the later words of a wide register usually
        // find null and keep their text. The clamp keeps the lookup within the 16-bit address
        // range.
        const Register* r = holding_at(map, std::min<unsigned>(65535, unsigned{block.start} + static_cast<unsigned>(i)));
        if (!r || r->name.size() < 3) continue;
        const std::string name = lower(r->name);
        std::optional<int> value;
        // Names are compared by their ending, in lower case, so a prefix does not matter. tm_mon
        // counts from 0 and tm_year from 1900: a tm_year of 105 gives 2005, then 5, written
        // without a leading zero.
        if (name.ends_with("day")) value = local.tm_mday;
        else if (name.ends_with("month")) value = local.tm_mon + 1;
        else if (name.ends_with("year")) value = (local.tm_year + 1900) % 100;
        else if (name.ends_with("hour")) value = local.tm_hour;
        else if (name.ends_with("minute") || name.ends_with("min")) value = local.tm_min;
        else if (name.ends_with("second") || name.ends_with("sec")) value = local.tm_sec;
        if (!value) continue;
        const std::string text = std::to_string(*value);
        if (block.values[i] != text) block.values[i] = text;
    }
}

std::vector<BlockCheck> check_blocks(const std::vector<WriteBlock>& blocks, const mb_core::Map& map, bool allow_broadcast) {
    std::vector<mb_core::write::BlockInput> inputs;
    std::vector<bool> parsed;
    for (const auto& b : blocks) {
        // A block that does not parse still goes to the planner, with an empty word list, so that
        // plans[k] keeps belonging to blocks[k].
        auto words = parse_words(b.values);
        parsed.push_back(words.has_value());
        inputs.push_back({b.start, words ? std::move(*words) : std::vector<std::uint16_t>{}, b.unit});
    }
    const auto plans = mb_core::write::plan_writes(inputs, map.registers, allow_broadcast);
    const std::string broadcast_text = "unit {} is broadcast: every device on the bus would take this write, and none replies";
    std::vector<BlockCheck> out;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const auto& b = blocks[k];
        BlockCheck check;
        check.unit_text = fmt::format("unit {} in 1\u2013247", b.unit);
        check.range_text = fmt::format("{} values (1\u2013123)", b.values.size());
        check.values_text = parsed[k] ? "every register writable and in range" : "a value is not a number (0\u201365535, or -32768\u2013-1)";
        // Starting as failed when the text did not parse keeps a planner issue from replacing the
        // "not a number" message below.
        check.values_ok = parsed[k];
        // The example block never broadcasts, even where the connection allows it: only a unit
        // typed on purpose may be 0.
        if (b.example && b.unit == 0) {
            check.unit_text = fmt::format(fmt::runtime(broadcast_text), b.unit);
            check.unit_ok = false;
        }
        for (const auto& issue : plans[k].issues) {
            // The kind number picks the row: 0 and 1 go to the unit, 2 and 3 to the range, 4 and
            // up to the values. The ok flags let only the first issue of a row set its text.
            const std::size_t kind = issue.kind();
            if (kind == 0 && check.unit_ok) {
                check.unit_text = fmt::format(fmt::runtime(broadcast_text), b.unit);
                check.unit_ok = false;
            } else if (kind == 1 && check.unit_ok) {
                check.unit_text = issue.fmt();
                check.unit_ok = false;
            } else if ((kind == 2 || kind == 3) && parsed[k] && check.range_ok) {
                check.range_text = issue.fmt();
                check.range_ok = false;
            } else if (kind >= 4 && check.values_ok) {
                check.values_text = issue.fmt();
                check.values_ok = false;
            }
        }
        out.push_back(std::move(check));
    }
    return out;
}

bool all_pass(const std::vector<BlockCheck>& checks) {
    // all_of is true for an empty list, so the first test is what keeps a state without blocks
    // from passing.
    return !checks.empty() && std::all_of(checks.begin(), checks.end(), [](const BlockCheck& c) { return c.ok(); });
}

std::string expected_confirmation(const BlockWriteState& state, const mb_core::Map& map) {
    if (state.blocks.empty()) return {};
    if (state.blocks.front().clock) return "clock";
    const auto group = views::device::block::group_registers(map.registers);
    // Without a write group the word is the first block's whole title, including the count in
    // brackets.
    std::string word = group ? group->name : state.blocks.front().title;
    // A map may name its group "" or " ": a live plant still asks for a word to be typed.
    if (word.find_first_not_of(' ') == std::string::npos) word = "write";
    return word;
}

std::optional<std::vector<mb_engine::engine::WriteBlock>> engine_blocks(const std::vector<WriteBlock>& blocks) {
    std::vector<mb_engine::engine::WriteBlock> out;
    for (const auto& b : blocks) {
        auto words = parse_words(b.values);
        // One bad text gives up the whole set, so a send never carries just some of the blocks.
        if (!words) return std::nullopt;
        // The unit comes first here but last in the planner's BlockInput above. Order is kept, so
        // positions match those in the state.
        out.push_back({b.unit, b.start, std::move(*words)});
    }
    return out;
}

BlockOutcome block_outcome(const std::deque<mb_engine::model::WriteEntry>& log, std::uint64_t request_id, std::size_t block) {
    using mb_engine::model::WriteResult;
    BlockOutcome out;
    // Searching from the newest entry makes the latest one win when several share the request id
    // and block. With no entry yet, the result is the same as for a pending one.
    const auto it = std::find_if(log.rbegin(), log.rend(), [&](const auto& e) { return e.request_id == request_id && e.block == block; });
    if (it == log.rend() || std::holds_alternative<WriteResult::Pending>(it->result.value)) return out;
    out.pending = false;
    if (const auto* e = std::get_if<WriteResult::Error>(&it->result.value)) {
        out.text = e->text;
        // The short code is the first run of digits in the error text: "exception 02 at 40" gives
        // "02". Text without digits keeps the default dash.
        const auto digit = std::find_if(e->text.begin(), e->text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
        if (digit != e->text.end()) out.code = std::string(digit, std::find_if(digit, e->text.end(), [](char ch) { return ch < '0' || ch > '9'; }));
        return out;
    }
    std::uint32_t us = 0;
    if (const auto* w = std::get_if<WriteResult::Written>(&it->result.value)) us = w->latency_us;
    if (const auto* r = std::get_if<WriteResult::ReadBack>(&it->result.value)) us = r->latency_us;
    out.success = true;
    // Rounds up to whole milliseconds, so 1 us shows as 1 ms and 1001 us as 2 ms. The 64-bit sum
    // cannot wrap when 999 is added.
    out.text = fmt::format("{} ms", (std::uint64_t{us} + 999) / 1000);
    return out;
}

void apply_block_actions(BlockWriteState& state, const BlockActions& actions, const mb_core::Map& map,
                         const mb_engine::model::UnitModel& unit, bool may_send, const std::string& connection,
                         std::vector<mb_engine::engine::Command>& commands, std::uint64_t& write_seq) {
    if (actions.toggle_time) state.use_computer_time = !state.use_computer_time;
    if (actions.add_example && !state.example_added) {
        if (auto block = example_block(map, unit)) {
            state.blocks.push_back(std::move(*block));
            state.example_added = true;
        }
    }
    if (actions.remove_example && state.example_added) {
        // The first block stays: it has no Remove of its own.
        if (state.blocks.size() > 1) state.blocks.resize(1);
        state.example_added = false;
        // Dropping the id stops the page from showing outcomes of a request that was made with the
        // old set of blocks.
        state.pending.reset();
    }
    // Sending comes last, so a block added or removed by the same set of actions is already
    // reflected in what goes out.
    if (actions.send && may_send) {
        auto blocks = engine_blocks(state.blocks);
        if (!blocks) return;
        // Drawn only after the values have parsed, so a refused send uses up no id. The counter
        // holds the last id used: from 0, the first request is 1.
        const std::uint64_t id = ++write_seq;
        commands.push_back(mb_engine::engine::Command{mb_engine::engine::Command::BlockWrite{id, connection, std::move(*blocks)}});
        state.pending = id;
    }
}

}  // namespace mb_ui::writes
