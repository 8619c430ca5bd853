/*
 * Decides what the view tells the user about a read, as a list of notices or as the text of an
 * empty chart. read_notices puts a failure first and then takes one of three ways: a Bad page
 * status, an empty range, or the paging and gap notices. Counting Bad points walks the whole
 * result, so kept_notices stores the list in the UI memory under an id and rebuilds it when
 * notices_key differs.
 */
#include <opc_ui/history/view.hpp>

#include <opc_ui/history/chart/chart.hpp>
#include <opc_ui/history/table.hpp>
#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/codec/text/status_codes.hpp>
#include <opc_core/value.hpp>

#include <tessel_ui/context.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <variant>

namespace opc_ui::history {
namespace {

namespace h = opc_ui::history;
namespace codes = opc_core::status_codes;

// Pairs a status code, without its lower 16 bits, with a text written for history reads.
struct Explained {
    std::uint32_t code;
    std::string_view body;
};
constexpr std::array<Explained, 5> explained{{
    {codes::Bad_UserAccessDenied, "The node's AccessLevel has no HistoryRead bit, or this user may not read its history."},
    {codes::Bad_NodeIdUnknown, "The server has no node with this NodeId."},
    {codes::Bad_ContinuationPointInvalid, "The server no longer has the continuation point (the session lost it, or it timed out). Read again."},
    {codes::Bad_NoContinuationPoints, "The server has no continuation point to give: it keeps only a few per session. Release the ones you do not need."},
    {codes::Bad_HistoryOperationUnsupported, "The server does not support this read for this node: it may keep no history for it, or not implement "
                 "processed reads or this aggregate."},
}};

// Clears the lower 16 bits before the search, so 0x801F0004 still finds the entry of
// Bad_UserAccessDenied, 0x801F0000. Codes not in the table fall back to the general description,
// or to an empty text.
std::string bad_status_body(std::uint32_t status) {
    const std::uint32_t code = status & 0xFFFF'0000u;
    for (const Explained& e : explained)
        if (e.code == code) return std::string(e.body);
    return std::string(opc_core::codec::text::status_description(status).value_or(""));
}

std::string grouped(std::size_t n) { return views::format_grouped(static_cast<double>(n), 0); }

// Adds up to three notices in a fixed order: more pages waiting, the first stretch without data,
// and the count of Bad or empty points. Each depends on its own condition, so a read can show them
// all.
void paging_notices(const h::HistoryResult& r, std::vector<ReadNotice>& out) {
    // The count is of all points read so far. The page count is added from the second page on, as
    // in "2,000 values in 2 pages".
    if (r.cursor)
        out.push_back({views::CalloutKind::Info,
                       fmt::format("The server returned {} values{} and a ContinuationPoint ({} bytes).", grouped(r.points.size()),
                                   r.pages >= 2 ? fmt::format(" in {} pages", r.pages) : std::string(),
                                   r.cursor->continuation_point.size()),
                       fmt::format("Next {} reads the following page; the chart and the table hold what was read so far. "
                                   "Release unused continuation points: a server keeps only a few per session, so reading "
                                   "again or closing this tab gives this one up.",
                                   grouped(values_per_page))});
    const auto no_data = [](const h::HistoryBand& b) { return !b.bad; };
    // One notice speaks for all stretches without data: it describes the first and counts the
    // others. With three such bands it ends in "(2 more like it)".
    const auto first = std::ranges::find_if(r.shape.bands, no_data);
    if (first != r.shape.bands.end()) {
        const auto more = std::count_if(first + 1, r.shape.bands.end(), no_data);
        out.push_back({views::CalloutKind::Info,
                       fmt::format("The gap at {} is {} with no data at all (no Bad values were stored, the server simply "
                                   "has none){}.",
                                   views::format_hour_minute(first->start_ms), format_span(first->end_ms - first->start_ms),
                                   more > 0 ? fmt::format(" ({} more like it)", more) : std::string()),
                       "Gaps are drawn as bands, never as a line."});
    }
    // Counts points that cannot be drawn, which covers empty values as well as Bad ones. The test
    // is the shared drawable function, not the status alone.
    const auto bad = std::ranges::count_if(r.points, [](const h::HistoryPoint& p) { return !h::drawable(p); });
    if (bad == 0) return;
    // In a processed read each point is an interval, so the same count is worded as intervals
    // without data.
    if (processed(r))
        out.push_back({views::CalloutKind::Warning, fmt::format("{} of {} intervals have no data.", bad, r.points.size()),
                       "The server had nothing to aggregate there (Bad_NoData). They are drawn as bands; the table lists "
                       "them with their StatusCode."});
    else
        out.push_back({views::CalloutKind::Warning, fmt::format("{} of {} values are Bad or empty.", bad, r.points.size()),
                       "They are left out of the line and drawn as bands; the table lists them with their StatusCode."});
}

// What the notices depend on besides the points, which change only with a page.
struct NoticesKey {
    // Identifies the read and its points. If a notice comes to depend on another field of the
    // result, the key must gain it too, or kept_notices goes on showing the old text.
    opc_ui::history::chart::LinesKey read;
    std::size_t status = 0;
    std::string failure;
    std::uint32_t page_status = 0;
    // Adding one keeps an empty continuation point, which counts as 1, apart from having none.
    std::size_t cursor = 0;  // the continuation point's length plus one, 0 without
    friend bool operator==(const NoticesKey&, const NoticesKey&) = default;
};

// The key is empty until the first list is built. An empty optional differs from any key, so the
// first call always builds.
struct KeptNotices {
    std::optional<NoticesKey> key;
    std::vector<ReadNotice> notices;
};

NoticesKey notices_key(const h::HistoryResult& r) {
    const auto* failed = std::get_if<h::Failed>(&r.status);
    // The second argument of lines_key is a constant here, so it never causes a rebuild by itself.
    return {opc_ui::history::chart::lines_key(r, {0, 0}), r.status.index(), failed ? failed->text : std::string(),
            r.page_status, r.cursor ? r.cursor->continuation_point.size() + 1 : 0};
}

}  // namespace

// The reference points into the UI memory, and a later call with the same id may rewrite the list
// behind it.
const std::vector<ReadNotice>& kept_notices(tessel_ui::Ui& ui, tessel_ui::Id id, const h::HistoryResult& r) {
    KeptNotices& kept = ui.ctx().memory().get_or_insert(id, KeptNotices{});
    NoticesKey key = notices_key(r);
    if (kept.key != key) {
        // The list is stored before the key. Should read_notices throw, the old key stays and the
        // next call tries again.
        kept.notices = read_notices(r);
        kept.key = std::move(key);
    }
    return kept.notices;
}

std::string status_title_name(std::uint32_t status) { return opc_core::codec::text::status_code_text(status).str(); }

std::vector<ReadNotice> read_notices(const h::HistoryResult& r) {
    std::vector<ReadNotice> out;
    // A failure does not end the list: when a later page fails, the pages read before it are still
    // there and keep their own notices below.
    if (const auto* failed = std::get_if<h::Failed>(&r.status)) out.push_back({views::CalloutKind::Error, "The read failed.", failed->text});
    const bool done = std::holds_alternative<h::Done>(r.status);
    // A Bad status replaces the paging and gap notices, since the server's refusal is what matters
    // then.
    if (r.pages > 0 && opc_core::is_bad(r.page_status))
        out.push_back({views::CalloutKind::Warning, status_title_name(r.page_status) + ".", bad_status_body(r.page_status)});
    else if (r.pages > 0 && done && r.points.empty() && !r.cursor)  // with one, the server has more to give
        out.push_back({views::CalloutKind::Info, "No values in this range.",
                       fmt::format("The server answered {} for this node between these times. Try a wider range.",
                                   status_title_name(r.page_status))});
    else
        paging_notices(r, out);
    return out;
}

// The read's state is tested before page_status, because a read that is waiting or failed may have
// no page whose status could be judged.
EmptyBody empty_body(const h::HistoryResult& r) {
    if (std::holds_alternative<h::Waiting>(r.status)) return {"Reading the history", "The server is answering the HistoryRead."};
    if (std::holds_alternative<h::Failed>(r.status))
        return {"The history was not read", "The notice above says why. Fix it and press HistoryRead."};
    if (opc_core::is_bad(r.page_status)) return {"Nothing to chart", "The server refused this read; the notice above says why."};
    return {"Nothing to chart", "This read returned no values."};
}

}  // namespace opc_ui::history
