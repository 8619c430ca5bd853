/*
 * Draws the simulator tab anew from a read-only status on each call of `show`, which runs the
 * helpers from top to bottom: serving bar, banners, faults panel, then two grids and the waiting
 * list. User input does not change the simulator here. Clicks and switches become entries in
 * `page.actions`, for the page's owner to carry out. The text builders `publisher_of`, `banners`,
 * `serving_tail` and `waiting_text` take plain data and draw nothing. Layout relies on the cursor:
 * a block drawn in its own child rect must be followed by an `advance`, or the next block lands on
 * top of it.
 */
#include <mqtt_ui/simulator/page.hpp>

#include <mqtt_ui/views/utilities.hpp>
#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/views/text.hpp>
#include <mqtt_ui/views/payload_preview.hpp>

#include <mqtt_engine/engine_command.hpp>
#include <mqtt_engine/topic_table.hpp>

#include <hvx_core/thousands.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>
#include <tessel_ui/widgets/switch.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace mqtt_ui::simulator {
namespace {

using tessel_ui::FontId;
using tessel_ui::Id;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace widgets = tessel_ui::widgets;
using mqtt_engine::sim::SimFault;
using mqtt_engine::sim::SimStatus;

// What a fault is called on its switch and in the toast that follows a flip. The views point at
// string literals, so they stay valid for the whole run.
struct FaultText {
    std::string_view name;
    std::string_view description;
};
// Indexed by the numeric value of `SimFault`, both in the faults panel and in the toast, so the
// rows must keep the order of that enum. The size comes from the engine: a row too many does not
// compile, but a missing row would compile and show an empty label.
constexpr std::array<FaultText, mqtt_engine::sim::sim_fault_count> faults{{
    {"Drop a Sparkplug message", "Every 7th DDATA is lost: the next one shows a seq gap"},
    {"Kill the edge node", "The broker publishes the node's will: NDEATH with its bdSeq"},
    {"Retained storm", "200 retained messages under bench/storm/#"},
    {"Slow consumer", "This client stops acknowledging: Receive Maximum fills up"},
    {"Broker restart", "DISCONNECT 0x8B, sessions lost, back after a moment"},
}};

bool fault_on(const SimStatus& s, SimFault f) {
    return std::find(s.faults.begin(), s.faults.end(), f) != s.faults.end();
}

// The client id comes from the negotiated session, so there is none until the connection has been
// set up. Without it the page marks no row as its own and shows no Receive Maximum banner.
std::optional<std::string> own_client(const views::PageContext& page) {
    if (!page.session || !page.session->negotiated) return std::nullopt;
    return page.session->negotiated->client_id;
}

// Draws a full-width strip at the cursor. The fill goes first because the body is painted over it,
// and the bottom border last so that it stays visible. The body gets 8 less than `height` for its
// 4 above and 4 below: a 38 band leaves 30.
void band(Ui& ui, float height, tessel_ui::Colour fill, const std::function<void(Ui&)>& body) {
    const auto& c = ui.colours();
    const Rect area{{ui.max_rect().min.x, ui.cursor().y}, {ui.max_rect().max.x, ui.cursor().y + height}};
    const tessel_ui::Painter p = ui.painter();
    p.rect_filled(area, 0, fill);
    ui.child(Rect{{area.min.x + 12, area.min.y + 4}, {area.max.x - 8, area.max.y - 4}}, body);
    p.hline(area.min.x, area.max.x, p.round_to_pixel_centre(area.max.y - 0.5f), tessel_ui::Stroke{1, c.border});
    // The child above was placed by an explicit rect, so the cursor is moved past the band here
    // for whatever follows.
    ui.advance({area.width(), height});
}

// The left side flows as a row: colour square, then one text job with the broker's address in
// monospace. The Stop button is laid out separately from the right.
void serving_bar(Ui& ui, const views::PageContext& page, const SimStatus& status) {
    const auto& c = ui.colours();
    band(ui, 38, c.panel, [&](Ui& bar) {
        bar.horizontal([&](Ui& row) {
            row.set_spacing({6, 0});
            row.add_space(4);
            const views::Rgba rgb = views::parse_hex_color(page.profile.color);
            const auto square = row.allocate({8, 8}, tessel_ui::Sense::Hover);
            row.painter().rect_filled(square.rect, 2, tessel_ui::Colour{rgb.r, rgb.g, rgb.b, rgb.a});
            TextJob job = TextJob::simple("Serving ", FontId::proportional(12), c.text);
            job.append(status.broker_url, 0, tessel_ui::TextFormat::simple(FontId::monospace(12), c.text));
            job.append(serving_tail(status), 0, tessel_ui::TextFormat::simple(FontId::proportional(12), c.text_secondary));
            // The text is laid out before space is allocated, because the row needs the galley's
            // measured size.
            const auto galley = row.fonts().layout(job);
            const auto r = row.allocate(galley->size, tessel_ui::Sense::Hover);
            row.painter().galley(r.rect.min, *galley, c.text);
        });
        // A second child over the same rect, filled from the right edge, keeps the button's place
        // independent of the length of the serving text.
        bar.child(bar.max_rect(), [&](Ui& right) {
            right.right_to_left([&](Ui& row) {
                widgets::ButtonSpec stop{.icon = "\uE167", .label = "Stop", .kind = widgets::ButtonKind::Quiet};
                if (widgets::button(row, stop).clicked_or_activated())
                    page.actions.push_back(plugin::action::Engine{mqtt_engine::EngineCommand{mqtt_engine::EngineCommand::StopSim{}}});
            });
        });
    });
}

// Title and text form one wrapped job, so the strip must be measured before it can be drawn: the
// galley's height decides the band's height.
void banner_strip(Ui& ui, const Banner& b) {
    const auto& c = ui.colours();
    const bool warning = b.kind == BannerKind::Warning;
    const tessel_ui::Colour accent = warning ? c.warn : c.link;
    TextJob job = TextJob::simple(b.title, FontId{12, tessel_ui::FontFamily::InterMedium}, c.text);
    job.append(b.text, 4, tessel_ui::TextFormat::simple(FontId::proportional(12), c.text_secondary));
    // Takes off the band's insets (12 left, 8 right), the icon (14) and the gap after it (8). With
    // 400 available the text wraps at 358; on a very narrow page it still gets 60.
    job.wrap.max_width = std::max(60.0f, ui.available_width() - 12 - 8 - 14 - 8);
    const auto galley = ui.fonts().layout(job);
    // The added 8 matches the band's vertical insets. A galley 15 high gives 23 and is raised to
    // 28; one 32 high gives 40.
    band(ui, std::max(28.0f, galley->size.y + 8), tessel_ui::chrome::mix(accent, c.panel, 0.09f), [&](Ui& inner) {
        const tessel_ui::Painter p = inner.painter();
        const auto icon = inner.fonts().layout(TextJob::simple(warning ? "\uE193" : "\uE0F9", FontId{14, tessel_ui::FontFamily::Icons}, accent));
        const ImVec2 at = inner.max_rect().min;
        p.galley({at.x, at.y + 1}, *icon, accent);
        p.galley({at.x + 14 + 8, at.y}, *galley, c.text);
    });
}

// Reports a switch through `flipped` instead of queuing the command itself, so the caller can send
// the command and its toast together. `flipped` stays empty when nothing changed, and holds one
// flip per frame, the last one drawn.
void faults_panel(Ui& pane, Id panel_id, const SimStatus& status, std::optional<std::pair<SimFault, bool>>& flipped) {
    widgets::inspector::Header header{"Faults", "test a client against them", std::nullopt};
    widgets::inspector::frame(
        pane, panel_id, header,
        [&](Ui& body) {
            body.add_space(8);
            for (std::uint8_t i = 0; i < faults.size(); ++i) {
                // A copy for this frame, read from the status. The switch may change it, but the
                // next frame starts again from what the engine reports, so a switch cannot drift
                // from the real state.
                bool on = fault_on(status, SimFault(i));
                body.horizontal([&](Ui& row) {
                    row.add_space(12);
                    if (widgets::switch_::show(row, on, faults[i].name, faults[i].description).changed) flipped = std::pair{SimFault(i), on};
                });
                body.add_space(12);
            }
            views::icon_note(body, "\uE0F9",
                      TextJob::simple("The embedded broker and the edge node run inside Halvex; nothing leaves this computer.",
                                      FontId::proportional(12), body.colours().text_secondary),
                      false);
            body.add_space(16);
        },
        [&](Ui& footer) { views::text_label(footer, "Faults apply at once", FontId::proportional(11), footer.colours().text_muted); });
}

// Built once and shared by later frames. The order is a contract with the `switch` on `cx.column`
// in `show`: moving a column here means renumbering its case there.
const std::vector<widgets::GridColumn>& topic_columns() {
    static const std::vector<widgets::GridColumn> list{
        {"topic", std::nullopt, 260, false, true}, {"publisher", std::nullopt, 100, false, false},
        {"QoS", std::nullopt, 46, true, false},    {"retained", std::nullopt, 70, false, false},
        {"msg/s", std::nullopt, 60, true, false},  {"last payload", std::nullopt, 200, false, false},
    };
    return list;
}

// The same contract as `topic_columns`, with the cells of the clients' grid in `show`.
const std::vector<widgets::GridColumn>& client_columns() {
    static const std::vector<widgets::GridColumn> list{
        {"client id", std::nullopt, 220, false, true},   {"role", std::nullopt, 150, false, false},
        {"MQTT", std::nullopt, 60, false, false},        {"keep-alive", std::nullopt, 84, true, false},
        {"subscriptions", std::nullopt, 100, true, false}, {"in flight", std::nullopt, 80, true, false},
    };
    return list;
}

}  // namespace

// The prefixes are tested before the looser word matches, so "bench/storm/temp" belongs to the
// storm fault and not to json-pub-1. A topic with both "temp" and "flow" goes to json-pub-1.
// Matching is case-sensitive, and the result points at a literal, not into `topic`.
std::string_view publisher_of(std::string_view topic) {
    if (topic.starts_with("spBv1.0/")) return "bench-edge";
    if (topic.starts_with("bench/storm/")) return "storm fault";
    if (topic.find("temp") != std::string_view::npos) return "json-pub-1";
    if (topic.find("flow") != std::string_view::npos) return "json-pub-2";
    return {};
}

std::vector<Banner> banners(const SimStatus& status, const std::optional<std::string>& client_id) {
    std::vector<Banner> out;
    if (client_id) {
        const auto own = std::find_if(status.clients.begin(), status.clients.end(), [&](const auto& c) { return c.client_id == *client_id; });
        // Queued messages keep this banner up after the fault is switched off, until the broker's
        // backlog for this client is gone. With 20 of 20 in flight and 3 queued, the text says the
        // broker holds 3 messages; with 1 queued it says "1 message".
        if (own != status.clients.end() && (fault_on(status, SimFault::SlowConsumer) || own->queued > 0))
            out.push_back({BannerKind::Warning, fmt::format("Receive Maximum reached: {} of {} QoS 1 messages unacknowledged.", own->in_flight, own->receive_maximum),
                           fmt::format("The broker may not send more QoS 1 or 2 until a PUBACK frees a slot; it holds {} message{} for this session.",
                                       own->queued, own->queued == 1 ? "" : "s")});
    }
    if (fault_on(status, SimFault::KillEdgeNode))
        out.push_back({BannerKind::Warning, "bench-edge is dead.",
                       fmt::format("NDEATH bdSeq {} came from the broker, not from the node: it is the will the node registered in CONNECT.",
                                   status.bd_seq)});
    // Read from the status's own `restarting` flag, not from the list of active faults.
    if (status.restarting)
        out.push_back({BannerKind::Information, "The broker is restarting.",
                       "It sent DISCONNECT 0x8B to every client and refuses connections for a moment; sessions are lost."});
    return out;
}

// Begins with its own separator because the serving bar appends it straight after the broker's
// address with no extra space.
std::string serving_tail(const SimStatus& s) {
    return fmt::format(" · MQTT 3.1.1 and 5 · {} clients · retained {} · {} routed", s.clients.size(), s.retained_topics.size(),
                       hvx_core::thousands::grouped(s.messages));
}

// Any kind other than `SessionExpires` is worded as a will, so a new kind of waiting entry needs
// its own branch here.
std::string waiting_text(const mqtt_engine::sim::broker::WaitingRow& e) {
    if (e.kind == mqtt_engine::sim::broker::Waiting::SessionExpires)
        return fmt::format("session of {} expires in {} s", e.client_id, e.seconds);
    return fmt::format("will of {} in {} s", e.client_id, e.seconds);
}

// A null `status` means that no simulator runs: the placeholder is drawn and the function returns,
// so the code below it can dereference `status` freely.
void show(Ui& ui, const views::PageContext& page, const SimStatus* status) {
    const auto& c = ui.colours();
    if (!status) {
        // The placeholder takes the whole page: the button goes under its text, not under the page.
        const Rect panel = widgets::empty_state(ui, "\uE0D5", "The simulator is stopped",
                                                "Start it to serve a bench broker with a Sparkplug edge node and two JSON publishers on this computer.");
        // An empty rect leaves no place to hang the button under.
        if (panel.empty()) return;
        const widgets::ButtonSpec start{.icon = "\uE13C", .label = "Start the simulator", .kind = widgets::ButtonKind::Primary};
        // Centres the button by its measured width and rounds down to a whole coordinate: a centre
        // of 400 and a width of 151 give 324.5, drawn at 324.
        const float left = std::floor(panel.centre().x - widgets::button_width(ui, start) / 2);
        ui.child(Rect{{left, panel.max.y + 14}, {ui.max_rect().max.x, ui.max_rect().max.y}}, [&](Ui& under) {
            if (widgets::button(under, start).clicked_or_activated()) page.actions.push_back(plugin::action::StartSimulator{});
        });
        return;
    }
    // The bands and grids are placed by computed heights, so default spacing between them would
    // open gaps and upset the sums below.
    ui.set_spacing({0, 0});
    serving_bar(ui, page, *status);
    const auto own = own_client(page);
    for (const Banner& b : banners(*status, own)) banner_strip(ui, b);

    std::optional<std::pair<SimFault, bool>> flipped;
    const Id panel_id = Id::global("mq-sim-faults").with(page.profile.id);
    const Rect rest = widgets::inspector::panel(ui, panel_id, [&](Ui& pane) { faults_panel(pane, panel_id, *status, flipped); });
    // Handled after the panel has been drawn. The command goes to the engine and the toast tells
    // the user what the fault does, with the same text as the switch.
    if (flipped) {
        const auto [fault, on] = *flipped;
        page.actions.push_back(plugin::action::Engine{mqtt_engine::EngineCommand{mqtt_engine::EngineCommand::SimFault{fault, on}}});
        const FaultText& told = faults[static_cast<std::size_t>(fault)];
        page.actions.push_back(
            halvex::request::ShowToast{fmt::format("{}: {}", told.name, on ? "on" : "off"), std::string(told.description), "\uE0D5",
                                       halvex::Tone::None});
    }

    // Pointers into the session's topic map, good for this call only. These are the topics this
    // connection has received, so without a session the grid is empty even though the broker runs.
    std::vector<const mqtt_engine::TopicEntry*> topics;
    if (page.session)
        for (const auto& [name, entry] : page.session->topics) topics.push_back(&entry);
    const bool slow = fault_on(*status, SimFault::SlowConsumer);
    // The Waiting block sits under the clients' grid, so the lower part makes room for both.
    const float waiting = status->waiting.empty() ? 0 : 36 + 20 * float(status->waiting.size());
    // Three clients give 24 * 3 + 60 = 132, plus 30 and a waiting block of 76, so 238. From six
    // clients on the first part stops at 200 and the grid scrolls instead of growing.
    const float lower = std::min(24.0f * float(status->clients.size()) + 60, 200.0f) + 30 + waiting;
    // The topics keep at least 80. With 300 to share and 238 wanted below, 62 would be left, so
    // the upper part takes 80 and the lower one gets 220.
    const Rect upper{rest.min, {rest.max.x, std::max(rest.min.y + 80, rest.max.y - lower)}};
    std::optional<std::size_t> clicked;
    ui.child(upper, [&](Ui& area) {
        area.set_spacing({0, 0});
        widgets::section_header(area, "Served topics", std::to_string(topics.size()), true);
        const Id grid = Id::global("mq-sim-topics").with(page.profile.id);
        const auto out = widgets::rich_grid::show(
            area, grid, grid.with("scroll"), topic_columns(), topics.size(), std::nullopt, std::nullopt, nullptr,
            [&](Ui& body, const widgets::rich_grid::CellContext& cx) {
                const mqtt_engine::TopicEntry& t = *topics[cx.row];
                const FontId mono = FontId::monospace(12.5f);
                switch (cx.column) {
                case 0: widgets::rich_grid::cell_job(cx, body.fonts(), views::topic_job(TextJob{}, t.topic, c.text, c.text_muted)); break;
                case 1: widgets::rich_grid::cell_text(cx, body.fonts(), publisher_of(t.topic), FontId::proportional(12), c.text_muted); break;
                case 2: widgets::rich_grid::cell_text(cx, body.fonts(), t.last ? std::to_string(t.last->qos) : "0", mono, c.text); break;
                case 3:
                    if (t.retained) widgets::rich_grid::icon_cell(cx, body.fonts(), "\uE259", c.text_muted, "", c.text_muted);
                    break;
                // An average over the last 30 seconds, not a momentary rate: 45 arrivals show as
                // 1.5, and a single one rounds to 0.0.
                case 4:
                    widgets::rich_grid::cell_text(cx, body.fonts(),
                                                  fmt::format("{:.1f}", double(mqtt_engine::topic_arrivals(t, page.now_ms, 30'000)) / 30.0),
                                                  mono, c.text);
                    break;
                case 5:
                    // `page.session` needs no check here, since rows exist only when the session
                    // supplied them.
                    if (t.last) widgets::rich_grid::cell_job(cx, body.fonts(), views::payload_preview(&page.session->sparkplug, t.topic, t.last->payload, c));
                    break;
                default: break;
                }
            });
        clicked = out.clicked;
    });
    // The row number is an index into `topics`, checked against this frame's list before it is
    // used.
    if (clicked && *clicked < topics.size())
        page.actions.push_back(plugin::action::Open{plugin::TabFocus{plugin::FocusKind::Topic, 0, topics[*clicked]->topic}, page.profile.id, plugin::WorkspaceTab::Topics});
    // Starts where the upper part really ended, so the two cannot overlap when the topics were
    // held at their minimum of 80.
    ui.child(Rect{{rest.min.x, upper.max.y}, rest.max}, [&](Ui& area) {
        area.set_spacing({0, 0});
        widgets::section_header(area, "Connected clients", std::to_string(status->clients.size()), false);
        const Id grid = Id::global("mq-sim-clients").with(page.profile.id);
        // Leaves the waiting block's height free at the bottom, yet keeps at least 54 for the grid
        // in a short window.
        const Rect grid_rect{{area.max_rect().min.x, area.cursor().y}, {area.max_rect().max.x, std::max(area.cursor().y + 54, area.max_rect().max.y - waiting)}};
        area.child(grid_rect, [&](Ui& g) {
            widgets::rich_grid::show(g, grid, grid.with("scroll"), client_columns(), status->clients.size(), std::nullopt, std::nullopt, nullptr,
                                     [&](Ui& body, const widgets::rich_grid::CellContext& cx) {
                                         const auto& cl = status->clients[cx.row];
                                         // False for each row while this connection has no
                                         // negotiated client id.
                                         const bool mine = own && cl.client_id == *own;
                                         const FontId mono = FontId::monospace(12.5f);
                                         switch (cx.column) {
                                         case 0: widgets::rich_grid::cell_text(cx, body.fonts(), cl.client_id, mono, c.text); break;
                                         case 1:
                                             widgets::rich_grid::cell_text(cx, body.fonts(), mine ? std::string_view("this session") : cl.role,
                                                                           FontId::proportional(12), c.text_muted);
                                             break;
                                         case 2: widgets::rich_grid::cell_text(cx, body.fonts(), cl.version, mono, c.text); break;
                                         case 3: widgets::rich_grid::cell_text(cx, body.fonts(), fmt::format("{} s", cl.keep_alive), mono, c.text); break;
                                         case 4: widgets::rich_grid::cell_text(cx, body.fonts(), std::to_string(cl.subscriptions), mono, c.text); break;
                                         case 5:
                                             // The own row adds its limit, as in "5 / 20", and
                                             // turns to the warning colour while the slow consumer
                                             // fault is on; other rows show the bare count.
                                             widgets::rich_grid::cell_text(
                                                 cx, body.fonts(), mine ? fmt::format("{} / {}", cl.in_flight, cl.receive_maximum) : std::to_string(cl.in_flight),
                                                 mono, mine && slow ? c.warn : c.text);
                                             break;
                                         default: break;
                                         }
                                     });
        });
        // `area.child` leaves the cursor where it was, so without this the Waiting heading would
        // be drawn over the grid.
        area.advance({grid_rect.width(), grid_rect.height()});
        // Leaves just this lambda, and matches the zero height reserved above when nothing waits.
        if (status->waiting.empty()) return;
        widgets::section_header(area, "Waiting", std::to_string(status->waiting.size()), false);
        for (const auto& entry : status->waiting)
            area.horizontal([&](Ui& row) {
                row.add_space(12);
                views::text_label_owned(row, waiting_text(entry), FontId::monospace(12), c.text_secondary);
            });
    });
}

}  // namespace mqtt_ui::simulator
