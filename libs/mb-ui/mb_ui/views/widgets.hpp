// Small drawing functions the Modbus pages share: the banner that stands in for a page while its
// connection's last connect failed, the centred empty-state notice and note, and the segmented chip
// filter with its function drop-down. None keeps state between frames; what the user asks for
// leaves them as an engine command, a request flag or a changed selection owned by the caller.
#pragma once

#include <mb_engine/model.hpp>

#include <tessel_ui/keys.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mb_ui::plugin {
struct ViewSink;
}

namespace mb_ui::views {

// Enter or the keypad's Enter went down this frame.
bool enter_pressed(const tessel_ui::KeyEvents& keys);

// "12 s ago", "1 min ago", "3 h ago" for an age in microseconds.
std::string age_text(std::uint64_t age_us);
// The banner's endpoint: none for serial lines, "host:port" for TCP, the simulator's bind text.
std::optional<std::string> banner_endpoint(const mb_engine::ConnectionProfile& profile);
// The few words a failed connect is headed with, the endpoint after them ("Connection refused
// 10.0.0.5:502"); the banner shows it as it is, the device page's notice adds a full stop.
std::string banner_headline(const mb_engine::ConnectionProfile& profile, std::string_view error);
// "The last connect failed {age}: {error}." and the hint or the TCP slots advice.
std::string banner_message(const mb_engine::ConnectionProfile& profile, std::string_view error,
                           const std::optional<std::string>& hint, std::uint64_t age_us);
// The width of the banner's box in an area `area_width` wide: 40 less, held to 200..440.
float banner_width(float area_width);

// While the connection's last connect failed: draws the banner over the whole area with "Retry"
// (queues a connect) and "Edit connection" (sets `edit` when pressed) and returns true; else draws
// nothing and returns false.
bool connection_banner(tessel_ui::Ui& ui, plugin::ViewSink& sink, const mb_engine::ConnectionProfile& profile,
                       const mb_engine::conn::ConnState& link, std::uint64_t now_us, bool& edit);

// A glyph (only when the area is at least 180 high), a title and a muted body, centred in the area.
void empty_notice(tessel_ui::Ui& ui, std::string_view glyph, std::string_view title, std::string_view body);
// One muted sentence centred in the area.
void centered_note(tessel_ui::Ui& ui, std::string_view text);

// One chip of a segmented filter; a chip without a value stands for "everything".
struct FilterChip {
    std::optional<std::string> icon;
    std::optional<std::string> count;
    std::string label;
    std::optional<std::uint8_t> value;
    bool enabled = true;
};
// The chips (at most 16) as one segmented control, then the "function" drop-down: 220 wide at
// compactness 0 and 1, 150 at 2, the available width held to 96..220 beyond. `selection` changes
// on a click of another enabled chip; `function` on a pick in the drop-down.
void segmented_filter(tessel_ui::Ui& ui, std::span<const FilterChip> chips, std::uint8_t compactness,
                      std::optional<std::uint8_t>& selection, std::span<const std::string> functions,
                      std::size_t& function);

}  // namespace mb_ui::views
