#include <mqtt_ui/topics/text_edit.hpp>

#include <algorithm>
#include <cstring>

namespace mqtt_ui::topics {
namespace {

// Compared a block at a time with memcmp, which reads memory as fast as it comes: a keystroke in
// ten megabytes costs a millisecond or two, not a byte-by-byte walk.
constexpr std::size_t block = 4096;

std::size_t common_prefix(const char* a, const char* b, std::size_t most) {
    std::size_t n = 0;
    while (n + block <= most && std::memcmp(a + n, b + n, block) == 0) n += block;
    while (n < most && a[n] == b[n]) ++n;
    return n;
}

std::size_t common_suffix(const char* a_end, const char* b_end, std::size_t most) {
    std::size_t n = 0;
    while (n + block <= most && std::memcmp(a_end - n - block, b_end - n - block, block) == 0) n += block;
    while (n < most && a_end[-1 - std::ptrdiff_t(n)] == b_end[-1 - std::ptrdiff_t(n)]) ++n;
    return n;
}

}  // namespace

TextEdit edit_between(std::string_view before, std::string_view after) {
    const std::size_t shorter = std::min(before.size(), after.size());
    const std::size_t start = common_prefix(before.data(), after.data(), shorter);
    // The shared end is looked for only after the shared start, so that the two never overlap.
    const std::size_t end = common_suffix(before.data() + before.size(), after.data() + after.size(), shorter - start);
    return {start, before.size() - start - end, after.size() - start - end};
}

}  // namespace mqtt_ui::topics
