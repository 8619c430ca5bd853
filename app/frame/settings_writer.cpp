#include "frame/settings_writer.hpp"

#include <hvx_core/file_write.hpp>
#include <hvx_core/log.hpp>

#include <fmt/format.h>

#include <system_error>

namespace halvex::frame {

namespace {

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
    return hvx_core::named_spawner("hvx-settings")(std::move(body));
}

SettingsWriter::SettingsWriter()
    : SettingsWriter(spawn_settings_thread, [](const Settings& s, const std::filesystem::path& p) { return s.save(p); }) {}

SettingsWriter::SettingsWriter(Spawn spawn, Save save) : writer_(std::move(spawn)), save_(std::move(save)) {}

hvx_core::DeferredWrite::Write SettingsWriter::write_of(const Settings& settings,
                                                        const std::filesystem::path& path) const {
    return [save = save_, settings, path] { return save_logged(save, settings, path); };
}

std::optional<SettingsWriter::Clock::duration> SettingsWriter::poll(const Settings& settings,
                                                                    const std::optional<std::filesystem::path>& path,
                                                                    Clock::time_point now) {
    if (!path) return std::nullopt;
    auto again = writer_.poll(now, [&] { return write_of(settings, *path); });
    if (writer_.start_failed())
        HVX_WARN("halvex::settings", "the settings writer could not be started; the change is written later");
    return again;
}

void SettingsWriter::finish(const Settings& settings, const std::optional<std::filesystem::path>& path) {
    writer_.finish(path ? write_of(settings, *path) : hvx_core::DeferredWrite::Write());
}

}  // namespace halvex::frame
