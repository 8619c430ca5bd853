#include "fusion/page_rows.hpp"

#include "app_helpers/rows.hpp"

#include <hvx_core/overloaded.hpp>

#include <algorithm>
#include <set>

namespace halvex::fusion::tags {
namespace {

PairStatus status_of(const halvex::Outcome& outcome) {
    return std::visit(hvx_core::overloaded{
                          [](const halvex::outcome::Agree&) { return PairStatus::Match; },
                          [](const halvex::outcome::Disagree&) { return PairStatus::Mismatch; },
                          [](const halvex::outcome::PublishedMissing&) { return PairStatus::Stale; },
                          [](const halvex::outcome::SourceMissing&) { return PairStatus::NoSource; },
                          [](const halvex::outcome::NotNumbers&) { return PairStatus::NoVerdict; },
                      },
                      outcome);
}

std::optional<registry::TagDetail> detail_of(const ResolvedTag& end, const Registry& registry) {
    if (!end.plugin || !end.reading) return std::nullopt;
    const ConnectionSummary* s = registry.summary(end.tag.connection);
    Protocol* plugin = registry.plugin(*end.plugin);
    if (!s || !plugin) return std::nullopt;
    return registry::TagDetail{*end.reading, end.tag,       s->id,   s->name,  s->initials,
                               s->color,     s->site,       s->live_plant, s->read_only, s->kind,
                               s->state,     plugin->address_text(end.tag)};
}

bool listed(const ResolvedTag& end, const Registry& registry) {
    return end.plugin && end.reading && registry.summary(end.tag.connection);
}

template <class Row>
std::optional<std::size_t> index_of(std::span<const Row> rows, std::string_view id) {
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.id == id; });
    if (it == rows.end()) return std::nullopt;
    return std::size_t(it - rows.begin());
}

}  // namespace

std::vector<ConnectionKey> connection_keys(const Registry& registry) {
    std::vector<ConnectionKey> out;
    out.reserve(registry.connections().size());
    for (const ConnectionSummary& c : registry.connections()) out.push_back({c.id, c.name, c.color, c.kind});
    return out;
}

void TagRowCache::follow(std::span<const project::ProjectTag> tags, const Registry& registry) {
    std::vector<ConnectionKey> connections = connection_keys(registry);
    if (built_ && connections == connections_seen_ && std::ranges::equal(tags, tags_seen_)) return;
    built_ = true;
    connections_seen_ = std::move(connections);
    tags_seen_.assign(tags.begin(), tags.end());
    const std::vector<TagPlugin> listed = tag_plugins(registry, tags);
    rows_ = tag_rows(registry, listed);
    tag_of_row_.clear();
    plugin_of_row_.clear();
    // tag_rows leaves out the tags whose connection has no summary: keep the same ones, in order.
    std::set<std::string_view> names;
    for (const TagPlugin& t : listed) {
        if (!registry.summary(t.tag->connection)) continue;
        tag_of_row_.push_back(std::size_t(t.tag - tags.data()));
        plugin_of_row_.push_back(t.plugin);
    }
    for (const TagValueRow& row : rows_) names.insert(row.protocol);
    protocols_ = names.size();
}

const TagValueRow& TagRowCache::fresh(std::size_t row, std::span<const project::ProjectTag> tags,
                                      const Registry& registry) {
    TagValueRow& out = rows_[row];
    const project::ProjectTag& tag = tags[tag_of_row_[row]];
    Protocol* plugin = registry.plugin(plugin_of_row_[row]);
    if (!plugin) return out;
    out.reading = registry.tag_reading(tag).value_or(TagReading{tag_state::NoValueYet{}});
    out.address = plugin->address_text(tag);
    out.has_source = plugin->describe_address(tag).has_value();
    return out;
}

std::optional<std::size_t> TagRowCache::find(std::string_view id) const {
    return index_of<TagValueRow>(rows_, id);
}

std::optional<PairCheck> pair_row(const GatewayPairRow& check, const Registry& registry) {
    auto source = detail_of(check.source_tag, registry);
    auto published = detail_of(check.published_tag, registry);
    if (!source || !published) return std::nullopt;
    PairCheck row{check.id,
                  check.label,
                  check.comparison.delta,
                  check.comparison.age,
                  status_of(check.comparison.outcome),
                  std::move(*source),
                  std::move(*published),
                  check.tolerance,
                  check.source,
                  check.published,
                  check.via,
                  check.comparison.outcome,
                  {}};
    if (const Reading* r = std::get_if<Reading>(&row.source.reading)) row.source_decodings = r->decodings;
    return row;
}

std::optional<GatewayPairRow> PairRowCache::check(std::size_t pair, const PairInputs& in) {
    const project::ProjectPair& p = pairs_seen_[pair];
    // Checked over just its two tags, found by id: a pass costs the pairs' reads, not a search of
    // every tag for every pair.
    ends_.clear();
    for (const std::string* id : {&p.source, &p.published})
        if (const auto found = first_tag_.find(*id); found != first_tag_.end()) ends_.push_back(tags_seen_[found->second]);
    std::vector<GatewayPairRow> checked = gateway::pair_rows(std::span(&p, 1), ends_, in.registry, in.history, in.now_ms);
    // A pair whose tag names a connection no plug-in lists is no result of the check.
    if (checked.empty() || !listed(checked.front().source_tag, in.registry) ||
        !listed(checked.front().published_tag, in.registry))
        return std::nullopt;
    return std::move(checked.front());
}

void PairRowCache::rebuild(const PairInputs& in) {
    pairs_seen_.assign(in.pairs.begin(), in.pairs.end());
    tags_seen_.assign(in.tags.begin(), in.tags.end());
    first_tag_.clear();
    for (std::size_t i = 0; i < tags_seen_.size(); ++i) first_tag_.try_emplace(tags_seen_[i].id, i);
    checks_.clear();
    pair_of_row_.clear();
    for (std::size_t pair = 0; pair < pairs_seen_.size(); ++pair) {
        if (std::optional<GatewayPairRow> result = check(pair, in)) {
            checks_.push_back(std::move(*result));
            pair_of_row_.push_back(pair);
        }
    }
    cursor_ = 0;
    swept_at_ = in.now_ms;
}

void PairRowCache::follow(const PairInputs& in) {
    std::vector<ConnectionKey> connections = connection_keys(in.registry);
    if (!built_ || connections != connections_seen_ || !std::ranges::equal(in.pairs, pairs_seen_) ||
        !std::ranges::equal(in.tags, tags_seen_)) {
        built_ = true;
        connections_seen_ = std::move(connections);
        rebuild(in);
    } else if (!checks_.empty()) {
        // The share of the pass this frame's time asks for, up to an eighth of it.
        const std::size_t n = checks_.size();
        const std::int64_t elapsed = std::clamp<std::int64_t>(in.now_ms - swept_at_, 0, sweep_ms);
        const std::size_t due = std::min((n * std::size_t(elapsed) + sweep_ms - 1) / sweep_ms,
                                         (n + most_per_frame_divisor - 1) / most_per_frame_divisor);
        if (due > 0) swept_at_ = in.now_ms;
        for (std::size_t k = 0; k < due; ++k, cursor_ = (cursor_ + 1) % checks_.size()) fresh(cursor_, in);
    }
    callout_ = gateway::pairs_callout(checks_);
}

const GatewayPairRow& PairRowCache::fresh(std::size_t row, const PairInputs& in) {
    // The inputs that decide whether a pair resolves are those `follow` compares, so a result
    // stays one; should it not, the last one is kept.
    if (std::optional<GatewayPairRow> result = check(pair_of_row_[row], in)) checks_[row] = std::move(*result);
    return checks_[row];
}

const PairCheck& PairRowCache::fresh_row(std::size_t row, const PairInputs& in) {
    if (std::optional<PairCheck> made = pair_row(fresh(row, in), in.registry)) row_ = std::move(*made);
    return row_;
}

std::optional<std::size_t> PairRowCache::find(std::string_view id) const { return index_of<GatewayPairRow>(checks_, id); }

}  // namespace halvex::fusion::tags
