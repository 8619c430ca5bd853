#include <opc_engine/engine/debug_tree.hpp>

#include <opc_core/codec/text/number.hpp>

#include <hvx_core/debug_quoted.hpp>


namespace opc_engine::engine::debug {
namespace {

std::string with_fraction(std::string digits) {
    if (digits.find_first_of(".eEna") == std::string::npos) digits += ".0";  // not for 1e15, NaN, Infinity
    return digits;
}

void indent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth) * 4, ' '); }

void print_to(std::string& out, const Node& node, bool pretty, int depth);

// The elements between `open` and `close`: "a, b" on one line, or one per line with a comma each.
template <class Each>
void print_items(std::string& out, std::size_t count, const char* open, const char* close, bool pretty, int depth,
                 Each each) {
    out += open;
    for (std::size_t i = 0; i < count; ++i) {
        if (pretty) {
            out += '\n';
            indent(out, depth + 1);
        } else if (i > 0) {
            out += ", ";
        }
        each(i);
        if (pretty) out += ',';
    }
    if (pretty && count > 0) {
        out += '\n';
        indent(out, depth);
    }
    out += close;
}

void print_to(std::string& out, const Node& node, bool pretty, int depth) {
    switch (node.kind) {
        case Node::Kind::Leaf: out += node.text; return;
        case Node::Kind::Record:
            out += node.text;
            if (node.fields.empty()) return;
            print_items(out, node.fields.size(), pretty ? " {" : " { ", pretty ? "}" : " }", pretty, depth,
                        [&](std::size_t i) {
                            out += node.fields[i].name;
                            out += ": ";
                            print_to(out, node.fields[i].node, pretty, depth + 1);
                        });
            return;
        case Node::Kind::Wrapper:
            out += node.text;
            [[fallthrough]];
        case Node::Kind::Tuple:
            print_items(out, node.items.size(), "(", ")", pretty, depth,
                        [&](std::size_t i) { print_to(out, node.items[i], pretty, depth + 1); });
            return;
        case Node::Kind::List:
            print_items(out, node.items.size(), "[", "]", pretty, depth,
                        [&](std::size_t i) { print_to(out, node.items[i], pretty, depth + 1); });
            return;
    }
}

}  // namespace

std::string quoted(std::string_view text) { return hvx_core::debug_quoted(text); }

std::string float_text(double value) { return with_fraction(opc_core::codec::text::format_double(value)); }
std::string float_text(float value) { return with_fraction(opc_core::codec::text::format_float(value)); }

std::string print(const Node& node, bool pretty) {
    std::string out;
    print_to(out, node, pretty, 0);
    return out;
}

}  // namespace opc_engine::engine::debug
