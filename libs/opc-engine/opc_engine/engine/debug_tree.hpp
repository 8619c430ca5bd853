// The shape a debug text is printed from: leaves, records, wrappers, lists and tuples. Building
// the shape first keeps the compact and the pretty layout in one printer.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace opc_engine::engine::debug {

// A record's field. Named here rather than a std::pair, which needs Node complete where Node holds it
// (clang with libstdc++ says so); a vector of a type declared but not yet defined is fine.
struct Field;

struct Node {
    enum class Kind { Leaf, Record, Wrapper, List, Tuple };
    Kind kind = Kind::Leaf;
    std::string text;           // a leaf's text, or the name of a record or wrapper
    std::vector<Field> fields;  // a record's
    std::vector<Node> items;    // a wrapper's payloads, a list's or tuple's elements
};

struct Field {
    std::string name;
    Node node;
};

inline Node leaf(std::string text) { return Node{Node::Kind::Leaf, std::move(text), {}, {}}; }
inline Node record(std::string name, std::vector<Field> fields = {}) {
    return Node{Node::Kind::Record, std::move(name), std::move(fields), {}};
}
inline Node wrapper(std::string name, Node payload) {
    Node n{Node::Kind::Wrapper, std::move(name), {}, {}};
    n.items.push_back(std::move(payload));
    return n;
}
inline Node list(std::vector<Node> items) { return Node{Node::Kind::List, {}, {}, std::move(items)}; }
inline Node tuple(std::vector<Node> items) { return Node{Node::Kind::Tuple, {}, {}, std::move(items)}; }

// "text" in the quoted debug form of every debug text (hvx_core::debug_quoted).
std::string quoted(std::string_view text);
// The shortest decimal that reads back, with at least one fractional digit (500.0).
std::string float_text(double value);
std::string float_text(float value);

std::string print(const Node& node, bool pretty);

}  // namespace opc_engine::engine::debug
