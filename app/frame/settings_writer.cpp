#include "frame/settings_writer.hpp"

#include <hvx_core/file_write.hpp>
#include <hvx_core/log.hpp>
#include <hvx_core/thread.hpp>

#include <fmt/format.h>

#include <system_error>

namespace halvex::frame {

namespace {

constexpr int running_state = 0;
constexpr int written_state = 1;
constexpr int failed_state = 2;

hvx_core::Status save_logged(const SettingsWriter::Save& save, const Settings& settings,
                             const std::filesystem::path& path) {
    hvx_core::Status saved = save(settings, path);
    if (!saved)
        HVX_WARN("halvex::settings", fmt::format("the settings were not saved: {}", saved.error()),
                 {"path", path.string()});
    return saved;
}

}  // namespace

std::optional<std::filesystem::path> writable_settings_path(const std::filesystem::path& path) {
    const hvx_core::Result<std::string> text = hvx_core::read_file(path);
    if (text) return path;
    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    if (!exists && !error) return path;  // no file yet: the first change creates it
    HVX_WARN("halvex::settings", "the settings file could not be read; settings are not saved in this run",
             {"path", path.string()}, {"reason", text.error()});
    return std::nullopt;
}

std::optional<std::thread> spawn_settings_thread(std::function<void()> body) {
    try {
        return hvx_core::spawn_named("hvx-settings", std::move(body));
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

SettingsWriter::SettingsWriter()
    : SettingsWriter(spawn_settings_thread, [](const Settings& s, const std::filesystem::path& p) { return s.save(p); }) {}

SettingsWriter::SettingsWriter(Spawn spawn, Save save) : spawn_(std::move(spawn)), save_(std::move(save)) {}

SettingsWriter::~SettingsWriter() { detach(); }

bool SettingsWriter::running() const { return job_ && job_->state->load() == running_state; }

void SettingsWriter::reap(bool wait) {
    if (!job_) return;
    if (!wait && job_->state->load() == running_state) return;
    if (job_->thread.joinable()) job_->thread.join();
    if (job_->state->load() == failed_state) unsaved_ = true;
    job_.reset();
}

std::optional<SettingsWriter::Clock::duration> SettingsWriter::poll(const Settings& settings,
                                                                    const std::optional<std::filesystem::path>& path,
                                                                    Clock::time_point now) {
    if (!path) return std::nullopt;
    reap(false);
    if (!dirty_since_) return std::nullopt;
    const Clock::time_point due = *dirty_since_ + delay;
    if (now < due) return due - now;
    if (job_) return Clock::duration(busy_poll);

    dirty_since_.reset();
    auto state = std::make_shared<std::atomic<int>>(running_state);
    std::optional<std::thread> thread =
        spawn_([state, save = save_, settings, path = *path] {
            state->store(save_logged(save, settings, path) ? written_state : failed_state);
        });
    if (!thread) {
        // The copy is dropped, but the change is not: it is written with the next write or at exit.
        unsaved_ = true;
        HVX_WARN("halvex::settings", "the settings writer could not be started; the change is written later");
        return std::nullopt;
    }
    // The thread writes the whole record, so an earlier unsaved change goes with it.
    unsaved_ = false;
    job_ = Job{std::move(*thread), std::move(state)};
    return std::nullopt;
}

void SettingsWriter::finish(const Settings& settings, const std::optional<std::filesystem::path>& path) {
    reap(true);
    const bool pending = dirty_since_.has_value() || unsaved_;
    dirty_since_.reset();
    if (!pending || !path) return;
    unsaved_ = !save_logged(save_, settings, *path).has_value();
}

void SettingsWriter::detach() {
    if (job_ && job_->thread.joinable()) job_->thread.detach();
    job_.reset();
}

}  // namespace halvex::frame
