#include <opc_ui/settings/saver.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/widgets/inspector.hpp>

#include <cmath>
#include <limits>

namespace opc_ui::settings {

namespace inspector = tessel_ui::widgets::inspector;

Saver::Saver(Settings settings, std::optional<std::filesystem::path> path, hvx_core::DeferredWrite::Spawn spawn)
    : settings_(std::move(settings)), path_(std::move(path)), writer_(std::move(spawn)) {}

void Saver::note_recent_watch(const std::vector<std::string>& list, Clock::time_point now) {
    settings_.recent_watch = list;
    writer_.changed(now);
}

hvx_core::DeferredWrite::Write Saver::write_of(const Settings& settings) const {
    // A failed write leaves the old file; the change stays unsaved and goes with the next write.
    return [settings, path = *path_] { return write(settings, path); };
}

void Saver::check(tessel_ui::Context& ctx) {
    const Clock::time_point now = ctx.scheduler().now();
    if (first_frame_) {
        first_frame_ = false;
        inspector::width(ctx, settings_.inspector_width);
    }
    const float shown = inspector::stored_width(ctx).value_or(default_inspector_width);
    // A width that is not a number would differ from every width and mark a change on every frame.
    if (std::isfinite(shown) && std::abs(shown - settings_.inspector_width) > std::numeric_limits<float>::epsilon()) {
        settings_.inspector_width = shown;
        writer_.changed(now);
    }
    if (!path_) return;
    if (auto again = writer_.poll(now, [&] { return write_of(settings_); })) ctx.request_repaint_after(*again);
}

void Saver::finish() { writer_.finish(path_ ? write_of(settings_) : hvx_core::DeferredWrite::Write()); }

}  // namespace opc_ui::settings
