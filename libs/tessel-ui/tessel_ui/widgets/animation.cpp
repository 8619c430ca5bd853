/*
 * Keeps one record per id in the context's memory and works out linear progress from the time
 * since the flag last changed, so a skipped frame loses nothing. Easing shapes only the returned
 * value.
 */
#include <tessel_ui/widgets/animation.hpp>

#include <algorithm>
#include <cmath>

namespace tessel_ui::widgets {
namespace {

struct FlagAnimation {
    bool on = false;
    float from = 0;         // linear progress when the flag last changed
    double changed_at = 0;  // frame clock seconds
};

}  // namespace

float ease_out_expo(float x) {
    if (x >= 1) return 1;
    return 1 - std::exp2(-10 * x);
}

float animate_bool(Context& ctx, Id id, bool on, float duration, Easing easing) {
    const double now = ctx.time();
    FlagAnimation* a = ctx.memory().get<FlagAnimation>(id);
    if (!a) {
        ctx.memory().put(id, FlagAnimation{on, on ? 1.0f : 0.0f, now});
        return on ? 1.0f : 0.0f;
    }
    auto progress = [&](const FlagAnimation& s) {
        const float moved = duration > 0 ? float(now - s.changed_at) / duration : 1.0f;
        return std::clamp(s.on ? s.from + moved : s.from - moved, 0.0f, 1.0f);
    };
    // The progress is read under the old flag before the record is replaced. With a duration of
    // 0.2, a flag switched off 0.05 s after starting from 0 falls from 0.25.
    if (a->on != on) *a = FlagAnimation{on, progress(*a), now};
    const float linear = progress(*a);
    if (linear <= 0 || linear >= 1) return linear;
    ctx.request_repaint();
    return on ? easing(linear) : 1 - easing(1 - linear);
}

}  // namespace tessel_ui::widgets
