// The name of one page of the OPC UA side: which kind of page it is and the connection,
// subscription, node, file or folder it shows. A key owns its texts; two keys are equal only when
// they are of the same kind and every part is equal (texts byte for byte, never normalised: two
// spellings of one NodeId are two pages).
#pragma once

#include <opc_engine/ids.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <variant>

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
