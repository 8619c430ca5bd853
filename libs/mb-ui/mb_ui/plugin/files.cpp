/*
 * Opens the file dialogs and writes exports to the path that comes back. Each dialog goes through
 * `spawn`, which hands over remember_folder so that a picked file sets the start folder of the
 * next dialog; that folder is process-wide state behind a mutex. An export takes two steps:
 * start_save_export keeps the bytes beside the dialog's handle, and finish_save_export is called
 * until it returns something other than Pending.
 */
#include <mb_ui/plugin/files.hpp>

#include <mb_ui/views/file_paths.hpp>

#include <halvex/file_fallback.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/log.hpp>
#include <hvx_core/utf8.hpp>

#include <mutex>
#include <system_error>

namespace mb_ui::plugin::files {
namespace {

struct Shared {
    std::mutex mutex;
    std::optional<fs::path> last_folder;
};

Shared& shared() {
    // Created on first use, and C++ makes that initialisation safe when several threads arrive at
    // once.
    static Shared s;
    return s;
}

// XDG_DOCUMENTS_DIR of "user-dirs.dirs" ("$HOME/Documents" or an absolute path); none when unset.
std::optional<fs::path> documents_folder(const hvx_core::EnvLookup& env, const fs::path& home) {
    const auto config = env("XDG_CONFIG_HOME");
    const fs::path file = (config && !config->empty() ? fs::path(*config) : home / ".config") / "user-dirs.dirs";
    auto text = hvx_core::read_file(file);
    if (!text) return std::nullopt;
    std::string_view rest = *text;
    while (!rest.empty()) {
        std::string_view line = rest.substr(0, rest.find('\n'));
        // The extra 1 skips the newline, and the cap covers a last line without one: for "ab\ncd"
        // the steps remove 3 and then 2 characters.
        rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        constexpr std::string_view key = "XDG_DOCUMENTS_DIR=\"";
        // The key itself ends in a quote, so a line holding just the key passes the first two
        // tests. The length test rejects it; without it the subtraction below would wrap around.
        if (!line.starts_with(key) || !line.ends_with('"') || line.size() < key.size() + 1) continue;
        std::string_view value = line.substr(key.size(), line.size() - key.size() - 1);
        // The slash after "$HOME" has to go, because joining a path with an absolute one drops the
        // left side: home / "/Documents" would be "/Documents".
        if (value.starts_with("$HOME")) return home / fs::path(value.substr(5)).relative_path();
        if (value.starts_with('/')) return fs::path(value);
    }
    return std::nullopt;
}

void remember_folder(const fs::path& picked) {
    // A bare file name has no parent path, and the folder remembered before then stays.
    if (const fs::path parent = picked.parent_path(); !parent.empty()) {
        std::lock_guard lock(shared().mutex);
        shared().last_folder = parent;
    }
}

DialogHandle spawn(const Host& host, DialogRequest request, const hvx_core::EnvLookup& env) {
    return halvex::files::spawn_dialog(host, std::move(request), "mb-file-dialog", remember_folder,
                                       portal_unavailable(env));
}

}  // namespace

std::optional<fs::path> last_folder() {
    std::lock_guard lock(shared().mutex);
    // The copy is made before the lock is released, so callers never hold a reference into the
    // shared state.
    return shared().last_folder;
}

fs::path default_folder(const hvx_core::EnvLookup& env) {
    if (auto last = last_folder()) return *last;
    const auto home = env("HOME");
    // Without a home folder the result is the empty path, and dialog_request then leaves the start
    // folder unset.
    if (!home || home->empty()) return {};
    return documents_folder(env, *home).value_or(fs::path(*home));
}

DialogRequest dialog_request(std::string title, std::optional<std::string> file_name, const FileFilter& filter,
                             const hvx_core::EnvLookup& env) {
    DialogRequest r;
    r.title = std::move(title);
    if (fs::path folder = default_folder(env); !folder.empty()) r.start_folder = std::move(folder);
    r.file_name = std::move(file_name);
    r.filter = filter;
    // Each Modbus dialog has a fixed file of its own for a desktop without a file dialog.
    r.prompt = false;
    return r;
}

DialogHandle spawn_save_dialog(const Host& host, std::string title, std::string file_name, const FileFilter& filter,
                               const hvx_core::EnvLookup& env) {
    return spawn(host, dialog_request(std::move(title), std::move(file_name), filter, env), env);
}

DialogHandle spawn_open_dialog(const Host& host, std::string title, const FileFilter& filter,
                               const hvx_core::EnvLookup& env) {
    return spawn(host, dialog_request(std::move(title), std::nullopt, filter, env), env);
}

PendingExport start_save_export(const Host& host, std::string title, fs::path fallback,
                                const FileFilter& filter, std::string contents, const hvx_core::EnvLookup& env) {
    const fs::path last = fallback.filename();
    // A fallback such as "exports/.." has no usable file name. The name is then empty, and the
    // request gets no fallback folder either.
    const std::string name = last.empty() || last == "." || last == ".." ? std::string() : hvx_core::utf8::lossy(last.native());
    DialogRequest request = dialog_request(std::move(title), name, filter, env);
    // A desktop whose portal does not answer sends the contents to the fixed folder as well.
    if (!name.empty()) request.fallback_folder = fallback.parent_path();
    DialogHandle handle = spawn(host, std::move(request), env);
    // `fallback` is moved only here, after the name and the folder were read from it.
    return PendingExport{std::move(handle), std::move(contents), std::move(fallback)};
}

SaveOutcome finish_save_export(PendingExport& pending) {
    DialogPoll poll = poll_dialog(pending.handle);
    // Nothing in `pending` is used up yet, so the caller keeps it and asks again in the next
    // frame.
    if (std::holds_alternative<Pending>(poll)) return Pending{};
    if (std::holds_alternative<Cancelled>(poll)) return Cancelled{};
    fs::path target;
    if (const auto* failed = std::get_if<Failed>(&poll)) {
        // Nobody chose this path, so an earlier export there is kept.
        target = halvex::files::free_path(pending.fallback);
        HVX_WARN("files", "no file dialog, saving to the fixed folder: " + failed->text, {"path", target.string()});
    } else {
        target = std::get<Picked>(poll).path;
    }
    const hvx_core::Status written = hvx_core::write_atomic(target, pending.contents);
    // Failed here means that the write failed. A dialog that failed does not end the export but
    // redirects it to the free path chosen above.
    if (!written) return Failed{hvx_core::utf8::lossy(target.native()) + ": " + written.error()};
    return Saved{std::move(target)};
}

namespace files_testing {
void forget_last_folder() {
    std::lock_guard lock(shared().mutex);
    shared().last_folder.reset();
}
}  // namespace files_testing

}  // namespace mb_ui::plugin::files
