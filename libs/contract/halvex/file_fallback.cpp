#include <halvex/file_fallback.hpp>

#include <hvx_core/log.hpp>
#include <hvx_core/unicode_text.hpp>
#include <hvx_core/utf8.hpp>

#include <algorithm>
#include <system_error>

namespace halvex::files {

bool is_no_portal(std::string_view error) { return error.starts_with("No desktop portal"); }

fs::path free_path(const fs::path& wanted) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(wanted, ec))) return wanted;
    const fs::path folder = wanted.parent_path();
    const std::string stem = wanted.stem().native();
    const std::string ext = wanted.extension().native();
    for (unsigned n = 2;; ++n) {
        fs::path candidate = folder / (stem + "-" + std::to_string(n) + ext);
        if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
    }
}

void PathPrompts::set_repaint(hvx_core::RepaintHandle repaint) {
    std::lock_guard lock(mutex_);
    repaint_ = std::move(repaint);
}

FileAnswer PathPrompts::ask(const FileRequest& request, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    if (closed_) return hvx_core::fail("The file dialog was closed");
    const std::uint64_t id = next_id_++;
    waiting_.push_back({{id, request}, std::nullopt});
    repaint_.request();
    auto mine = [&] { return std::find_if(waiting_.begin(), waiting_.end(), [&](const Waiting& w) { return w.asked.id == id; }); };
    changed_.wait(lock, stop, [&] { return closed_ || mine()->answer.has_value(); });
    auto it = mine();
    std::optional<FileAnswer> answer = std::move(it->answer);
    waiting_.erase(it);
    if (!answer) return hvx_core::fail("The file dialog was closed");
    return std::move(*answer);
}

std::optional<PathPrompts::Asked> PathPrompts::front() const {
    std::lock_guard lock(mutex_);
    for (const Waiting& w : waiting_)
        if (!w.answer) return w.asked;
    return std::nullopt;
}

void PathPrompts::answer(std::uint64_t id, std::optional<fs::path> path) {
    {
        std::lock_guard lock(mutex_);
        for (Waiting& w : waiting_)
            if (w.asked.id == id && !w.answer) w.answer = FileAnswer(std::move(path));
    }
    changed_.notify_all();
}

void PathPrompts::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

std::string prompt_text(const FileRequest& request, const std::optional<fs::path>& home) {
    const fs::path folder = request.start_folder ? *request.start_folder : home.value_or(fs::path());
    if (request.save()) return hvx_core::utf8::lossy((folder / *request.file_name).native());
    if (folder.empty()) return {};
    return hvx_core::utf8::lossy((folder / "").native());
}

hvx_core::Result<fs::path> check_prompted_path(const FileRequest& request, std::string_view typed) {
    const std::string_view text = hvx_core::unicode::trim(typed);
    if (text.empty()) return hvx_core::fail("Type the path of the file.");
    const fs::path path{std::string(text)};
    if (!path.is_absolute()) return hvx_core::fail("Type the full path, from the root of the disk.");
    std::error_code ec;
    if (!path.has_filename() || fs::is_directory(path, ec)) return hvx_core::fail("That is a folder: add a file name.");
    if (!request.save()) {
        if (!fs::is_regular_file(path, ec)) return hvx_core::fail("There is no file " + std::string(text) + ".");
    } else if (!fs::is_directory(path.parent_path(), ec)) {
        return hvx_core::fail("The folder " + hvx_core::utf8::lossy(path.parent_path().native()) + " does not exist.");
    }
    return path;
}

FileAnswer without_portal(const FileRequest& request, std::string why, PathPrompts* prompts, std::stop_token stop) {
    if (request.save() && request.fallback_folder) {
        fs::path target = free_path(*request.fallback_folder / *request.file_name);
        HVX_WARN("files", "no file dialog, saving to the fixed folder: " + why,
                 {"path", hvx_core::utf8::lossy(target.native())});
        return std::optional(std::move(target));
    }
    if (waits_for_prompt(request, prompts)) return prompts->ask(request, stop);
    return hvx_core::fail(std::move(why));
}

bool waits_for_prompt(const FileRequest& request, const PathPrompts* prompts) {
    return !request.fallback_folder && request.prompt && prompts;
}

}  // namespace halvex::files
