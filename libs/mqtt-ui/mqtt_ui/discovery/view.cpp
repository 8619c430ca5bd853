// The broker discovery dialog's drawing. See view.hpp.
#include <mqtt_ui/discovery/view.hpp>

#include <mqtt_ui/dialogs/form_widgets.hpp>

#include <tessel_ui/chrome/dialog_frame.hpp>
#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/widgets/button.hpp>

#include <fmt/format.h>


#include <chrono>

namespace mqtt_ui::discovery {
namespace {

using tessel_ui::FontId;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;

constexpr std::string_view dialog_id = "mq-discover";

std::string txt_line(const ListedBroker& broker) {
    std::string out;
    for (const auto& [k, v] : broker.broker.properties) {
        if (!out.empty()) out += ' ';
        out += fmt::format("{}={}", k, v);
    }
    return out;
}

void status_line(Ui& body, const Discovery& search) {
    const auto& c = body.colours();
    if (!search.done()) {
        TextJob job;
        const auto muted = TextFormat::simple(FontId::proportional(12), c.text_muted);
        const auto mono = TextFormat::simple(FontId::monospace(12), c.text_muted);
        job.append("Searching ", 0, muted);
        job.append("_mqtt._tcp", 0, mono);
        job.append(" and ", 0, muted);
        job.append("_secure-mqtt._tcp", 0, mono);
        job.append(" over mDNS, and probing this computer\u2026", 0, muted);
        job.wrap.max_width = body.available_width();
        dialogs::text_label(body, job);
    } else if (!search.found.empty()) {
        TextJob job;
        job.append(fmt::format("{} found", search.found.size()), 0, TextFormat::simple(FontId::proportional(12), c.text));
        job.append(found_summary(search), 0, TextFormat::simple(FontId::proportional(12), c.text_muted));
        dialogs::text_label(body, job);
    } else {
        dialogs::text_label(body, TextJob::simple("No MQTT broker answered", FontId::proportional(12), c.text));
        dialogs::text_label(body, TextJob::simple("Searched _mqtt._tcp, _secure-mqtt._tcp and ports 1883, 8883 on this computer.",
                                         FontId::proportional(12), c.text_muted, std::min(560.0f, body.available_width())));
    }
    if (search.error)
        dialogs::text_label(body, TextJob::simple(fmt::format("mDNS did not run: {}", *search.error), FontId::proportional(11), c.warn,
                                         body.available_width()));
}

}  // namespace

std::string found_summary(const Discovery& search) {
    return fmt::format(" \u00b7 searched for {} s", std::chrono::duration_cast<std::chrono::seconds>(search.timeout).count());
}

void broker_card(Ui& ui, const ListedBroker& broker, const std::vector<store::Profile>& profiles, std::size_t salt,
                 DiscoveryChoice& choice) {
    const auto& c = ui.colours();
    const tessel_ui::IdScope scope{static_cast<int>(salt)};
    TextJob title;
    title.append(std::string(broker.broker.secure ? icons::lock : icons::unlock), 0,
                 TextFormat::simple(tessel_ui::FontId{12, tessel_ui::FontFamily::Icons}, c.text_secondary));
    title.append(" " + broker.broker.name, 0, TextFormat::simple(tessel_ui::FontId{12, tessel_ui::FontFamily::InterMedium}, c.text));
    title.append(fmt::format(" \u00b7 {}", source_text(broker.source)), 0, TextFormat::simple(FontId::proportional(12), c.text_muted));
    dialogs::text_label(ui, title);
    dialogs::text_label(ui, TextJob::simple(broker.broker.url(), FontId::monospace(12), c.text_secondary));
    if (!broker.broker.properties.empty())
        dialogs::text_label(ui, TextJob::simple(txt_line(broker), FontId::monospace(11), c.text_muted, ui.available_width()));
    ui.horizontal([&](Ui& row) {
        if (const store::Profile* saved = saved_profile_for(broker, profiles)) {
            const auto r = widgets::button(row, {.icon = icons::plug, .label = "Open", .small = true});
            tessel_ui::chrome::tooltip(r, fmt::format("Saved as {}", saved->name), tessel_ui::chrome::TooltipPlacement::above());
            if (r.clicked) choice = OpenSaved{saved->id};
            dialogs::text_label(row, TextJob::simple(fmt::format("saved as {}", saved->name), FontId::proportional(12), c.text_muted));
        } else if (widgets::button(row, {.icon = icons::plus, .label = "New connection\u2026", .small = true}).clicked) {
            choice = NewFromBroker{broker};
        }
    });
}

DiscoverFrame show_discover(tessel_ui::Context& ctx, const DiscoverDialog& dialog, const std::vector<store::Profile>& profiles) {
    DiscoverFrame out;
    const Discovery& search = dialog.search;
    const tessel_ui::chrome::DialogFrame frame{.id = dialog_id, .title = "Discover MQTT brokers", .icon = icons::radar, .width = 600};
    const bool dismissed = tessel_ui::chrome::show_dialog(
        ctx, frame,
        [&](Ui& body) {
            status_line(body, search);
            for (std::size_t i = 0; i < search.found.size(); ++i) broker_card(body, search.found[i], profiles, i, out.choice);
        },
        [&](Ui& footer) {
            if (widgets::button(footer, {.icon = icons::radar, .label = "Search again", .enabled = search.done()}).clicked_or_activated())
                out.search_again = true;
            if (widgets::button(footer, {.label = "Close"}).clicked_or_activated()) out.close = true;
        });
    out.close = out.close || dismissed || !std::holds_alternative<std::monostate>(out.choice);
    if (out.close) tessel_ui::chrome::forget_dialog(ctx, dialog_id);
    return out;
}

}  // namespace mqtt_ui::discovery
