// The common ground of the strict record readers (saved connections, register maps): a reader keeps
// the first refusal as a sentence ending in the value's line and column, and reads records whose
// known keys may come in any order, each at most once, with unknown keys skipped. The texts of the
// values themselves ("a string", "true or false") stay with each reader, as each file's users know them.
#pragma once

#include <hvx_core/json_tree.hpp>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace hvx_core::json {

using Keys = std::initializer_list<std::string_view>;

bool contains(Keys keys, std::string_view key);

// "`a`, `b`, `c`": the names a refusal offers.
std::string listed(Keys names);

class RecordReader {
public:
    std::string error;  // the first refusal, with its position

protected:
    bool refuse(std::string text, const Position& where);
    bool invalid_type(const Node& n, std::string_view expected);
    bool invalid_value(const Node& n, std::string_view expected);

    // Reads the known keys of an object through `field`, each at most once, then checks `required`.
    template <class Field>
    bool object(const Node& n, std::string_view what, Keys keys, Keys required, Field field) {
        if (n.kind != Node::Kind::Object) return invalid_type(n, what);
        std::vector<std::string_view> seen;
        for (const Member& m : n.members) {
            if (!contains(keys, m.key)) continue;
            if (std::find(seen.begin(), seen.end(), m.key) != seen.end()) return duplicate(m);
            seen.push_back(m.key);
            if (!field(m.key, m.value)) return false;
        }
        for (auto key : required)
            if (std::find(seen.begin(), seen.end(), key) == seen.end()) return missing(n, key);
        return true;
    }

    // The selector of a tagged object, wherever it stands in it: present once, a string, one of `names`.
    // Null when refused.
    const Member* tag(const Node& n, std::string_view what, std::string_view key, Keys names);

    // A string naming one of `names`.
    bool variant_name(const Node& v, Keys names);

    bool string(const Node& n, std::string& out);

    // An integer 0..=max: refused as "an integer 0..={max}" unless the file's users know the
    // values by another name (`expected`).
    template <class T>
    bool unsigned_int(const Node& n, std::uint64_t max, T& out) {
        return unsigned_int(n, max, integer_range(max), out);
    }
    template <class T>
    bool unsigned_int(const Node& n, std::uint64_t max, std::string_view expected, T& out) {
        std::uint64_t v = 0;
        if (!unsigned_value(n, max, expected, v)) return false;
        out = static_cast<T>(v);
        return true;
    }

    template <class T, class Item>
    bool list(const Node& n, std::string_view what, std::vector<T>& out, Item item) {
        if (n.kind != Node::Kind::Array) return invalid_type(n, what);
        out.clear();
        out.reserve(n.items.size());
        for (const Node& i : n.items)
            if (!item(i, out.emplace_back())) return false;
        return true;
    }

    bool duplicate(const Member& m);
    bool missing(const Node& n, std::string_view key);

private:
    static std::string integer_range(std::uint64_t max);
    bool unsigned_value(const Node& n, std::uint64_t max, std::string_view expected, std::uint64_t& out);
};

}  // namespace hvx_core::json
