/*
 * Turns one frame's model into the inspector's texts and draws them as a table, property rows and
 * hints. The text functions read the model and return strings or segments without touching the Ui.
 * subscription_inspector calls them, lets value_job colour the segments and hands each job to
 * property_row, which takes the space and paints. The granted table's cells are passed as views of
 * strings kept in GrantedRows, so that struct has to stay alive and in place while the table is
 * shown.
 */
#include <opc_ui/subscriptions/publishing/pane.hpp>

#include <opc_ui/views/rows.hpp>
#include <opc_ui/views/texts.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace opc_ui::subscriptions::publishing {
namespace {

using tessel_ui::FontId;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace granted = tessel_ui::widgets::granted;

constexpr float value_left = 176;
constexpr float row_height = 23;
constexpr FontId label_font = FontId::proportional(11);
constexpr FontId value_font = FontId::monospace(12.5f);

// Nothing granted yet gives none, whatever was requested. A granted count without a known request
// has nothing to differ from, so it reads as requested; requested 10 and granted 20 gives revised.
granted::GrantStatus count_state(std::optional<std::uint32_t> requested, std::optional<std::uint32_t> revised) {
    if (!revised) return granted::GrantStatus::none;
    return requested && *requested != *revised ? granted::GrantStatus::revised : granted::GrantStatus::as_requested;
}

// Writes the digits into the caller's string and returns a view of it, so text must outlive the
// view and stay unchanged while the view is used. An absent count leaves text untouched.
std::optional<std::string_view> present(const std::optional<std::uint32_t>& count, std::string& text) {
    if (!count) return std::nullopt;
    text = std::to_string(*count);
    return text;
}

std::string last_message_text(const PublishingModel& m) {
    std::string kind;
    switch (m.last_kind) {
    case MessageKind::DataChange: kind = fmt::format("seq {}", m.last_sequence); break;
    case MessageKind::KeepAlive: kind = "keep-alive"; break;
    case MessageKind::StatusChange: kind = fmt::format("status change · seq {}", m.last_sequence); break;
    }
    // The stored time is unsigned; without the cap a value above INT64_MAX would turn negative in
    // the cast.
    const std::int64_t wall = static_cast<std::int64_t>(std::min<std::uint64_t>(m.last_wall_ms, INT64_MAX));
    return fmt::format("{}{} · {}", kind, m.last_republished == 1 ? " · republished" : "", views::format_clock_ms(wall));
}

void hint(Ui& ui, std::span<const views::HintSegment> segments) {
    views::hint_line(ui, tessel_ui::icons::info, segments, false, ui.colours());
}

}  // namespace

// Fills out in place because cells view out.texts: after a copy or move of the struct those views
// would still point at the source's strings. Slots 2n and 2n + 1 hold row n's requested and
// granted text.
void granted_rows(const PublishingModel& m, GrantedRows& out) {
    out.texts[0] = interval_digits(m.requested_ms);
    out.texts[1] = interval_digits(m.revised_ms);
    // Until the server answers, revised_ms is a filler 0, so the state stays none and the granted
    // cell is left empty.
    granted::GrantStatus interval_state = granted::GrantStatus::none;
    if (m.revised_known == 1)
        interval_state = interval_revised(m) ? granted::GrantStatus::revised : granted::GrantStatus::as_requested;
    out.rows[0] = {"PublishingInterval", out.texts[0],
                   m.revised_known == 1 ? std::optional<std::string_view>(out.texts[1]) : std::nullopt,
                   std::nullopt, " ms", "", interval_state, false};
    out.rows[1] = {"MaxKeepAliveCount", present(m.requested_keep_alive, out.texts[2]), present(m.revised_keep_alive, out.texts[3]),
                   std::nullopt, "", "", count_state(m.requested_keep_alive, m.revised_keep_alive), false};
    out.rows[2] = {"LifetimeCount", present(m.requested_lifetime, out.texts[4]), present(m.revised_lifetime, out.texts[5]),
                   std::nullopt, "", "", count_state(m.requested_lifetime, m.revised_lifetime), false};
}

std::vector<PropertyRow> request_rows(const PublishingModel& m) {
    std::vector<Segment> notifications{{std::to_string(m.max_notifications), 0}};
    if (m.max_notifications == 0) notifications.push_back({" no limit", 1});
    return {
        {"MaxNotificationsPerPublish", std::move(notifications)},
        {"Priority", {{std::to_string(m.priority), 0}}},
        {"PublishingEnabled", {{m.publishing_enabled != 0 ? "true" : "false", 0}}},
    };
}

std::vector<PropertyRow> session_rows(const PublishingModel& m) {
    const std::string shared = fmt::format(" shared by {} {}", m.session_subscriptions,
                                           m.session_subscriptions == 1 ? "subscription" : "subscriptions");
    std::vector<Segment> latency{{"no answers yet", 1}};
    if (m.latency_mean && m.latency_p95)
        latency = {{fmt::format("avg {} · p95 {}", latency_text(*m.latency_mean), latency_text(*m.latency_p95)), 0}};
    std::vector<Segment> last{{"none yet", 1}};
    // The republished field doubles as the presence flag: at no_message the log was empty, and
    // last_kind and last_sequence are still defaults that mean nothing.
    if (m.last_republished != no_message) last = {{last_message_text(m), 0}};
    return {
        {"Outstanding Publish", {{fmt::format("{} requests", m.outstanding), 0}, {shared, 1}}},
        {"Publish latency", std::move(latency)},
        {"Last message", std::move(last)},
        {"Republished", {{fmt::format("{} in the last minute", m.republished_messages), 0}, {" fetched again", 1}}},
    };
}

// Whole seconds and the remainder are converted apart, then summed: 1,500,000,000 ns gives 1 ×
// 1000 + 500 = 1500 ms, shown as "1.5 s". The unit is picked before rounding, so 9.96 ms prints as
// "10.0 ms".
std::string latency_text(Duration d) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    const double ms = static_cast<double>(ns / 1'000'000'000) * 1000 + static_cast<double>(ns % 1'000'000'000) / 1e6;
    if (ms < 10) return fmt::format("{:.1f} ms", ms);
    if (ms < 1000) return fmt::format("{:.0f} ms", ms);
    return fmt::format("{:.1f} s", ms / 1000);
}

// Multiplies as doubles, so a large count cannot wrap in 32 bits before whole_ms rounds it. A
// revised count of 30 at 500 ms spans 15000 ms. While the interval is unanswered the requested one
// is used.
std::optional<std::string> lifetime_text(const PublishingModel& m) {
    if (!m.revised_lifetime) return std::nullopt;
    return views::format_ms(whole_ms(static_cast<double>(*m.revised_lifetime) * effective_interval_ms(m)));
}

TextJob value_job(std::span<const Segment> segments, const tessel_ui::theme::Colours& c) {
    TextJob job;
    for (const Segment& s : segments)
        job.append(s.text, 0, tessel_ui::TextFormat::simple(value_font, s.kind == 1 ? c.text_muted : c.text));
    return job;
}

// The value is laid out before space is taken, since its wrapped height decides the row's height.
// At a width of 400 it wraps at 400 - 176 - 12 = 212; the floor of 40 keeps a narrow panel from
// giving a negative wrap width.
void property_row(Ui& ui, std::string_view label, TextJob value, tessel_ui::Colour line, tessel_ui::Colour label_colour) {
    const float width = ui.available_width();
    value.wrap.max_width = std::max(40.0f, width - value_left - 12);
    const auto laid = ui.fonts().layout(std::move(value));
    const float height = std::max(row_height, laid->size.y + 8);
    const tessel_ui::Response r = ui.allocate({width, height}, tessel_ui::Sense::Hover);
    // The space is already allocated, so a row out of view keeps its place in the layout and just
    // the painting is skipped.
    if (!r.visible) return;
    const tessel_ui::Painter p = ui.painter();
    p.line_segment({r.rect.min.x, r.rect.max.y - 0.5f}, {r.rect.max.x, r.rect.max.y - 0.5f}, {1, line});
    const auto name = ui.fonts().layout(TextJob::simple(label, label_font, label_colour));
    // The label is centred in the first 23 units and the value in the full height, so beside a
    // wrapped value the label stays level with the top.
    p.galley({r.rect.min.x + 10, std::round(r.rect.min.y + (row_height - name->size.y) / 2)}, *name, label_colour);
    p.galley({r.rect.min.x + value_left, std::round(r.rect.min.y + (height - laid->size.y) / 2)}, *laid, ui.colours().text);
}

void subscription_inspector(Ui& ui, const PublishingModel& m, std::string_view conn_name) {
    const auto& c = ui.colours();
    const auto rows = [&](const std::vector<PropertyRow>& list) {
        for (const PropertyRow& row : list) property_row(ui, row.label, value_job(row.value, c), c.divider, c.text_secondary);
    };
    ui.add_space(4);
    tessel_ui::widgets::section_header(ui, "CreateSubscription", "requested → revised", false);
    GrantedRows table;
    granted_rows(m, table);
    granted::show(ui, {table.rows, std::nullopt,
                       granted::TableForm{tessel_ui::Id::global("publishing-granted"),
                                          {{{"property", std::nullopt}, {"requested", std::nullopt}, {"granted", std::nullopt}, {"in effect", std::nullopt}, {"note", std::nullopt}}}}});
    rows(request_rows(m));
    tessel_ui::widgets::section_header(ui, "Session", conn_name, false);
    rows(session_rows(m));
    const std::array<views::HintSegment, 1> latency_hint{{{"A PublishRequest waits at the server until it has a message for it, so "
                                                    "the latency is how long requests were held: about the publishing "
                                                    "interval times the requests outstanding."}}};
    hint(ui, latency_hint);
    // Left out until the server has granted a lifetime count, as there is no span to state before
    // that.
    if (const std::optional<std::string> lifetime = lifetime_text(m)) {
        const std::array<views::HintSegment, 3> segments{{{"If "}, {*lifetime, true},
                                                   {" pass without a PublishRequest the server deletes the subscription."}}};
        hint(ui, segments);
    }
    ui.add_space(16);
}

void subscription_inspector_footer(Ui& ui) {
    ui.set_spacing({12, ui.spacing().y});
    const auto& c = ui.colours();
    const auto g = ui.fonts().layout(TextJob::simple("Requested and revised by CreateSubscription", label_font, c.text_muted));
    const tessel_ui::Response r = ui.allocate(g->size, tessel_ui::Sense::Hover);
    if (r.visible) ui.painter().galley(r.rect.min, *g, c.text_muted);
}

}  // namespace opc_ui::subscriptions::publishing
