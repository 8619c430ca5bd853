// Widget memory of one toolkit context: small values kept between frames under fixed ids (drag
// records, remembered flags, the mark's texture). ImGui's ImGuiStorage is per window and holds only
// scalars; this store is global to the context and typed. Nothing in it is ever written to disk.
#pragma once

#include <any>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace tessel_ui {

// A widget or memory id. Global ids hash a fixed text ("tessel-ui-inspector-width"); derived ids
// hash a salt or an index with their parent, as ImGui's id stack does.
class Id {
public:
    constexpr Id() = default;
    constexpr explicit Id(std::uint32_t value) : value_(value) {}

    static Id global(std::string_view text);
    Id with(std::string_view salt) const;
    Id with(std::uint64_t index) const;

    constexpr std::uint32_t value() const { return value_; }
    friend constexpr bool operator==(Id, Id) = default;

private:
    std::uint32_t value_ = 0;
};

class Memory {
public:
    template <class T>
    T* get(Id id) {
        auto it = values_.find(id.value());
        return it == values_.end() ? nullptr : std::any_cast<T>(&it->second);
    }
    template <class T>
    const T* get(Id id) const {
        auto it = values_.find(id.value());
        return it == values_.end() ? nullptr : std::any_cast<T>(&it->second);
    }
    // The stored value, after storing `initial` when there was none (or one of another type).
    template <class T>
    T& get_or_insert(Id id, T initial) {
        std::any& slot = values_[id.value()];
        if (!std::any_cast<T>(&slot)) slot = std::move(initial);
        return *std::any_cast<T>(&slot);
    }
    template <class T>
    void put(Id id, T value) {
        values_[id.value()] = std::move(value);
    }
    bool contains(Id id) const { return values_.contains(id.value()); }
    void remove(Id id) { values_.erase(id.value()); }
    void clear() { values_.clear(); }

private:
    std::unordered_map<std::uint32_t, std::any> values_;
};

}  // namespace tessel_ui
