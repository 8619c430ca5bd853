/*
 * Runs git as a child process to fetch a committed map, and turns the differences between two maps
 * into signed text lines. The optional text from `git_show_head` is what `diff_mode` takes to
 * choose the base; `compare` then takes that mode with the same text, parses it and diffs it
 * against the working map. An empty optional is git's only failure signal, so a timeout looks the
 * same as a missing repository. No state is kept between calls, and `git_show_head` blocks its
 * thread until the child has ended.
 */
#include <mb_ui/map_editor/comparison.hpp>

#include <mb_ui/map_editor/texts.hpp>

#include <hvx_core/overloaded.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mb_ui::map_editor {
namespace {

// The environment of the child: ours, with git told never to ask on a terminal.
std::vector<std::string> child_environment() {
    // An inherited setting is dropped before ours is added: with two entries of one name, the
    // child's lookup would decide which one counts.
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        if (!std::string_view(*e).starts_with("GIT_TERMINAL_PROMPT=")) env.emplace_back(*e);
    env.emplace_back("GIT_TERMINAL_PROMPT=0");
    return env;
}

// The result points into the strings' own buffers, so `texts` must outlive it and stay unmodified
// until the spawn has returned. The closing null marks the end of argv and envp.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

std::optional<std::string> git_show_head(const std::filesystem::path& folder, std::string_view file_name,
                                         std::chrono::milliseconds limit) {
    // The file name travels inside one argument, the object name, after "--end-of-options", so it
    // can never read as an option; "./" keeps it relative to the folder given with -C rather than to
    // the repository's top, and the final "--" leaves nothing to be read as a path.
    std::vector<std::string> args{"git", "-c", "core.fsmonitor=", "-C", folder.string(), "show", "--no-textconv",
                                  "--end-of-options", "HEAD:./" + std::string(file_name), "--"};
    auto env = child_environment();
    auto argv = pointers(args);
    auto envp = pointers(env);

    int out[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copy that dup2 makes as
    // its standard output does not carry the flag.
    if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "git", &actions, nullptr, argv.data(), envp.data());
    // Our copy of the write end must be closed before the read loop. While it stayed open, read
    // would never report the end of the output and each call would run into its limit.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return std::nullopt;
    }

    std::string text;
    bool timed_out = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Recomputed each round, so interrupted waits and slowly arriving output share one limit.
        // Truncation makes 0.4 ms left count as 0, which ends the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) continue;  // the deadline check above ends the wait
        if (ready < 0) break;
        char buffer[65536];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, std::size_t(n));
    }
    ::close(out[0]);
    // The kill comes before the wait, which would otherwise last as long as git does. The wait
    // itself is needed on every path, or the child would remain a zombie.
    if (timed_out) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // Text already read is dropped when git fails or is killed. A committed file of zero bytes is
    // different: it comes back as an empty string, not as none.
    if (timed_out || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return hvx_core::utf8::lossy(text);
}

}  // namespace mb_ui::map_editor

namespace mb_ui::map_editor {
namespace {

std::string side(const std::string& text) { return text.empty() ? std::string("\u2014") : text; }

}  // namespace

std::vector<DiffLine> diff_lines(const std::vector<mb_core::MapChange>& changes, mb_core::Notation notation) {
    std::vector<DiffLine> lines;
    for (const auto& change : changes)
        std::visit(hvx_core::overloaded{
                       [&](const mb_core::MapChange::Header& h) {
                           lines.push_back({fmt::format("{}: {}", h.field, side(h.before)), '-'});
                           lines.push_back({fmt::format("{}: {}", h.field, side(h.after)), '+'});
                       },
                       [&](const mb_core::MapChange::Added& a) { lines.push_back({register_line(a.reg, notation), '+'}); },
                       [&](const mb_core::MapChange::Removed& r) { lines.push_back({register_line(r.reg, notation), '-'}); },
                       [&](const mb_core::MapChange::Changed& c) {
                           // A register "pump" whose unit goes from empty to "bar" gives
                           // "pump.unit: —" with '-', then "pump.unit: bar" with '+'.
                           lines.push_back({fmt::format("{}.{}: {}", c.name, c.key, side(c.before)), '-'});
                           lines.push_back({fmt::format("{}.{}: {}", c.name, c.key, side(c.after)), '+'});
                       },
                   },
                   change.value);
    return lines;
}

DiffMode diff_mode(const std::optional<std::string>& head_text, bool unsaved) {
    if (head_text) return DiffMode::Head;
    return unsaved ? DiffMode::Saved : DiffMode::Nothing;
}

DiffResult compare(DiffMode mode, const std::optional<std::string>& head_text, const mb_core::Map* file_version,
                   const mb_core::Map& working, mb_core::Notation notation) {
    if (mode == DiffMode::Head && head_text) {
        // The committed map is the first argument of the diff and the working one the second, so
        // '+' lines show the working copy.
        auto committed = mb_core::Map::from_json(*head_text);
        if (!committed) return committed.error().message();
        return diff_lines(mb_core::Map::diff(*committed, working), notation);
    }
    if (mode == DiffMode::Saved && file_version) return diff_lines(mb_core::Map::diff(*file_version, working), notation);
    return std::vector<DiffLine>{};
}

}  // namespace mb_ui::map_editor
