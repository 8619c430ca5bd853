/*
 * Keeps a one-line file in step with what the window shows. A frame's input has to be passed to
 * `frame_input` before `frame_drawn` for that frame's line to count it. A changed view or input
 * count restarts the frame count.
 */
#include "view_file.hpp"

#include <hvx_core/log.hpp>

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace halvex {

std::string view_line(const ShownView& view, std::uint64_t inputs, int frames) {
    return fmt::format("page={} link={} side={} search={} modal={} inputs={} frames={}\n", view.page, view.link,
                       view.side, view.search, view.modal, inputs, frames);
}

std::optional<std::filesystem::path> view_file_from_env(const std::optional<std::string>& value) {
    if (!value || value->empty()) return std::nullopt;
    return std::filesystem::path(*value);
}

void ViewFile::frame_input(bool pressed, float pointer_x, float pointer_y) {
    // The stored pointer starts at (0, 0), so a first frame with it elsewhere counts as input.
    const bool moved = pointer_x != pointer_x_ || pointer_y != pointer_y_;
    pointer_x_ = pointer_x;
    pointer_y_ = pointer_y;
    if (pressed || moved) ++inputs_;
}

bool ViewFile::frame_drawn(const ShownView& view) {
    if (shown_ != view || shown_inputs_ != inputs_) {
        shown_ = view;
        shown_inputs_ = inputs_;
        frames_ = 0;
    }
    // With a limit of 3, an unchanged view is written with frames=1, 2 and 3, returning true, true
    // and false; a fourth frame writes nothing. A failed write uses up its frame too.
    if (frames_ >= settled_frames) return false;
    ++frames_;
    if (hvx_core::Status written = replace_file_text(path_, view_line(view, inputs_, frames_)); !written && !warned_) {
        warned_ = true;
        HVX_WARN("halvex::view", fmt::format("the view file was not written: {}", written.error()),
                 {"path", path_.string()});
    }
    return frames_ < settled_frames;
}

hvx_core::Status replace_file_text(const std::filesystem::path& path, std::string_view text) {
    const std::filesystem::path temporary = path.string() + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return hvx_core::fail(std::strerror(errno));
    const ssize_t n = ::write(fd, text.data(), text.size());
    // Saved at once, since `close` and `unlink` may overwrite `errno`.
    const int write_error = n < 0 ? errno : 0;
    ::close(fd);
    if (n < 0 || std::size_t(n) != text.size()) {
        ::unlink(temporary.c_str());
        return hvx_core::fail(n < 0 ? std::strerror(write_error) : "short write");
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int rename_error = errno;
        ::unlink(temporary.c_str());
        return hvx_core::fail(std::strerror(rename_error));
    }
    return hvx_core::ok();
}

}  // namespace halvex
