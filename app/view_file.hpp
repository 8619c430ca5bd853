// The view file: when HALVEX_VIEW_FILE names a file, the program keeps one line in it that says what
// the window shows, so that a script driving the window (scripts/screenshots) waits for a view
// instead of sleeping, and checks that a picture shows the view it is of. For example
//   page=modbus:device:sim-tcp:10 link=up side=explorer search=cold_room modal=none inputs=12 frames=3
// `page` is the central page ("home", "tags:pairs", "decoder", or the active tab's protocol, kind,
// connection and item), `link` whether the page's connection is up ("up", "down", "none" for a page
// of no connection), `side` the side panel's section ("hidden" when it is not shown), `search` the
// explorer's search text (spaces written "_"), `modal` the
// dialog or palette that holds the keyboard ("none"), `inputs` how many frames so far took input (a
// press, a release, a key, the pointer moved), and `frames` how many frames were drawn since the view
// or the input count last changed, counted up to `settled_frames`: the window is settled, its layout
// measured and drawn, from then on. A script that clicks inside a page waits for a higher input count
// and a settled window.
//
// An automation hook only, off unless the variable is set: the file is written from the window's
// thread, a few dozen bytes into a temporary file renamed over it (no flush to disk), and only in
// the frames that change the line, at most `settled_frames` times per view change.
#pragma once

#include <hvx_core/result.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace halvex {

// What the window shows, as the view file names it.
struct ShownView {
    std::string page;
    std::string link;
    std::string side;
    std::string search;
    std::string modal;

    friend bool operator==(const ShownView&, const ShownView&) = default;
};

// The file's line for `view` drawn `frames` times.
std::string view_line(const ShownView& view, std::uint64_t inputs, int frames);

// The path HALVEX_VIEW_FILE names; an empty value counts as unset.
std::optional<std::filesystem::path> view_file_from_env(const std::optional<std::string>& value);

class ViewFile {
public:
    static constexpr int settled_frames = 3;

    explicit ViewFile(std::filesystem::path path) : path_(std::move(path)) {}

    // What a frame took, whether or not it is drawn: a press, a release, a key or a typed character
    // (`pressed`), and where the pointer was; a frame that took any, or moved the pointer, counts.
    void frame_input(bool pressed, float pointer_x, float pointer_y);
    // After each drawn frame: counts the frame, writes the line when it changed. True while the
    // window is not settled yet, so that the caller asks for another frame.
    bool frame_drawn(const ShownView& view);

private:
    std::filesystem::path path_;
    std::optional<ShownView> shown_;
    std::uint64_t inputs_ = 0;
    float pointer_x_ = 0;
    float pointer_y_ = 0;
    std::uint64_t shown_inputs_ = 0;
    int frames_ = 0;
    bool warned_ = false;
};

// Writes `text` into a temporary file beside `path` and renames it over `path`: a reader sees the
// old line or the new one, never half of one.
hvx_core::Status replace_file_text(const std::filesystem::path& path, std::string_view text);

}  // namespace halvex
