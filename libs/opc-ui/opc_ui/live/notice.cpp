#include <opc_ui/live/notice.hpp>

#include <opc_ui/views/texts.hpp>

#include <hvx_core/host_port.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/value.hpp>

#include <tessel_ui/icons.hpp>

#include <algorithm>

namespace opc_ui::live {

halvex::request::ShowToast toast(std::string title, std::string body, std::string_view icon) {
    return {std::move(title), std::move(body), std::string(icon), ToastTone::None};
}

void warning_notice(Requests& requests, std::string title, std::string detail) {
    requests.emplace_back(halvex::request::ShowToast{std::move(title), std::move(detail),
                                                     std::string(tessel_ui::icons::alert_triangle), ToastTone::Warning});
}

void move_notices(std::vector<halvex::request::ShowToast>& notices, Requests& requests) {
    for (auto& notice : notices) requests.emplace_back(std::move(notice));
    notices.clear();
}

// --- The attention notices of the rows

namespace {

constexpr std::uint64_t clock_tolerance_ms = 2000;

std::string address(const ConnSnapshot& row) { return hvx_core::host_port(row.host, row.port); }

// The item notices of one subscription: every Bad item, the first Uncertain one, and the first Good
// one whose source clock is more than 2 s off the server's while `clock_reported` is false. One
// server's items share their source clock, however many subscriptions they are in, so the caller
// keeps that flag for the whole connection: its clock is one problem, not one per subscription.
template <class Add>
void item_notices(const items::SubscriptionRow& sub, bool& clock_reported, Add&& add) {
    bool uncertain_reported = false;
    for (const items::SnapshotItem& entry : sub.items) {
        const items::ItemRow& item = *entry;
        if (opc_core::is_bad(item.status)) {
            add(opc_core::codec::text::status_code_text(item.status).str(), items::item_label(item),
                std::string(opc_core::codec::text::status_description(item.status).value_or("")), Severity::Warning);
        } else if (opc_core::is_uncertain(item.status)) {
            if (uncertain_reported) continue;
            uncertain_reported = true;
            add(opc_core::codec::text::status_code_text(item.status).str(), items::item_label(item),
                entry.stale ? "No update for " + views::format_age(entry.age_ms)
                           : std::string(opc_core::codec::text::status_description(item.status).value_or("")),
                Severity::Warning);
        } else if (!clock_reported && item.server_time_ms != 0) {
            const bool behind = item.time_ms < item.server_time_ms;
            // Unsigned, so that no difference of two 64-bit times can overflow.
            const std::uint64_t gap = behind ? static_cast<std::uint64_t>(item.server_time_ms) - static_cast<std::uint64_t>(item.time_ms)
                                             : static_cast<std::uint64_t>(item.time_ms) - static_cast<std::uint64_t>(item.server_time_ms);
            if (gap <= clock_tolerance_ms) continue;
            clock_reported = true;
            add("Source clock " + std::to_string((gap + 500) / 1000) + " s " + (behind ? "behind" : "ahead of") +
                    " the server",
                items::item_label(item), "SourceTimestamp and ServerTimestamp differ", Severity::Information);
        }
    }
}

}  // namespace

std::vector<ConnNotice> row_notices(const std::vector<ConnSnapshot>& rows) {
    std::vector<ConnNotice> notices;
    for (const auto& row : rows) {
        const NoticeTarget server{row.id, std::nullopt};
        const auto add = [&](std::string title, std::string subject, std::string detail, NoticeTarget target,
                             Severity severity) {
            notices.push_back({std::move(title), std::move(subject), std::move(detail), row.id, std::move(target), severity});
        };
        switch (row.state_tone) {
        case StateTone::Untrusted:
            add("Certificate waits for review", address(row),
                "Nothing was sent after GetEndpoints; trust or reject the server's certificate", server, Severity::Warning);
            break;
        case StateTone::Rejected:
        case StateTone::LoginRefused:
        case StateTone::Failed:
            add(row.state_text, address(row),
                row.failure.value_or("The engine will not retry until the connection is started again"), server,
                Severity::Error);
            break;
        case StateTone::Connecting:
            add(row.state_text, address(row), "The session is not active yet", server, Severity::Information);
            break;
        case StateTone::Connected:
        case StateTone::NotConnected: break;
        }
        if (row.server_facts)
            for (const auto& text : row.server_facts->adjusted_settings)
                add("Connection setting adjusted", address(row), text, server, Severity::Information);
        if (row.state_tone != StateTone::Connected) continue;
        bool clock_reported = false;
        for (const auto& sub : row.subscriptions) {
            const NoticeTarget items{row.id, sub.sub_id};
            if (sub.requested_ms != sub.revised_ms)
                add("Publishing interval revised", sub.name,
                    "Requested " + std::to_string(sub.requested_ms) + " ms, the server granted " +
                        std::to_string(sub.revised_ms) + " ms",
                    items, Severity::Information);
            item_notices(sub, clock_reported, [&](std::string title, std::string subject, std::string detail, Severity severity) {
                add(std::move(title), std::move(subject), std::move(detail), items, severity);
            });
        }
    }
    std::stable_sort(notices.begin(), notices.end(),
                     [](const auto& a, const auto& b) { return a.severity < b.severity; });
    return notices;
}

}  // namespace opc_ui::live
