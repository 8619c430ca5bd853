// The size a window opens at: what was stored, brought into the screen's work area, so that no
// stored size (a huge number, one that is not a number) can stop the window from opening.
#pragma once

namespace tessel_ui {

struct WindowSize {
    float width = 0;  // points
    float height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The largest inner size when the window system names no work area.
inline constexpr WindowSize largest_window_without_work_area{8192, 8192};

// `wanted` on each side within `minimum` ..= `area` (the minimum wins on a screen smaller than
// it); a side that is not finite, or not positive, becomes the area's (+inf) or the minimum.
WindowSize fit_window_size(WindowSize wanted, WindowSize minimum, WindowSize area);

}  // namespace tessel_ui
