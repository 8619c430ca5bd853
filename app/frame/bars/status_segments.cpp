#include "frame/bars/status_segments.hpp"

#include "app_helpers/colour.hpp"
#include "model/lookups.hpp"

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace halvex::frame {
namespace {

namespace sb = tessel_ui::chrome::statusbar;
namespace icons = tessel_ui::icons;
using tessel_ui::Colour;

const char* plural(std::size_t n) { return n == 1 ? "" : "s"; }

const tessel_ui::theme::Colours& colours(bool dark) { return dark ? tessel_ui::theme::DARK : tessel_ui::theme::LIGHT; }

Segment text_segment(std::string label) {
    Segment s;
    s.kind = sb::Label{};
    s.text = std::move(label);
    return s;
}

Segment button(std::string label, std::string_view icon, std::string id) {
    Segment s;
    s.kind = sb::Button{};
    s.text = std::move(label);
    s.icon = std::string(icon);
    s.id = std::move(id);
    return s;
}

// The action of a protocol item: its command when it has one and the tab has a plug-in.
StatusAction item_action(const StatusSegment& item, std::optional<std::size_t> plugin) {
    if (item.command && plugin) return status_action::Command{*item.command, *plugin};
    return status_action::None{};
}

}  // namespace

std::string connected_text(std::span<const ConnectionSummary> connections) {
    const auto up = std::count_if(connections.begin(), connections.end(), [](const auto& c) { return c.up(); });
    return ::fmt::format("{} of {} connected", up, connections.size());
}

std::string problems_text(std::size_t problems) { return ::fmt::format("{} problem{}", problems, plural(problems)); }

std::string summary_text(std::span<const ConnectionSummary> connections, std::size_t plugins) {
    std::vector<std::string_view> sites;
    sites.reserve(connections.size());
    for (const auto& c : connections) sites.push_back(c.site);
    std::sort(sites.begin(), sites.end());
    const std::size_t site_count = std::size_t(std::unique(sites.begin(), sites.end()) - sites.begin());
    return ::fmt::format("{} connection{} · {} site{} · {} protocol{}", connections.size(), plural(connections.size()),
                       site_count, plural(site_count), plugins, plural(plugins));
}

std::pair<std::string, std::size_t> notation_label(const NotationChoice& notation) {
    for (std::size_t i = 0; i < notation.options.size(); ++i)
        if (notation.options[i].id == notation.current) return {notation.options[i].label, i};
    if (!notation.options.empty()) return {notation.options.front().label, 0};
    return {std::string(), 0};
}

Segment to_segment(const StatusSegment& item, bool dark) {
    const auto& c = colours(dark);
    Segment s;
    if (item.tone == Tone::Lit || item.tone == Tone::LitOther)
        s.kind = sb::Status{true, false};
    else if (item.command) {
        s.kind = sb::Button{};
        s.id = "protocol";
    } else
        s.kind = sb::Label{};
    s.text = item.text;
    if (!item.icon.empty()) s.icon = std::string(item.icon);
    s.mono = item.mono;
    s.min_window_width = item.min_width;
    switch (item.tone) {
        case Tone::Muted: s.text_colour = c.text_muted; break;
        case Tone::Good: s.icon_colour = c.good; break;
        case Tone::Warning: s.icon_colour = c.warn; break;
        case Tone::Bad:
            s.icon_colour = c.bad;
            s.text_colour = c.bad;
            break;
        default: break;
    }
    return s;
}

StatusBarModel status_segments(const StatusInputs& in) {
    const auto& c = colours(in.dark);
    StatusBarModel out;
    auto add = [&out](Segment s, StatusAction a) {
        out.segments.push_back(std::move(s));
        out.actions.push_back(std::move(a));
    };

    // Who the user works on.
    if (in.active) {
        Segment s;
        s.kind = sb::Metric{Colour::argb(parse_hex_colour(in.active->color)),
                            in.info.text.empty() ? std::nullopt : std::optional<std::string>(in.info.text), true, true};
        s.text = in.active->name;
        s.shrink = sb::Shrink{0, 1};
        add(std::move(s), status_action::ConnectionMenu{});
    } else {
        Segment s;
        s.kind = sb::Metric{std::nullopt, std::string(in.project_file_name), false, true};
        s.text = "Workspace";
        add(std::move(s), status_action::None{});
    }

    add(button(connected_text(in.connections), icons::plug, "count"), status_action::SwitchMenu{});
    for (const StatusSegment& item : in.info.left) add(to_segment(item, in.dark), item_action(item, in.plugin));

    Segment problems = button(problems_text(in.problems), icons::alert_triangle, "problems");
    problems.icon_colour = in.problems == 0 ? c.text_muted : c.bad;
    add(std::move(problems), status_action::ShowProblems{});

    if (in.active && in.active->read_only) {
        Segment s = text_segment("Read-only");
        s.icon = std::string(icons::eye);
        s.min_window_width = 960;
        add(std::move(s), status_action::None{});
    } else if (in.active && in.active->live_plant) {
        Segment s = text_segment("Live plant: " +
                                 (in.info.live_label.empty() ? std::string("writes ask for the name") : in.info.live_label));
        s.icon = std::string(icons::lock);
        s.icon_colour = c.bad;
        s.text_colour = tessel_ui::chrome::mix(c.bad, c.text, 0.7f);
        s.fill = c.bad.multiply(0.11f);
        s.min_window_width = 960;
        s.extra = 2;
        add(std::move(s), status_action::None{});
    }

    Segment spacer;
    spacer.kind = sb::Spacer{};
    add(std::move(spacer), status_action::None{});

    if (!in.active) {
        Segment s = text_segment(summary_text(in.connections, in.plugins));
        s.min_window_width = 960;
        add(std::move(s), status_action::None{});
    } else {
        for (const StatusSegment& item : in.info.right) {
            Segment s = to_segment(item, in.dark);
            s.shrink = sb::Shrink{64, 0};
            add(std::move(s), item_action(item, in.plugin));
        }
    }

    if (in.notation) {
        auto [label, current] = notation_label(*in.notation);
        out.notation_current = current;
        add(button(std::move(label), icons::hash, "notation"), status_action::Notation{});
        out.notation = *in.notation;
    }
    // Several protocol buttons must not share one interaction identity, or hovering or clicking one
    // would act on all of them: each is told apart by its place in the bar.
    for (std::size_t i = 0; i < out.segments.size(); ++i)
        if (out.segments[i].id == "protocol") *out.segments[i].id += ::fmt::format("-{}", i);
    if (in.active) out.active = *in.active;
    out.plugin = in.plugin;
    return out;
}

StatusBarModel status_bar_model(const Registry& registry, const model::TabStrip& tabs,
                                std::string_view project_file_name, bool dark) {
    StatusInputs in;
    std::optional<ConnectionSummary> active;
    std::optional<NotationChoice> notation;
    if (const model::Tab* tab = tabs.active()) {
        active = model::active_connection(registry, tabs);
        if (tab->key.target)
            in.plugin = registry.index_of_connection(*tab->key.target);
        else if (tab->key.protocol)
            in.plugin = registry.index_of_kind(*tab->key.protocol);
        if (Protocol* plugin = in.plugin ? registry.plugin(*in.plugin) : nullptr) {
            if (active) in.info = model::status_info(plugin->status_bar(&*active, tab->key));
            notation = plugin->notation_options();
        }
    }
    in.active = active ? &*active : nullptr;
    in.notation = notation ? &*notation : nullptr;
    in.connections = registry.connections();
    in.problems = model::problem_count(registry);
    in.plugins = registry.plugins().size();
    in.project_file_name = project_file_name;
    in.dark = dark;
    return status_segments(in);
}

}  // namespace halvex::frame
