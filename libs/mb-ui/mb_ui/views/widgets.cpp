/*
 * Draws the failed-connect banner, the empty-state texts and the chip filter, and builds the
 * wording the banner shows. The banner functions pass data one way: the profile and the failure
 * become a headline and a message, which connection_banner lays out above its buttons. Drawing
 * changes nothing but the caller's values: a retry goes into the sink, an edit sets a flag, and
 * the filter writes the selection and function index it was given. The notices take all the space
 * left in their ui, so they stand in place of other content.
 */
#include <mb_ui/views/widgets.hpp>

#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/views/notices.hpp>

#include <hvx_core/host_port.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/key_press.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/select.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace mb_ui::views {
namespace {

namespace icons = tessel_ui::icons;
using tessel_ui::FontFamily;
using tessel_ui::FontId;
using tessel_ui::HAlign;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;

tessel_ui::GalleyRef centred_text(Ui& ui, std::string_view text, FontId font, tessel_ui::Colour colour, float width) {
    auto job = TextJob::simple(text, font, colour, width);
    job.halign = HAlign::Center;
    return ui.fonts().layout(job);
}

// True for plain Modbus TCP and for a simulator without a line. Serial links and RTU over TCP get
// false, so their messages carry no advice about TCP slots.
bool tcp_slots_hint(const mb_engine::ConnectionProfile& profile) {
    if (std::holds_alternative<mb_engine::TcpTransport>(profile.transport.value)) return true;
    if (const auto* sim = std::get_if<mb_engine::SimulatorTransport>(&profile.transport.value)) return !sim->line;
    return false;
}

}  // namespace

bool enter_pressed(const tessel_ui::KeyEvents& keys) {
    return tessel_ui::went_down(keys, tessel_ui::Key::Enter) || tessel_ui::went_down(keys, tessel_ui::Key::KeypadEnter);
}

// Each division drops the remainder, so 59,999,999 µs reads "59 s ago" and 119 seconds "1 min
// ago". Hours are the largest unit: two days read "48 h ago".
std::string age_text(std::uint64_t age_us) {
    const std::uint64_t secs = age_us / 1'000'000;
    if (secs < 60) return fmt::format("{} s ago", secs);
    if (secs < 3600) return fmt::format("{} min ago", secs / 60);
    return fmt::format("{} h ago", secs / 3600);
}

std::optional<std::string> banner_endpoint(const mb_engine::ConnectionProfile& profile) {
    return std::visit(
        [](const auto& t) -> std::optional<std::string> {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, mb_engine::TcpTransport> || std::is_same_v<T, mb_engine::RtuOverTcpTransport>)
                return hvx_core::host_port(t.host, t.port);
            else if constexpr (std::is_same_v<T, mb_engine::SimulatorTransport>) return t.tcp_bind;
            else return std::nullopt;
        },
        profile.transport.value);
}

std::string banner_headline(const mb_engine::ConnectionProfile& profile, std::string_view error) {
    // A link that is not a serial line reaches a host: "not found" there is the host's name.
    const bool network = !std::holds_alternative<mb_engine::RtuTransport>(profile.transport.value);
    return connection_error_headline(error, banner_endpoint(profile), network);
}

std::string banner_message(const mb_engine::ConnectionProfile& profile, std::string_view error,
                           const std::optional<std::string>& hint, std::uint64_t age_us) {
    std::string out = fmt::format("The last connect failed {}: {}.", age_text(age_us), error);
    // A hint that came with the failure replaces the general advice; the two are never shown
    // together. The error is followed by a full stop here, so it should come without one.
    if (hint) out += " " + *hint;
    else if (tcp_slots_hint(profile))
        out += " Check that it is powered and that no other client holds its Modbus TCP slots.";
    return out;
}

// An area 600 wide gives 440 and one 300 wide gives 260. The lower bound holds even in an area
// narrower than 200.
float banner_width(float area_width) { return std::clamp(area_width - 40, 200.0f, 440.0f); }

// The link state alone decides whether the banner shows. A caller that gets true should not draw
// its page, since the banner has taken all the available space.
bool connection_banner(Ui& ui, plugin::ViewSink& sink, const mb_engine::ConnectionProfile& profile,
                       const mb_engine::conn::ConnState& link, std::uint64_t now_us, bool& edit) {
    const auto* failed = std::get_if<mb_engine::conn::ConnState::Failed>(&link.value);
    if (!failed) return false;
    const auto& c = ui.colours();
    const auto area = ui.allocate(ui.available_size(), tessel_ui::Sense::Hover, "connection-banner");
    const float w = banner_width(area.rect.width());
    const std::string headline = banner_headline(profile, failed->message);
    // The times are unsigned, so a failure stamped later than this frame's `now_us` would wrap to
    // a huge age; it counts as 0 and reads "0 s ago".
    const std::string message =
        banner_message(profile, failed->message, failed->hint, now_us > failed->at_us ? now_us - failed->at_us : 0);
    const Rect box = Rect::from_centre_size(area.rect.centre(), {w, 200});
    ui.child(box, ui.make_id("banner-box"), [&](Ui& inner) {
        inner.set_spacing({6, 8});
        const auto painter = inner.painter();
        const auto glyph = inner.allocate({w, 28}, tessel_ui::Sense::Hover, "banner-glyph");
        if (glyph.visible) painter.glyph(glyph.rect.centre(), 28, icons::unplug, c.text_muted);
        // The title and the body are laid out before their space is allocated, because their
        // height depends on how they wrap at `w`.
        const auto title = centred_text(inner, headline, FontId{13, FontFamily::InterSemibold}, c.text, w);
        const auto t = inner.allocate({w, title->size.y}, tessel_ui::Sense::Hover, "banner-title");
        painter.galley(t.rect.min, *title, c.text);
        const auto body = centred_text(inner, message, FontId::proportional(12), c.text_secondary, w);
        const auto b = inner.allocate({w, body->size.y}, tessel_ui::Sense::Hover, "banner-body");
        painter.galley(b.rect.min, *body, c.text_secondary);
        const auto clicks = connection_banner_actions(inner, w);
        // Retry only queues the command. The banner stays until the link state passed in is no
        // longer Failed.
        if (clicks.retry) sink.send({mb_engine::engine::Command::Start{profile.id}});
        // The flag is set but never cleared here, so the caller resets it once the request is
        // handled.
        if (clicks.edit) edit = true;
    });
    return true;
}

void empty_notice(Ui& ui, std::string_view glyph, std::string_view title, std::string_view body) {
    const auto& c = ui.colours();
    const auto area = ui.allocate(ui.available_size(), tessel_ui::Sense::Hover);
    if (!area.visible) return;
    const bool tall = area.rect.height() >= 180;
    const float w = std::clamp(area.rect.width() - 40, 120.0f, 420.0f);
    // A fixed estimate of the block's height, used only to place its top; longer texts grow
    // downwards from there. The 36 between the two values is the glyph's 28 and the gap of 8.
    const float h = tall ? 140 : 104;
    // In a low area the centred block would start above the edge: at a height of 80 it would begin
    // at -12, so it starts 8 below the top instead.
    const float top = std::max(area.rect.min.y + 8, area.rect.centre().y - h / 2);
    const float cx = area.rect.centre().x;
    const auto painter = ui.painter();
    float y = top;
    if (tall) {
        // A glyph is placed by its centre, hence half of its 28 added to `y`.
        painter.glyph({cx, y + 14}, 28, glyph, c.text_muted);
        y += 28 + 8;
    }
    const auto t = centred_text(ui, title, FontId{13, FontFamily::InterSemibold}, c.text, w);
    painter.galley({cx - t->size.x / 2, y}, *t, c.text);
    y += t->size.y + 8;
    const auto b = centred_text(ui, body, FontId::proportional(12), c.text_muted, w);
    painter.galley({cx - b->size.x / 2, y}, *b, c.text_muted);
}

void centered_note(Ui& ui, std::string_view text) {
    const auto& c = ui.colours();
    const auto area = ui.allocate(ui.available_size(), tessel_ui::Sense::Hover, "centered-note");
    if (!area.visible) return;
    const auto g = centred_text(ui, text, FontId::proportional(13), c.text_muted, std::max(120.0f, area.rect.width() - 40));
    ui.painter().galley({area.rect.centre().x - g->size.x / 2, area.rect.centre().y - g->size.y / 2}, *g, c.text_muted);
}

void segmented_filter(Ui& ui, std::span<const FilterChip> chips, std::uint8_t compactness,
                      std::optional<std::uint8_t>& selection, std::span<const std::string> functions,
                      std::size_t& function) {
    std::vector<tessel_ui::widgets::seg::Segment<std::optional<std::uint8_t>>> segments;
    // Taking more elements than a span holds is undefined, so the count is limited by the number
    // of chips as well as by the control's maximum. Chips past the maximum are left out.
    for (const auto& chip : chips.first(std::min<std::size_t>(chips.size(), tessel_ui::widgets::seg::max_segments))) {
        tessel_ui::widgets::seg::Segment<std::optional<std::uint8_t>> s;
        s.label = chip.label;
        s.icon = chip.icon;
        s.count = chip.count;
        s.value = chip.value;
        s.enabled = chip.enabled;
        segments.push_back(std::move(s));
    }
    ui.horizontal([&](Ui& row) {
        row.set_spacing({8, 0});
        // The segments carry optional values, so the chip for "everything" is selected like the
        // others, by an empty `selection`.
        tessel_ui::widgets::seg::show<std::optional<std::uint8_t>>(row, segments, selection);
        // Beyond compactness 2 the width is what the chips have left in the row, so the segments
        // must be shown first: 150 left gives 150, 60 left gives 96.
        const float width = compactness <= 1 ? 220 : compactness == 2 ? 150 : std::clamp(row.available_width(), 96.0f, 220.0f);
        tessel_ui::widgets::select(row, "function", functions, function, width);
    });
}

}  // namespace mb_ui::views
