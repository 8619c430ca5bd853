// A long list of rows of known, varying heights that draws only the rows its window shows: the
// index of the rows' tops, and the widget that takes the whole list's place and draws the rows in
// view. A tree of a million rows costs a frame what its visible rows cost.
#pragma once

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace tessel_ui::widgets {

// The tops of rows laid one under the other (in double precision: a million rows reach past
// where a float still counts single points).
class RowHeights {
public:
    void clear() { tops_.assign(1, 0.0); }
    void push(float height) { tops_.push_back(tops_.back() + double(height)); }
    std::size_t size() const { return tops_.size() - 1; }
    double total() const { return tops_.back(); }
    double top(std::size_t row) const { return tops_[row]; }
    double height(std::size_t row) const { return tops_[row + 1] - tops_[row]; }
    // The rows [first, end) that overlap the span from `from` to `to` below the first row's top.
    std::pair<std::size_t, std::size_t> overlapping(double from, double to) const;

private:
    std::vector<double> tops_{0.0};
};

// Takes the available width and the rows' total height, and calls `row(cell, index)` for each row
// the clip rectangle shows, `cell` being a ui over that row's rectangle.
void visible_rows(Ui& ui, const RowHeights& rows, const std::function<void(Ui&, std::size_t)>& row);

}  // namespace tessel_ui::widgets
