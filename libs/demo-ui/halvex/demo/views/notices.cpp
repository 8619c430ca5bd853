/*
 * Picks a connection's notices by the first rule that fits: a canned failure for its id, then a
 * lone "Not connected" if it is not live, else a list built up in a fixed order. Three small
 * builders fill the records: one for a plain remark, one that adds a label and one that adds a
 * label and a command.
 */
#include <halvex/demo/views/notices.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace halvex::demo {
namespace {

namespace icons = tessel_ui::icons;

ConnectionNotice line(std::string text, Glyph icon, Tone tone) {
    return ConnectionNotice{std::move(text), std::nullopt, std::nullopt, std::string(icon), tone};
}

ConnectionNotice marked(std::string text, std::string label, Glyph icon, Tone tone) {
    return ConnectionNotice{std::move(text), std::move(label), std::nullopt, std::string(icon), tone};
}

ConnectionNotice button(std::string text, std::string label, std::string command) {
    return ConnectionNotice{std::move(text), std::move(label), std::move(command), std::string(icons::refresh_cw),
                            Tone::Muted};
}

// The connections whose first connect fails: the failure and the button that deals with it.
std::optional<std::vector<ConnectionNotice>> canned_failure(std::string_view id) {
    if (id == "pump")
        return std::vector{marked("Connection refused", "refused", icons::alert_circle, Tone::Bad),
                           button("Retry: a first connect that fails waits for you", "Retry", "retry:pump")};
    if (id == "gw2") {
        auto review = button("Review certificate", "Review", "review:gw2");
        // The builder gives its notices the refresh icon, so it is replaced here, before the
        // notice is moved into the list.
        review.icon = std::string(icons::eye);
        return std::vector{
            marked("Server certificate not trusted yet", "untrusted", icons::shield_alert, Tone::Warning),
            std::move(review)};
    }
    if (id == "pal")
        return std::vector{marked("ERR Bad_SecurityChecksFailed: the server most likely does not trust this client yet",
                                  "rejected", icons::shield_close, Tone::Bad),
                           button("Retry", "Retry", "retry:pal")};
    return std::nullopt;
}

}  // namespace

std::vector<ConnectionNotice> connection_notices(const fixture::DemoConnection& connection,
                                                 std::span<const ProblemRow> problems) {
    // Comes before the live() test, so these ids show their failure whatever state the connection
    // is in.
    if (auto failure = canned_failure(connection.id)) return std::move(*failure);
    if (!connection.live()) return {marked("Not connected", "offline", icons::unplug, Tone::Muted)};

    std::vector<ConnectionNotice> out;
    // With two warnings and one Info row for this connection and a warning for another, the count
    // is 2 and the line reads "2 problems"; a count of 1 drops the "s", and 0 adds no line.
    const auto counted = std::count_if(problems.begin(), problems.end(), [&](const ProblemRow& p) {
        return p.connection_id == connection.id && p.level != ProblemLevel::Info;
    });
    if (counted > 0)
        out.push_back(
            line(fmt::format("{} problem{}", counted, counted == 1 ? "" : "s"), icons::alert_triangle, Tone::Warning));
    if (connection.id == "linea")
        out.push_back(
            line(fmt::format("Through the SSH bastion {}", fixture::hosts::bastion), icons::network, Tone::Muted));
    // Read-only wins: a connection that is also a live plant gets this line alone, since the other
    // one speaks of writes that are hidden here.
    if (connection.read_only)
        out.push_back(line("Read-only: writes are hidden", icons::eye, Tone::Muted));
    else if (connection.live_plant)
        out.push_back(line("Live plant: writes ask for the name", icons::lock, Tone::Muted));
    if (connection.id == "uasim" || connection.id == "mqsim")
        out.push_back(line("No security: traffic is neither signed nor encrypted", icons::unlock, Tone::Muted));
    // Added without a condition, so the list for a live connection is not empty even when no
    // remark applies. Only the Serving state takes the LitOther tone.
    out.push_back(
        line(connection.status, icons::minus, connection.state == LinkState::Serving ? Tone::LitOther : Tone::Lit));
    return out;
}

}  // namespace halvex::demo
