// The relocation tables of the program and of the libraries loaded with it: read by the dynamic
// loader once, before main, and never again; their pages are given back to the system instead of
// staying resident while the window runs.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace halvex {

// The program's own relocation table (DT_RELA) as it is mapped; empty when there is none or it
// does not lie in a read-only segment of the program's file.
std::span<const std::uint8_t> relocation_table();

// The tables the loader has applied in full in every object loaded so far, the program first: each
// object's DT_RELA, and its PLT relocations (DT_JMPREL) where it was bound as it loaded (linked
// with -z now). The PLT relocations of an object bound lazily are read again at each first call of
// a function, so they are left out. Only tables that lie in a read-only segment of their file.
std::vector<std::span<const std::uint8_t>> applied_relocation_tables();

// Drops the pages wholly inside the applied relocation tables from resident memory. Nothing reads
// a table once the loader applied it (a library loaded later has tables of its own); a read would
// fetch it again from the file.
void give_back_relocation_pages();

}  // namespace halvex
