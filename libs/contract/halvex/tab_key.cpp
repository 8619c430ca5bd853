#include <halvex/tab_key.hpp>

#include <functional>
#include <utility>
#include <string_view>

namespace halvex {

TabKey TabKey::make(std::string kind) {
    TabKey key;
    key.kind = std::move(kind);
    return key;
}

TabKey TabKey::with_target(std::string kind, std::string target) {
    TabKey key;
    key.kind = std::move(kind);
    key.target = std::move(target);
    return key;
}

bool TabKey::matches(const TabKey* open, const TabKey& key) { return open != nullptr && *open == key; }

}  // namespace halvex

namespace {

void mix(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

void mix_text(std::size_t& seed, const std::optional<std::string>& text) {
    // An absent text and an empty one are different keys, so presence is hashed too.
    mix(seed, text.has_value());
    if (text) mix(seed, std::hash<std::string_view>{}(*text));
}

}  // namespace

std::size_t std::hash<halvex::TabKey>::operator()(const halvex::TabKey& key) const noexcept {
    std::size_t seed = std::hash<std::string_view>{}(key.kind);
    mix_text(seed, key.target);
    mix_text(seed, key.item);
    mix(seed, key.protocol ? 0x100u + std::to_underlying(*key.protocol) : 0u);
    return seed;
}
