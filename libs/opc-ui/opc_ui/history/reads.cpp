/*
 * Drives history reads against the engine without blocking: each call sends what is due, looks for
 * an answer and returns. step_reads takes one form through starting a query, ending paging,
 * releasing continuation points, asking for the next page and taking an answer. The form carries
 * the state between calls, and a result's in_flight marks the one request it waits for.
 * Continuation points to give back gather in to_release, and the releases sent are remembered
 * until settle_releases drops them. The second half turns an answered page into points, table
 * lines and decimals.
 */
#include <opc_ui/history/flow.hpp>

#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/operations/requests.hpp>
#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/text/datetime.hpp>
#include <opc_core/codec/text/datetime_scale.hpp>
#include <opc_core/codec/text/value.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace opc_ui::history {
namespace {

using opc_core::codec::text::unix_ms_of_ticks;
namespace engine = opc_engine::engine;
namespace shared = opc_engine::engine::shared;
using Clock = std::chrono::steady_clock;

// How long a release's answer is looked for: releases of a session that went are never answered.
constexpr std::chrono::minutes release_answer_limit{1};

// The limit of a write with read-back (two service calls and a margin) is ample for one read too.
std::chrono::milliseconds answer_limit(const live::EngineView& live, std::string_view profile) {
    return operations::write_answer_limit(live, profile);
}

// Never negative: a now at or before the sending time counts as 0.
std::uint64_t elapsed_ms(Clock::time_point sent_at, Clock::time_point now) {
    if (now <= sent_at) return 0;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - sent_at).count();
    return static_cast<std::uint64_t>(std::max<std::int64_t>(0, ms));
}

// The result's continuation point joins those to give back.
void give_back(history::HistoryForm& form) {
    // Moves the point into to_release and then resets the optional, which a move alone would leave
    // engaged. Nothing is sent here; release does that. Without a result or a point it does
    // nothing, so callers need not check.
    if (!form.result || !form.result->cursor) return;
    form.to_release.push_back(std::move(*form.result->cursor));
    form.result->cursor.reset();
}

void release(history::HistoryForm& form, std::string_view profile, const live::EngineView& live, Clock::time_point now,
             std::vector<SentRelease>& releases) {
    // The list is emptied before the session is looked up, so without a session the points are
    // dropped and not kept for a later one.
    std::vector<engine::HistoryCursor> cursors = std::exchange(form.to_release, {});
    const auto conn = operations::available_conn(live, profile);
    if (!conn) return;  // the session has gone, and its continuation points with it
    for (engine::HistoryCursor& cursor : cursors) {
        const opc_engine::RequestId request = operations::send_request(*live.engine, [&](opc_engine::RequestId id) {
            // The point is moved into the command, so this builder can serve just one call per
            // cursor.
            return engine::HistoryRelease{*conn, id, std::move(cursor)};
        });
        // Remembered so that settle_releases can mark the answer as taken when it comes.
        releases.push_back({request, now});
    }
}

// Two queries of one node over one range (an Average, then a Maximum) can bring as many points:
// the serial is what tells their results apart, for what a view keeps between frames for a result.
std::uint64_t next_serial() {
    // The first serial handed out is 1, which leaves 0 free. The atomic counter keeps serials
    // distinct even if results were made on several threads.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

// Turns the request into the command for its kind and returns the id under which take_answer later
// looks for the page.
opc_engine::RequestId send_query(const live::EngineView& live, opc_engine::ConnId conn, const HistoryRequest& run) {
    return operations::send_request(*live.engine, [&](opc_engine::RequestId id) -> engine::Command {
        if (const auto* p = std::get_if<engine::ProcessedDetails>(&run.details))
            return engine::HistoryReadProcessed{conn, id, run.node, p->start, p->end, p->interval_ms, p->aggregate};
        const auto& r = std::get<engine::RawDetails>(run.details);
        return engine::HistoryReadRaw{conn, id, run.node, r.start, r.end, r.max_values, r.return_bounds};
    });
}

// Needs form.run to be set. The request is moved out and cleared first, so one press starts one
// query. The old result is replaced even without a session, so the form then shows the failure and
// not the former values.
void start_query(history::HistoryForm& form, std::string_view profile, const live::EngineView& live, Clock::time_point now,
                 std::vector<SentRelease>& releases) {
    HistoryRequest run = std::move(*form.run);
    form.run.reset();
    give_back(form);
    release(form, profile, live, now, releases);  // before the new query, so the server has room for it
    HistoryResult result;
    result.serial = next_serial();
    if (const auto conn = operations::available_conn(live, profile)) {
        // The query is sent before the fields below are moved out of run, because send_query still
        // reads the node and the details.
        result.in_flight = InFlight{send_query(live, *conn, run), now};
        result.status = Waiting{};
    } else {
        result.status = Failed{std::string(no_session)};
    }
    result.node_text = std::move(run.node_text);
    result.node = std::move(run.node);
    result.details = std::move(run.details);
    form.result = std::move(result);
    form.selection.reset();  // it marked a point or gap of the result replaced
}

// Paging ends when the user says so or when the page shows another node than the result's. A next
// page in flight uses the continuation point: the request to stop waits for its answer.
void stop_paging(history::HistoryForm& form) {
    // Without a result there is no paging to end, so the request is dropped and cannot hit a later
    // result.
    if (!form.result) form.stop_paging = false;
    // While a request is in flight the flag stays set, and a later step acts on it once the answer
    // is in.
    if (!form.result || form.result->in_flight) return;
    // Compares the node now typed in the form with the one the result was read for. Changing it
    // gives the continuation point back even if the user did not ask for that.
    if (form.stop_paging || query_node_text(form.node) != form.result->node_text) give_back(form);
    form.stop_paging = false;
}

void next_page(history::HistoryForm& form, std::string_view profile, const live::EngineView& live, Clock::time_point now) {
    // The flag is cleared at once, so a press that cannot be served now does not fire later.
    if (!std::exchange(form.next_page, false)) return;
    HistoryResult* result = form.result ? &*form.result : nullptr;
    // A result that is waiting already has its request out. Without a continuation point there is
    // no page to ask for.
    if (!result || std::holds_alternative<Waiting>(result->status) || !result->cursor) return;
    const auto conn = operations::available_conn(live, profile);
    if (!conn) {
        result->status = Failed{std::string(no_session)};
        return;
    }
    const opc_engine::RequestId request = operations::send_request(*live.engine, [&](opc_engine::RequestId id) {
        // The point is copied, so the result still holds it while the request is out. apply_page
        // replaces it with the new one, and on a timeout take_answer can still give it back.
        return engine::HistoryReadNext{*conn, id, *result->cursor};
    });
    result->in_flight = InFlight{request, now};
    result->status = Waiting{};
}

// Needs form.result to be present. Clears in_flight as well as setting the failure, otherwise the
// next step would go on looking for the answer.
void stop_waiting(history::HistoryForm& form, std::string text) {
    form.result->in_flight.reset();
    form.result->status = Failed{std::move(text)};
}

// Ends the wait in one of four ways: the session is gone, the time limit is reached, a page
// arrived, or an answer came that is not a page. As long as there is no answer within the limit,
// it changes nothing.
void take_answer(history::HistoryForm& form, std::string_view profile, const live::EngineView& live, Clock::time_point now) {
    if (!form.result || !form.result->in_flight) return;
    HistoryResult& result = *form.result;
    // A copy, because in_flight is reset below while the request id and the sending time are still
    // needed.
    const InFlight sent = *result.in_flight;
    if (!operations::available_conn(live, profile)) {
        result.cursor.reset();  // it lived in the session
        return stop_waiting(form, std::string(session_gone));
    }
    const operations::Answer<shared::HistoryPage> answer = operations::look_up_answer<shared::HistoryPage>(live, sent.request);
    if (std::holds_alternative<operations::NotYet>(answer)) {
        const std::chrono::milliseconds limit = answer_limit(live, profile);
        // The limit itself counts as too late, which matches the moment give_up_time reports.
        if (now - sent.sent_at < limit) return;
        give_back(form);  // the server may still hold it
        return stop_waiting(form, fmt::format("No answer came within {}: the history read was given up.",
                                              views::format_ms(static_cast<std::uint32_t>(limit.count()))));
    }
    // Once the answer is marked and in_flight cleared, the following steps return at the top and
    // do not apply the same page twice.
    operations::mark_taken(live, sent.request);
    result.in_flight.reset();
    result.elapsed_ms = elapsed_ms(sent.sent_at, now);
    if (const auto* page = std::get_if<shared::HistoryPage>(&answer)) return apply_page(result, *page);
    if (const auto* failed = std::get_if<operations::EngineFailed>(&answer)) {
        // The points and the continuation point already held stay in the result, so a failed next
        // page does not lose the earlier ones.
        result.status = Failed{failed->text()};
        return;
    }
    result.status = Failed{std::string(operations::failure::something_else)};
}

}  // namespace

// Drops the forms of pages that were open once and no longer are, giving their continuation points
// back first.
void forget_closed_pages(HistoryStore& store, const live::EngineView& live, std::span<const std::string> open,
                         Clock::time_point now) {
    auto& forms = store.histories;
    for (auto it = forms.begin(); it != forms.end();) {
        const bool is_open = std::ranges::find(open, it->first) != open.end();
        // Stays true once the page has been seen open. A form that has not been shown yet is kept,
        // so one prepared ahead of its page survives.
        it->second.shown = it->second.shown || is_open;
        if (!it->second.shown || is_open) {
            ++it;
            continue;
        }
        give_back(it->second);
        // Must come before the erase, which destroys the form together with its to_release list.
        release(it->second, it->first, live, now, store.releases);
        it = forms.erase(it);  // an export dialog still open goes with it, and its answer is never used
    }
}

// The order of the steps matters. A new query comes first and replaces the result the others work
// on. stop_paging runs before release, so a point given back goes out in the same step, and before
// next_page, which then finds no point if both were asked for. A point that take_answer gives back
// on a timeout waits for the next step.
void step_reads(history::HistoryForm& form, std::string_view profile, const live::EngineView& live, Clock::time_point now,
                std::vector<SentRelease>& releases) {
    if (form.run) start_query(form, profile, live, now, releases);
    stop_paging(form);
    release(form, profile, live, now, releases);
    next_page(form, profile, live, now);
    take_answer(form, profile, live, now);
}

// The earliest deadline among the waiting reads, or nullopt when none waits. With reads sent at 0
// s and 3 s and a limit of 10 s for both, it is 10 s. A caller can use it to know when step_reads
// has to run again though no answer came.
std::optional<Clock::time_point> give_up_time(const HistoryStore& store, const live::EngineView& live) {
    std::optional<Clock::time_point> first;
    for (const auto& [profile, form] : store.histories) {
        if (!form.result || !form.result->in_flight) continue;
        const Clock::time_point at = form.result->in_flight->sent_at + answer_limit(live, profile);
        if (!first || at < *first) first = at;
    }
    return first;
}

// Forgets a release when its answer is in, marking that answer as taken, or when the limit has
// passed. What the answer says is not looked at.
void settle_releases(std::vector<SentRelease>& releases, const live::EngineView& live, Clock::time_point now) {
    std::erase_if(releases, [&](const SentRelease& sent) {
        if (operations::has_answer(live, sent.request)) {
            operations::mark_taken(live, sent.request);
            return true;
        }
        return now - sent.sent_at >= release_answer_limit;
    });
}

namespace {

constexpr std::int32_t most_decimals = 4;

// Fills the point from a single value. Numbers set numeric and value and leave text alone; the
// other kinds set text and leave numeric unset, which is what keeps a unit from being shown after
// them.
void describe_scalar(HistoryPoint& point, const opc_core::Variant& scalar) {
    if (const auto number = opc_core::numeric_value(scalar)) {
        point.numeric = true;
        point.value = *number;
        if (const auto* i = std::get_if<std::int64_t>(&scalar)) point.wide = *i;
        if (const auto* u = std::get_if<std::uint64_t>(&scalar)) point.wide = *u;
        return;
    }
    if (const auto* flag = std::get_if<bool>(&scalar)) {
        point.text = *flag ? "true" : "false";
        return;
    }
    if (const auto* text = std::get_if<opc_core::NullableString>(&scalar)) {
        point.text = text->value_or("String");
        return;
    }
    point.text = opc_core::codec::text::variant_type_name(scalar);
}

// Gives the power of ten just below d: 0 for 2.5 and -2 for 0.04. Saturating keeps the cast within
// the 32-bit range.
std::int32_t saturated_log10_floor(double d) {
    const double exponent = std::floor(std::log10(d));
    if (std::isnan(exponent)) return 0;
    if (exponent >= double(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    if (exponent <= double(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(exponent);
}

}  // namespace

std::optional<HistoryPoint> point_of(const opc_core::DataValue& value) {
    // The source time wins when both are present. The server time stands in for it, and a value
    // with neither cannot be placed on the time axis.
    const std::optional<std::int64_t> at = value.source_timestamp ? value.source_timestamp : value.server_timestamp;
    if (!at) return std::nullopt;
    HistoryPoint point;
    point.time_ms = unix_ms_of_ticks(*at);
    point.status = value.status.value_or(0);
    if (!value.value || value.value->is_null()) return point;
    if (const auto* scalar = value.value->scalar()) describe_scalar(point, *scalar);
    else point.text = opc_core::debug_text(*value.value);
    return point;
}

// Walks backwards because the table shows the newest row first. With points 0 to 2 and a gap
// ending at point 2, the lines are row 2, the gap, row 1, row 0.
std::vector<HistoryLine> table_lines(std::span<const HistoryPoint> points, const HistoryShape& shape) {
    std::vector<HistoryLine> lines;
    lines.reserve(points.size());
    for (std::size_t k = points.size(); k-- > 0;) {
        lines.emplace_back(RowLine{k});
        std::optional<std::size_t> gap;
        for (std::size_t b = 0; b < shape.bands.size(); ++b)
            if (!shape.bands[b].bad && shape.bands[b].end_ms == points[k].time_ms) gap = b;
        if (gap) lines.emplace_back(GapLine{*gap});
    }
    return lines;
}

std::uint8_t shape_decimals(const HistoryShape& shape) {
    if (!shape.plottable) return 2;
    const double d = shape.max - shape.min;
    if (d > 0 && std::isfinite(d)) {
        // The subtraction is done in 64 bits, as 2 minus the smallest 32-bit number would
        // overflow. A range of 0.04 gives 2 + 2 = 4 decimals, and 30 gives 1.
        const std::int64_t decimals = 2 - std::int64_t{saturated_log10_floor(d)};
        return static_cast<std::uint8_t>(std::clamp<std::int64_t>(decimals, 0, most_decimals));
    }
    // Reached when the range is zero or not finite. A flat 7 shows no decimals and a flat 7.5
    // shows 2.
    return shape.max - std::trunc(shape.max) == 0 ? 0 : 2;
}

// Appends to the points of earlier pages, then derives shape, lines and decimals again from the
// whole, because a new page can widen the range or add bands. The lines need the new shape, so the
// order is fixed.
void apply_page(HistoryResult& result, const opc_engine::engine::shared::HistoryPage& page) {
    ++result.pages;
    result.page_status = page.status;
    for (const opc_core::DataValue& value : page.values)
        if (auto point = point_of(value)) result.points.push_back(std::move(*point));
    // A page without a continuation point clears the old one, which ends the paging.
    result.cursor = page.cursor;
    result.status = Done{};
    result.shape = history_shape(result.points, shape_interval(result.details));
    result.lines = table_lines(result.points, result.shape);
    result.decimals = shape_decimals(result.shape);
}

std::optional<std::int64_t> shape_interval(const opc_engine::engine::HistoryDetails& details) {
    const auto* processed = std::get_if<opc_engine::engine::ProcessedDetails>(&details);
    if (!processed) return std::nullopt;
    const double ms = processed->interval_ms;
    // NaN fails both comparisons below and would reach the cast, so it is turned into 0 first. The
    // cast itself drops the fraction: 999.9 gives 999.
    if (std::isnan(ms)) return 0;
    if (ms >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
    if (ms <= -0x1p63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(ms);
}

}  // namespace opc_ui::history
