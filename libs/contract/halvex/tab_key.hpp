// The identity of an open view of the workbench, and the request that asks the shell to open one.
#pragma once

#include <halvex/protocol_kind.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace halvex {

// One view of the workbench. Two keys name the same tab when `matches` says so: `hint` travels with
// the key (an open tab takes the hint of a newer key) but is not part of its identity.
struct TabKey {
    std::string kind;                      // the kind of view, chosen by the plug-in ("device", "topics", ...)
    std::optional<std::string> target;     // the connection the view belongs to
    std::optional<std::string> item;       // the object inside that view (a unit number, a node, a list's name)
    std::optional<std::string> hint;       // never compared
    std::optional<ProtocolKind> protocol;  // the owning plug-in's kind, for a view without a target

    // A key with only `kind` set.
    static TabKey make(std::string kind);
    // A key with `kind` and `target` set; an empty target text gives a present, empty target.
    static TabKey with_target(std::string kind, std::string target);

    // False when there is no open key; otherwise true exactly when kind, target, item and protocol are
    // equal (an empty option equals only an empty option; texts compare byte for byte).
    static bool matches(const TabKey* open, const TabKey& key);
    static bool matches(const std::optional<TabKey>& open, const TabKey& key) {
        return matches(open ? &*open : nullptr, key);
    }

    // The identity comparison of `matches`, so that keys can index maps of per-tab state.
    friend bool operator==(const TabKey& a, const TabKey& b) {
        return a.kind == b.kind && a.target == b.target && a.item == b.item && a.protocol == b.protocol;
    }
};

// The request a plug-in queues to have a view shown, reusing an open tab whose key matches.
struct OpenTab {
    TabKey key;
};

// Appends an OpenTab request for `key` to the end of the application's request queue (any container
// with push_back whose element type can be made from an OpenTab).
template <class Queue>
void open_tab(Queue& requests, TabKey key) {
    requests.push_back(OpenTab{std::move(key)});
}

}  // namespace halvex

template <>
struct std::hash<halvex::TabKey> {
    std::size_t operator()(const halvex::TabKey& key) const noexcept;
};
