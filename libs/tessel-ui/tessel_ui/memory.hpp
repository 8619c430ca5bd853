// Widget memory of one toolkit context: small values kept between frames under fixed ids (drag
// records, remembered flags, the mark's texture). ImGui's ImGuiStorage is per window and holds only
// scalars; this store is global to the context and typed. Nothing in it is ever written to disk.
#pragma once

#include <any>
#include <cstdint>
#include <string_view>
#include <typeinfo>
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

// Values are typed: reading, claiming or storing an id as another type than the one it holds panics, since
// two widgets sharing one id with different types is a fault of the code, not of the user.
class Memory {
public:
    // The value under `id`; null when there is none.
    template <class T>
    T* get(Id id) {
        auto it = values_.find(id.value());
        return it == values_.end() ? nullptr : &held<T>(id, it->second);
    }
    template <class T>
    const T* get(Id id) const {
        auto it = values_.find(id.value());
        return it == values_.end() ? nullptr : &held<T>(id, it->second);
    }
    // The stored value, after storing `initial` when there was none.
    template <class T>
    T& get_or_insert(Id id, T initial) {
        std::any& slot = values_[id.value()];
        if (!slot.has_value()) slot = std::move(initial);
        return held<T>(id, slot);
    }
    // Stores `value` under `id`, replacing a value of the same type; an id holding another type
    // panics here as it does on reading.
    template <class T>
    void put(Id id, T value) {
        std::any& slot = values_[id.value()];
        if (slot.has_value()) held<T>(id, slot) = std::move(value);
        else slot = std::move(value);
    }
    bool contains(Id id) const { return values_.contains(id.value()); }
    void remove(Id id) { values_.erase(id.value()); }
    void clear() { values_.clear(); }

private:
    template <class T>
    static T& held(Id id, std::any& slot) {
        if (T* value = std::any_cast<T>(&slot)) return *value;
        type_clash(id, slot.type(), typeid(T));
    }
    template <class T>
    static const T& held(Id id, const std::any& slot) {
        if (const T* value = std::any_cast<T>(&slot)) return *value;
        type_clash(id, slot.type(), typeid(T));
    }
    [[noreturn]] static void type_clash(Id id, const std::type_info& held, const std::type_info& wanted);

    std::unordered_map<std::uint32_t, std::any> values_;
};

}  // namespace tessel_ui
