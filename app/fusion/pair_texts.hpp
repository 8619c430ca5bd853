// The words the tags page and the pair inspector put on a gateway check's results: the verdict's
// sentence, the callout over the pairs table, the values of a source's decodings, the hint on how
// to fix a wrong word order and the time of day of a reading. Pure and cheap.
#pragma once

#include "fusion/callout_band.hpp"
#include "fusion/row_texts.hpp"

#include <halvex/gateway_pair.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace halvex::fusion::gateway {

struct CalloutText {
    CalloutKind kind = CalloutKind::Warning;
    std::string title;
    std::string body;
};

// The callout over the pairs table: an error when some pair disagrees ("{d} of {n} pairs
// disagree."), else a warning when some published end is stale ("{s} of {n} pairs are stale."); its
// text names the first of each. None when every pair is neither.
std::optional<CalloutText> pairs_callout(std::span<const tags::PairCheck> rows);

// The result the inspector shows: the selected pair when it is among the rows, else the first that
// disagrees, else the first; none without rows.
std::optional<std::size_t> inspected_pair(std::span<const tags::PairCheck> rows,
                                          const std::optional<std::string>& selected);

// A decoding's number: exponent form with four decimals ("1.2346e7", "-5.0000e-4") from 10,000,000
// on and below 0.001 (zero aside), else rounded to one decimal with thousands commas ("1,234.6",
// "22.0"); "NaN", "inf" and "-inf" as they are.
std::string decoding_value_text(double value);

// The hint under a wrong word order `used`: names the decoding that gives the source's own value
// (within a millionth of it, at least of 1) when the source holds a number and one does.
std::string word_order_hint(const std::string& used, const std::optional<TagReading>& source,
                            std::span<const Decoding> decodings);

}  // namespace halvex::fusion::gateway
