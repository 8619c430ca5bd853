/*
 * Distributes a flat list of segments over the bar's two lists and two texts in one pass, moving
 * the strings out of its own copy of the list.
 */
#include "model/status_info.hpp"

namespace halvex::model {

StatusInfo status_info(std::vector<StatusSegment> segments) {
    StatusInfo info;
    for (auto& segment : segments) {
        switch (segment.place) {
            // Left "A", Right "B", Left "C" gives left {A, C} and right {B}.
            case StatusPlace::Left: info.left.push_back(std::move(segment)); break;
            case StatusPlace::Right: info.right.push_back(std::move(segment)); break;
            case StatusPlace::Text: info.text = std::move(segment.text); break;
            case StatusPlace::LiveLabel: info.live_label = std::move(segment.text); break;
            default: info.left.push_back(std::move(segment)); break;  // an unknown place reads as the first
        }
    }
    return info;
}

}  // namespace halvex::model
