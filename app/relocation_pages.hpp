// The program's own relocation table: read by the dynamic loader once, before main, and never
// again; its pages are given back to the system instead of staying resident while the window runs.
#pragma once

#include <cstdint>
#include <span>

namespace halvex {

// The relocation table (DT_RELA) as the program has it mapped; empty when there is none or it
// does not lie in a read-only segment of the program's file.
std::span<const std::uint8_t> relocation_table();

// Drops the pages wholly inside the program's relocation table (DT_RELA) from resident memory.
// Nothing reads the table after the loader applied it; a read would fetch it again from the file.
void give_back_relocation_pages();

}  // namespace halvex
