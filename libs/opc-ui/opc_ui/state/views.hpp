// The name of one page of the OPC UA side: which kind of page it is and the connection,
// subscription, node, file or folder it shows. A key owns its texts; two keys are equal only when
// they are of the same kind and every part is equal (texts byte for byte, never normalised: two
// spellings of one NodeId are two pages).
//
// The open pages of the OPC UA side, one per OPC UA tab of the shell, and the page shown. Every
// action that opens a page (explorer, menus, dialogs, palette, watch lists) goes through
// `open_view`, which also notes the key twice: once for the shell, which must open or focus the
// tab, and once for the frame's view-list upkeep, which must list a page opened this frame before
// the shell reports its tab.
//
// The list of open OPC UA pages follows the shell's tabs, once per frame before anything reads it:
// the tabs the shell asked about during the previous frame, in its order, then the pages opened
// since (their tabs may not exist yet), then the page of the active tab. A page whose tab was closed
// is gone in the next frame unless it was opened again in between.
#pragma once

#include <opc_engine/ids.hpp>

#include <halvex/tab_key.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace opc_ui::state {

struct ViewKey {
    // The monitored items of one subscription of a connection.
    struct Items {
        std::string connection;
        opc_engine::SubId subscription;
        friend bool operator==(const Items&, const Items&) = default;
    };
    // One node of a connection's address space, by its NodeId text as it was written.
    struct Node {
        std::string connection;
        std::string node;
        friend bool operator==(const Node&, const Node&) = default;
    };
    struct Trace {
        std::string connection;
        friend bool operator==(const Trace&, const Trace&) = default;
    };
    struct Server {
        std::string connection;
        friend bool operator==(const Server&, const Server&) = default;
    };
    struct Alarms {
        std::string connection;
        friend bool operator==(const Alarms&, const Alarms&) = default;
    };
    struct History {
        std::string connection;
        friend bool operator==(const History&, const History&) = default;
    };
    // The bench simulator's panel of a connection.
    struct Simulator {
        std::string connection;
        friend bool operator==(const Simulator&, const Simulator&) = default;
    };
    // The application's own decoder page.
    struct Decoder {
        friend bool operator==(const Decoder&, const Decoder&) = default;
    };
    struct Certificates {
        friend bool operator==(const Certificates&, const Certificates&) = default;
    };
    // A watch-list file, by its path.
    struct Watch {
        std::string path;
        friend bool operator==(const Watch&, const Watch&) = default;
    };
    // A recording, by its folder name inside the recordings folder.
    struct Recording {
        std::string name;
        friend bool operator==(const Recording&, const Recording&) = default;
    };

    // In this order: the index is the kind's number.
    using Kind = std::variant<Items, Node, Trace, Server, Alarms, History, Simulator, Decoder, Certificates, Watch,
                              Recording>;

    Kind kind;

    template <class T>
        requires std::is_constructible_v<Kind, T&&> && (!std::is_same_v<std::remove_cvref_t<T>, ViewKey>)
    ViewKey(T&& key) : kind(std::forward<T>(key)) {}

    template <class T>
    const T* as() const {
        return std::get_if<T>(&kind);
    }

    // The connection of a page that belongs to one (Items to Simulator); null for the others.
    const std::string* connection() const;

    friend bool operator==(const ViewKey&, const ViewKey&) = default;
};

}  // namespace opc_ui::state

template <>
struct std::hash<opc_ui::state::ViewKey> {
    std::size_t operator()(const opc_ui::state::ViewKey& key) const noexcept;
};
template <>
struct std::hash<opc_ui::state::ViewKey::Items> {
    std::size_t operator()(const opc_ui::state::ViewKey::Items& key) const noexcept;
};

namespace opc_ui::state {

struct ViewsState {
    // No two equal keys. Rebuilt every frame from the shell's tabs (update_view_list).
    std::vector<ViewKey> views;
    // The page shown; equal to views.size() when the active tab is not an OPC UA page.
    std::size_t active_view = 0;
    // Opened since the requests were last handed to the shell; the taker empties it.
    std::vector<ViewKey> tab_requests;
    // Opened since the last view-list upkeep; the upkeep empties it.
    std::vector<ViewKey> opened_views;
    // The OPC UA tabs the shell asked about since the last upkeep, in the shell's order.
    std::vector<ViewKey> tab_views;
};

// Asks for the page's tab and selects the page: an equal open key is selected where it stands (the
// list keeps its order), any other is appended and selected. Asking again for an open page still
// asks the shell to focus its tab.
void open_view(ViewsState& state, ViewKey key);

// The page shown, or null when the active tab is not an OPC UA page.
const ViewKey* active_key(const ViewsState& state);

// The per-tab hook: remembers the tab's page when the key names one of ours (parsed by the caller
// with proto::parse_own_tab_key).
void note_tab_view(ViewsState& state, ViewKey key);

// Rebuilds `views` from the noted tabs (equal neighbours kept once) and the opened pages, and
// selects `active`, the page of the active tab (none: the active tab is not an OPC UA page, and
// `active_view` becomes the number of pages). Empties `tab_views` and `opened_views`.
void update_view_list(ViewsState& state, const std::optional<ViewKey>& active);

}  // namespace opc_ui::state
