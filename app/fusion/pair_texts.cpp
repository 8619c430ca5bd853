/*
 * Turns the outcomes of a gateway check into words and picks the row to show in detail. The
 * callout and the row choice scan the pairs with the same outcome test, so the pair whose verdict
 * the callout quotes first is also the one inspected when nothing is selected and some pair
 * disagrees. The number and hint functions work on one source's decodings. Nothing here keeps
 * state between calls.
 */
#include "fusion/pair_texts.hpp"

#include "fusion/gateway.hpp"

#include "fmt/display.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace halvex::fusion::gateway {
namespace {

bool is_disagree(const tags::PairCheck& row) { return std::holds_alternative<halvex::outcome::Disagree>(row.outcome); }
// Stale is read from the outcome, not from the row's status field.
bool is_stale(const tags::PairCheck& row) {
    return std::holds_alternative<halvex::outcome::PublishedMissing>(row.outcome);
}

// "1.2346e+07" as "1.2346e7", "5.0000e-04" as "5.0000e-4".
std::string short_exponent(std::string text) {
    const std::size_t e = text.find('e');
    if (e == std::string::npos) return text;
    std::string mantissa = text.substr(0, e);
    std::string_view exponent = std::string_view(text).substr(e + 1);
    const bool negative = !exponent.empty() && exponent.front() == '-';
    // The sign is dropped here and a minus put back below, so that the loop sees digits alone. It
    // leaves the last digit, so "e+00" becomes "e0".
    if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+')) exponent.remove_prefix(1);
    while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);
    return mantissa + "e" + (negative ? "-" : "") + std::string(exponent);
}

}  // namespace

std::optional<CalloutText> pairs_callout(std::span<const tags::PairCheck> rows) {
    const auto first_disagree = std::find_if(rows.begin(), rows.end(), is_disagree);
    const auto first_stale = std::find_if(rows.begin(), rows.end(), is_stale);
    const auto d = std::count_if(rows.begin(), rows.end(), is_disagree);
    const auto s = std::count_if(rows.begin(), rows.end(), is_stale);
    if (d == 0 && s == 0) return std::nullopt;
    CalloutText out;
    if (d > 0) {
        out.kind = CalloutKind::Error;
        out.title = fmt::format("{} of {} pairs disagree.", d, rows.size());
        // A count above zero proves that first_disagree points at a row, so it needs no end check.
        out.body = verdict_text(first_disagree->outcome).value_or("") + ".";
    } else {
        out.title = fmt::format("{} of {} pairs are stale.", s, rows.size());
    }
    // Runs after either branch: with disagreeing pairs it adds a second sentence, hence the space,
    // and without them it is the whole body.
    if (s > 0) {
        out.body += fmt::format("{}{} published tag{} not been updated: {}.", d > 0 ? " " : "", s,
                                s == 1 ? " has" : "s have", verdict_text(first_stale->outcome).value_or(""));
    }
    return out;
}

std::optional<std::size_t> inspected_pair(std::span<const tags::PairCheck> rows,
                                          const std::optional<std::string>& selected) {
    if (rows.empty()) return std::nullopt;
    if (selected) {
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const tags::PairCheck& r) { return r.id == *selected; });
        if (it != rows.end()) return std::size_t(it - rows.begin());
    }
    const auto disagree = std::find_if(rows.begin(), rows.end(), is_disagree);
    return disagree != rows.end() ? std::size_t(disagree - rows.begin()) : 0;
}

std::string decoding_value_text(double value) {
    // Must come first: infinity would pass the size test below and be formatted as an exponent.
    if (!std::isfinite(value)) return display::number_text(value);
    const double magnitude = std::abs(value);
    if (magnitude >= 10'000'000.0 || (value != 0 && magnitude < 0.001))
        return short_exponent(fmt::format("{:.4e}", value));
    // 1234.56 becomes 12345.6, rounds to 12346 and gives 1234.6; a whole number whose text has no
    // point gets ".0".
    std::string text = display::number_text(std::round(value * 10) / 10);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string word_order_hint(const std::string& used, const std::optional<TagReading>& source,
                            std::span<const Decoding> decodings) {
    std::optional<std::string> reproduces;
    const Reading* reading = source ? std::get_if<Reading>(&*source) : nullptr;
    if (const std::optional<double> x = reading ? halvex::number_of(reading->value) : std::nullopt) {
        // The floor of 1 keeps the bound from vanishing near zero: a source of 250 allows 0.00025,
        // one of 0.2 allows 0.000001. The first decoding within it wins, and NaN on either side
        // matches nothing.
        const double bound = std::max(std::abs(*x), 1.0) * 0.000001;
        const auto found = std::find_if(decodings.begin(), decodings.end(),
                                        [&](const Decoding& d) { return std::abs(d.value - *x) <= bound; });
        if (found != decodings.end()) reproduces = found->label;
    }
    if (reproduces)
        return fmt::format("Fix it in the gateway's tag configuration (word order {} → {}), not here: the device answers "
                           "correctly.",
                           used, *reproduces);
    return fmt::format("Fix it in the gateway's tag configuration (word order {}), not here: the device answers correctly.",
                       used);
}

}  // namespace halvex::fusion::gateway
