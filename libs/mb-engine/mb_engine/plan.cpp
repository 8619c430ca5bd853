// A device's read plan: the map's blocks per table under the connection's cap, and for every
// register the block where its last word arrives, so that a register spread over two blocks is
// decoded once both have answered.
#include <mb_engine/conn.hpp>

namespace mb_engine::conn {

// Holding leaves the switch for the last return, so a kind outside the four cases would also be
// read as holding registers.
mb_core::pdu::Request read_request(const mb_core::ReadBlock& b) {
    using mb_core::pdu::Request;
    switch (b.kind) {
        case mb_core::RegisterKind::Coil: return Request{Request::ReadCoils{b.start, b.count}};
        case mb_core::RegisterKind::Discrete: return Request{Request::ReadDiscreteInputs{b.start, b.count}};
        case mb_core::RegisterKind::Input: return Request{Request::ReadInputRegisters{b.start, b.count}};
        case mb_core::RegisterKind::Holding: break;
    }
    return Request{Request::ReadHoldingRegisters{b.start, b.count}};
}

std::vector<mb_core::ReadBlock> polled_blocks(const mb_core::Map& map, mb_core::RegisterKind kind, std::uint16_t connection_max) {
    return mb_core::plan_read_blocks(map.registers, kind, block_cap(connection_max, map.max_per_read));
}

// Blocks of one kind stay together, in the order map_kinds gives. A block's position in this list
// is the index that placements, block_words and block_charts use.
std::vector<mb_core::ReadBlock> polled_blocks(const mb_core::Map& map, std::uint16_t connection_max) {
    std::vector<mb_core::ReadBlock> plan;
    for (mb_core::RegisterKind kind : mb_core::map_kinds(map.registers)) {
        const auto blocks = polled_blocks(map, kind, connection_max);
        plan.insert(plan.end(), blocks.begin(), blocks.end());
    }
    return plan;
}

// The old plan is dropped before the null check, so a device without a map ends with no blocks and
// its cycle sends nothing.
void DevicePoll::plan(DevicePoll& device, model::MapPtr map, std::uint16_t connection_max_per_read) {
    device.blocks.clear();
    device.block_words.clear();
    device.block_charts.clear();
    device.map = map;
    if (!map) return;

    for (const mb_core::ReadBlock& b : polled_blocks(*map, connection_max_per_read))
        device.blocks.push_back(PollBlock{b, read_request(b), {}, {}, false});

    for (std::size_t r = 0; r < map->registers.size(); ++r) {
        const auto& reg = map->registers[r];
        // Held in 32 bits because the end can pass the 16-bit range: two words at 65534 end at
        // 65536, which would wrap to 0.
        const std::uint32_t address = reg.address;
        const std::uint32_t end = address + reg.word_count();  // one past the last word
        std::optional<std::size_t> first, last;
        // With blocks 0..9 and 10..19, a two-word register at 9 has end 11: block 0 holds its
        // first word, block 1 its last, and the offset is 9 in block 0.
        for (std::size_t b = 0; b < device.blocks.size() && !(first && last); ++b) {
            const auto& block = device.blocks[b].block;
            if (block.kind != reg.kind) continue;
            const std::uint32_t start = block.start, stop = start + block.count;
            if (!first && start <= address && address < stop) first = b;
            if (!last && start < end && end <= stop) last = b;
        }
        if (!first || !last) continue;  // never read
        PollBlock& block = device.blocks[*last];
        // Filed under the last block, since poll_cycle reads blocks in index order and gather
        // walks on from the first one.
        block.placements.push_back(Placement{static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(*first),
                                             static_cast<std::uint16_t>(address - device.blocks[*first].block.start),
                                             static_cast<std::uint16_t>(reg.word_count())});
        block.registers.push_back(static_cast<std::uint32_t>(r));
        // One such register is enough to make whole_reply false for the block.
        block.spread = block.spread || *first != *last;
    }
    // Empty word lists make gather refuse a register until each block it spans has answered under
    // this plan.
    device.block_words.assign(device.blocks.size(), {});
    device.block_charts.assign(device.blocks.size(), {});
}

}  // namespace mb_engine::conn
