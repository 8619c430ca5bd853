/*
 * Collects the problem rows of all plug-ins, each paired with its plug-in's index, and sorts them
 * by ascending level.
 */
#include "frame/side/problems.hpp"

#include <algorithm>

namespace halvex::frame {

std::vector<std::pair<std::size_t, ProblemRow>> sorted_problems(const Registry& registry) {
    std::vector<std::pair<std::size_t, ProblemRow>> out;
    for (std::size_t i = 0; i < registry.plugins().size(); ++i)
        for (ProblemRow& row : registry.plugins()[i]->problem_rows()) out.emplace_back(i, std::move(row));
    // Stability matters: rows of equal level keep their gathering order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second.level < b.second.level; });
    return out;
}

}  // namespace halvex::frame
