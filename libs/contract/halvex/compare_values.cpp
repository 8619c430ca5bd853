#include <halvex/compare_values.hpp>

#include <algorithm>
#include <cmath>

namespace halvex {
namespace {

// A NaN difference is never within a bound: the comparison below is false for NaN.
bool within(double a, double b, double bound) { return std::fabs(a - b) <= bound; }

}  // namespace

std::optional<double> number_of(const TagValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) return *b ? 1.0 : 0.0;
    if (const auto* i = std::get_if<std::int64_t>(&value)) return double(*i);
    if (const double* f = std::get_if<double>(&value)) return *f;
    return std::nullopt;
}

Comparison compare_values(std::optional<double> tolerance, const Reading* source, const Reading* published,
                          std::span<const SourceSample> history) {
    Comparison result;
    if (published && published->updated) result.age = published->read_at - *published->updated;

    if (!published) {
        result.outcome = outcome::PublishedMissing{};
        return result;
    }
    if (published->quality == Quality::Idle || published->stale) {
        result.outcome = outcome::PublishedMissing{published->detail};
        return result;
    }
    if (!source) {
        result.outcome = outcome::SourceMissing{};
        return result;
    }
    // A stale source value is an old value, not what the source holds now: were it compared, a
    // gateway stuck on the same old value would pass as a match.
    if (source->quality == Quality::Idle || source->stale) {
        result.outcome = outcome::SourceMissing{source->detail};
        return result;
    }
    auto p = number_of(published->value);
    auto s = number_of(source->value);
    if (!p || !s) {
        result.outcome = outcome::NotNumbers{};
        return result;
    }

    const double bound = tolerance.value_or(default_tolerance) + 1e-9;
    result.delta = *p - *s;

    bool agrees = std::any_of(history.begin(), history.end(),
                              [&](const SourceSample& sample) { return within(*p, sample.value, bound); }) ||
                  within(*p, *s, bound);
    if (agrees) {
        result.outcome = outcome::Agree{};
        return result;
    }

    // A looser bound to name a likely cause, such as a word order the gateway reads differently.
    const double relative = 1e-4 * std::fabs(*p);
    const double loose = std::isnan(relative) ? bound : std::max(bound, relative);
    // A decoding that gives the value it came with (the source's own word order among them) reads
    // the words as the source does, so it names no cause.
    auto matching = [&](std::span<const Decoding> decodings, double own) -> const Decoding* {
        for (const auto& d : decodings)
            if (within(*p, d.value, loose) && !within(d.value, own, loose)) return &d;
        return nullptr;
    };
    outcome::Disagree disagree;
    for (const auto& sample : history) {
        if (const Decoding* d = matching(sample.decodings, sample.value)) {
            disagree.decoded_as = d->label;
            break;
        }
    }
    if (!disagree.decoded_as) {
        if (const Decoding* d = matching(source->decodings, *s)) disagree.decoded_as = d->label;
    }
    result.outcome = std::move(disagree);
    return result;
}

}  // namespace halvex
