// Keeping a copy of a list in step with the list: only the items that differ are written again,
// and the caller learns which, so that what it built from the copy can be mended item by item
// instead of built again whole.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace halvex::fusion {

// What following a list changed in its copy: the positions written again when the list kept its
// length, in order, with the items that were there; `resized` when it did not (the copy was then
// replaced whole, only added to when the list grew at its end, or only taken from when items left
// it, the others keeping their order).
template <class T>
struct ListChange {
    bool resized = false;
    std::optional<std::size_t> appended_at;  // resized by items added at the end alone: where they begin
    // Resized by items taken out alone: where each was in the copy before, in order.
    std::vector<std::size_t> removed;
    std::vector<std::size_t> rewritten;
    std::vector<T> replaced;  // the item that was at each of `rewritten`, or of `removed`
    bool any() const { return resized || !rewritten.empty(); }
};

namespace detail {

// Where the items of `copy` are that `list` lacks, when `list` is `copy` with them taken out; none
// when it is not. One comparison of the two lists at most.
template <class T>
std::optional<std::vector<std::size_t>> removed_from(const std::vector<T>& copy, std::span<const T> list) {
    std::vector<std::size_t> removed;
    const std::size_t gone = copy.size() - list.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < copy.size(); ++i) {
        if (kept < list.size() && copy[i] == list[kept]) {
            ++kept;
            continue;
        }
        if (removed.size() == gone) return std::nullopt;
        removed.push_back(i);
    }
    return removed;
}

}  // namespace detail

// Makes `copy` equal `list`. Comparing item by item costs what one comparison of the two lists
// does, and writing only the items that differ keeps the rest where they are.
template <class T>
ListChange<T> follow_list(std::vector<T>& copy, std::span<const T> list) {
    ListChange<T> change;
    if (copy.size() != list.size()) {
        change.resized = true;
        std::optional<std::vector<std::size_t>> removed;
        if (copy.size() < list.size() && std::equal(copy.begin(), copy.end(), list.begin())) {
            change.appended_at = copy.size();
            copy.insert(copy.end(), list.begin() + std::ptrdiff_t(copy.size()), list.end());
        } else if (copy.size() > list.size() && (removed = detail::removed_from(copy, list))) {
            change.removed = std::move(*removed);
            for (const std::size_t at : change.removed) change.replaced.push_back(std::move(copy[at]));
            std::size_t next_removed = 0, kept = 0;
            for (std::size_t i = 0; i < copy.size(); ++i) {
                if (next_removed < change.removed.size() && change.removed[next_removed] == i) {
                    ++next_removed;
                    continue;
                }
                if (kept != i) copy[kept] = std::move(copy[i]);
                ++kept;
            }
            copy.resize(kept);
        } else {
            copy.assign(list.begin(), list.end());
        }
        return change;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (copy[i] == list[i]) continue;
        change.replaced.push_back(std::move(copy[i]));
        copy[i] = list[i];
        change.rewritten.push_back(i);
    }
    return change;
}

}  // namespace halvex::fusion
