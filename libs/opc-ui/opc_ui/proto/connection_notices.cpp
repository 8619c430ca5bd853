/*
 * Turns one connection's row in the snapshot into the notices shown for it. The state tone picks
 * the branch: a connected row gets its problems, its guard and a session line, a row that is not
 * connected gets the offline notices, and the other states get one or two fixed ones. The order in
 * the returned vector is the order in which they are pushed or listed here. Everything is computed
 * afresh from the snapshot.
 */
#include <opc_ui/proto/connection_notices.hpp>

#include <opc_ui/connection_dialog/endpoints.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <optional>

namespace opc_ui::proto {

namespace {

namespace icons = tessel_ui::icons;
using halvex::ConnectionNotice;
using halvex::Tone;
using live::StateTone;

// The command comes last so that it can be left out, while the braces below follow the field order
// of ConnectionNotice, where it stands before the icon.
ConnectionNotice notice(std::string text, std::optional<std::string> label, halvex::Glyph icon, Tone level,
                        std::optional<std::string> command = std::nullopt) {
    return {std::move(text), std::move(label), std::move(command), std::string(icon), level};
}

// The command carries the row's id after its prefix: id "a1" gives "review:a1".
ConnectionNotice review_notice(const live::ConnSnapshot& row) {
    return notice("Review certificate", "Review", icons::eye, Tone::Muted, "review:" + row.id);
}

ConnectionNotice no_security_notice() {
    return notice("No security: traffic is neither signed nor encrypted", std::nullopt, icons::unlock, Tone::Muted);
}

// The connection's attention items that ask for action; information alone is not a problem.
std::optional<ConnectionNotice> problems_notice(const live::Snapshot& snapshot, std::string_view id) {
    std::size_t count = 0;
    bool error = false;
    for (const live::ConnNotice& item : snapshot.notices) {
        // Two warnings, one error and one information item of this connection count as 3, in the
        // Bad tone; without the error the tone is Warning.
        if (item.conn_id != id || item.severity == live::Severity::Information) continue;
        ++count;
        error = error || item.severity == live::Severity::Error;
    }
    if (count == 0) return std::nullopt;
    return notice(fmt::format("{} problems", count), std::nullopt, icons::alert_triangle, error ? Tone::Bad : Tone::Warning);
}

// A guard takes precedence over the missing-security notice: a read-only connection with mode 0
// gets only the read-only line here, and its lack of security shows in the session line's
// security_text.
std::optional<ConnectionNotice> guard_notice(const live::ConnSnapshot& row) {
    switch (row.guard) {
    case live::Guard::LivePlant:
        return notice("Live plant: writes and calls ask for the node name", std::nullopt, icons::lock, Tone::Muted);
    case live::Guard::ReadOnly:
        return notice("Read-only: writes and method calls are hidden", std::nullopt, icons::eye, Tone::Muted);
    case live::Guard::None: break;
    }
    if (row.mode == 0) return no_security_notice();
    return std::nullopt;
}

std::vector<ConnectionNotice> session_notices(const live::Snapshot& snapshot, const live::ConnSnapshot& row) {
    std::vector<ConnectionNotice> out;
    if (auto problems = problems_notice(snapshot, row.id)) out.push_back(std::move(*problems));
    if (auto guard = guard_notice(row)) out.push_back(std::move(*guard));
    // Added unconditionally, so a connected row has at least this notice, after the problems and
    // the guard.
    out.push_back(notice(fmt::format("{} · {}", row.is_bench ? "Serving" : "Session active", security_text(row)),
                         std::nullopt, icons::minus, row.is_bench ? Tone::LitOther : Tone::Lit));
    return out;
}

std::vector<ConnectionNotice> offline_notices(const live::ConnSnapshot& row) {
    // An offline bench gets the start command alone, without the security and offline lines.
    if (row.is_bench)
        return {notice("Start the simulator and connect to it", "Start", icons::play, Tone::Muted, "connect:" + row.id)};
    std::vector<ConnectionNotice> out;
    if (row.mode == 0) out.push_back(no_security_notice());
    out.push_back(notice("Not connected", "offline", icons::minus, Tone::Muted));
    return out;
}

}  // namespace

std::string security_text(const live::ConnSnapshot& row) {
    // Only modes 1 and 2 reach the cast and show the policy.
    if (row.mode != 1 && row.mode != 2) return "No security";
    return fmt::format("{} · {}", row.policy, connection_dialog::mode_display_name(static_cast<SecurityMode>(row.mode)));
}

std::vector<ConnectionNotice> connection_notices(const live::Snapshot& snapshot, std::string_view id) {
    const live::ConnSnapshot* row = snapshot.connection(id);
    // An id the snapshot does not list yields an empty list, not the offline notices.
    if (!row) return {};
    // Each case but NotConnected returns, so a tone added without a case of its own would get the
    // offline notices.
    switch (row->state_tone) {
    case StateTone::Connected: return session_notices(snapshot, *row);
    case StateTone::Untrusted:
        return {notice("Server certificate not trusted yet", "untrusted", icons::shield_alert, Tone::Warning),
                review_notice(*row)};
    case StateTone::Rejected:
        return {notice("Bad_SecurityChecksFailed: the server most likely does not trust this client yet", "rejected",
                       icons::shield_close, Tone::Bad),
                review_notice(*row)};
    case StateTone::LoginRefused:
        return {notice("ActivateSession refused the user token", "login refused", icons::user_2, Tone::Bad)};
    case StateTone::Connecting: return {notice("Opening the session", "connecting", icons::loader_2, Tone::Warning)};
    case StateTone::Failed:
        return {notice(row->failure.value_or("The connection failed"), "failed", icons::unplug, Tone::Bad)};
    case StateTone::NotConnected: break;
    }
    return offline_notices(*row);
}

}  // namespace opc_ui::proto
