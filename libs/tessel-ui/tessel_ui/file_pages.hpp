// Giving the memory pages of bytes mapped from the program's file or a library's (the embedded
// fonts, relocation tables) back to the system once they are no longer read, so that they stop
// counting as the program's resident memory.
#pragma once

#include <cstdint>
#include <span>

namespace tessel_ui {

// Drops the whole pages inside `file_bytes` from the program's resident memory. `file_bytes` must
// be read-only data mapped from the program's file or a library's, never written: the system then
// reads the pages again from that file when they are next touched, so a later read sees the same
// bytes, only slower. Heap or written memory must never be passed: its pages would read back as zeros.
void give_back_file_pages(std::span<const std::uint8_t> file_bytes);

}  // namespace tessel_ui
