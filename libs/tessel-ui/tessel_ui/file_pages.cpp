#include <tessel_ui/file_pages.hpp>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>

namespace tessel_ui {

void give_back_file_pages(std::span<const std::uint8_t> file_bytes) {
    static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(file_bytes.data());
    const std::uintptr_t end = begin + file_bytes.size();
    // Only the pages wholly inside the bytes: the partial pages at either end hold other data.
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = end / page * page;
    if (last <= first) return;
    // The pages belong to a private mapping of a file that nothing writes, so dropping
    // them loses nothing; the advice failing only leaves them resident.
    madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

}  // namespace tessel_ui
