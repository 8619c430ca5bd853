#include <opc_ui/live/connection_rows.hpp>

#include <opc_ui/connection_dialog/form.hpp>
#include <opc_ui/live/connect.hpp>
#include <opc_ui/live/text.hpp>
#include <opc_ui/subscriptions/rows.hpp>
#include <opc_ui/trust/review.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/initials.hpp>
#include <hvx_core/utf8.hpp>
#include <opc_core/codec/text/status.hpp>
#include <opc_engine/stack/endpoints.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace opc_ui::live {

namespace {

std::uint8_t hex_byte(std::string_view two) {
    unsigned value = 0;
    std::from_chars(two.data(), two.data() + two.size(), value, 16);
    return static_cast<std::uint8_t>(value);
}

}  // namespace

std::uint32_t palette_color(std::string_view text) {
    // The form's palette holds only "#rrggbb" texts, and falls back to its grey itself.
    const std::string_view colour = connection_dialog::palette_color(text);
    return rgba(hex_byte(colour.substr(1, 2)), hex_byte(colour.substr(3, 2)), hex_byte(colour.substr(5, 2)));
}

namespace shared = opc_engine::engine::shared;

namespace {

std::uint64_t site_index(const std::vector<SiteRow>& sites, std::string_view name) {
    for (std::size_t i = 0; i < sites.size(); ++i)
        if (hvx_core::ascii::iequal(sites[i].name, name)) return i;
    return 0;
}

RowLogin row_login(const store::Login& login) {
    if (const auto* user = std::get_if<store::UserName>(&login)) return {LoginKind::UserName, user->user};
    if (const auto* cert = std::get_if<store::Certificate>(&login))
        return {LoginKind::Certificate, hvx_core::utf8::lossy(path_file_name(cert->cert_path))};
    return {};
}

RowFacts bench_facts(const std::vector<SiteRow>& sites) {
    RowFacts facts;
    facts.id = std::string(store::bench_id);
    facts.name = std::string(bench_name);
    facts.initials = hvx_core::initials::initials(bench_name);
    facts.color = bench_color;
    facts.is_bench = true;
    facts.site = site_index(sites, "bench");
    return facts;
}

std::vector<SiteRow> site_rows(const store::Store& store, bool bench_row) {
    std::vector<SiteRow> sites;
    const bool stored_bench = std::any_of(store.sites.begin(), store.sites.end(),
                                          [](const auto& name) { return hvx_core::ascii::iequal(name, "bench"); });
    if (bench_row && !stored_bench) sites.push_back({"bench", "Bench"});
    for (const auto& name : store.sites) {
        std::string id = slug(name);
        sites.push_back({id.empty() ? std::string("site") : std::move(id), name});
    }
    return sites;
}

const LiveEntry* entry_of(const std::vector<LiveEntry>& entries, std::string_view id) {
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == id; });
    return found == entries.end() ? nullptr : &*found;
}

ServerFacts facts_of(const shared::ConnRecord& record) {
    ServerFacts facts;
    facts.granted_session_timeout_ms = record.traffic.revised_session_timeout_ms;
    facts.adjusted_settings = record.notes;
    facts.session_name = record.traffic.session_name;
    if (const auto& token = record.traffic.security_token) {
        facts.channel_id = token->channel_id;
        facts.token_id = token->token_id;
        facts.token_lifetime_ms = token->revised_lifetime;
    }
    facts.session_id = record.traffic.session_id;
    return facts;
}

// The engine keeps no stamp of its own for these facts; they are few, so comparing them is as
// cheap as a stamp would be, and an unchanged pair stays shared with the previous snapshot.
const CachedFacts& cached_facts(LiveCache& cache, const shared::ConnRecord& record) {
    ServerFacts facts = facts_of(record);
    auto& slot = cache.server_facts[record.conn];
    if (!slot.facts || *slot.facts != facts)
        slot.facts = std::make_shared<const ServerFacts>(std::move(facts));
    if (!slot.namespaces || *slot.namespaces != record.namespace_uris)
        slot.namespaces = std::make_shared<const std::vector<std::string>>(record.namespace_uris);
    return slot;
}

std::uint64_t connected_for(std::chrono::steady_clock::time_point since, std::chrono::steady_clock::time_point now) {
    if (now <= since) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count());
}

std::uint32_t unacked(const AlarmsSnapshot& alarms) {
    const auto n = std::count_if(alarms.conditions.begin(), alarms.conditions.end(),
                                 [](const auto& c) { return c.acked == TriState::False; });
    return static_cast<std::uint32_t>(std::min<std::int64_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

// The row of the alarm event subscription, while the server holds it.
std::optional<items::SubscriptionRow> alarms_row(const AlarmsSnapshot& alarms) {
    if (!alarms.subscription || (alarms.subscription->state != 1 && alarms.subscription->state != 3))
        return std::nullopt;
    items::SubscriptionRow row;
    row.name = "Alarms";
    row.requested_ms = alarms.subscription->requested_ms;
    row.revised_ms = alarms.subscription->revised_ms;
    row.sub_id = alarms.subscription->sub_id;
    row.is_events = 1;
    row.live = 1;
    return row;
}

const std::shared_ptr<const AlarmsSnapshot>& empty_alarms() {
    static const auto empty = std::make_shared<const AlarmsSnapshot>();
    return empty;
}

void without_engine(ConnSnapshot& row, const store::Profile* profile) {
    row.state_text = "Not connected";
    row.state_tone = StateTone::NotConnected;
    row.endpoint_url = profile ? profile->url : std::string();
    row.policy = profile ? profile->policy : std::string("None");
    row.mode = profile ? profile->mode : store::SecurityMode::None;
    row.namespaces = std::make_shared<const std::vector<std::string>>();
    row.server_facts = std::make_shared<const ServerFacts>();
    row.alarms = empty_alarms();
    row.node_index = std::make_shared<const address_space::NodeIndex>();
    row.live_share = std::make_shared<const nodes::ServerInfo>();
}

void with_engine(LiveCache& cache, ConnSnapshot& row, const LiveEntry& entry, const shared::ConnRecord& record,
                 const subscriptions::SubscriptionInputs& subs) {
    const auto steady_now = subs.steady_now;
    const StateLabel label = state_label(&record);
    row.state_text = label.text;
    row.state_tone = label.tone;
    row.endpoint_url = record.endpoint_url;
    row.policy = std::string(policy_name(record.policy));
    row.mode = static_cast<store::SecurityMode>(record.mode);
    if (record.state == shared::ConnState::Connected) row.connected_for_ms = connected_for(record.changed_at, steady_now);
    if (auto failure = connection_failure(record)) row.failure = std::move(failure->text);
    if (record.read_round_trip_ms) row.last_read_ms = whole_ms(*record.read_round_trip_ms);
    if (const auto& walk = entry.search_walk) {
        row.search_visited = static_cast<std::int64_t>(walk->visited.size());
        row.search_depth = static_cast<std::int64_t>(std::min<std::uint64_t>(walk->deepest, std::numeric_limits<std::int64_t>::max()));
        row.search_state = walk->state;
    }
    const CachedFacts& facts = cached_facts(cache, record);
    row.namespaces = facts.namespaces;
    row.server_facts = facts.facts;
    row.alarms = alarms_snapshot(cache.alarms[record.conn], record.subs);
    row.subscriptions = subscriptions::subscription_rows(cache, subs);
    if (auto alarm_subscription = alarms_row(*row.alarms)) row.subscriptions.push_back(std::move(*alarm_subscription));
    row.unacked_conditions = unacked(*row.alarms);
    const auto index = cache.node_indexes.find(record.conn);
    row.node_index = index != cache.node_indexes.end() && index->second ? index->second
                                                                         : std::make_shared<const address_space::NodeIndex>();
    row.live_share = entry.info.published ? entry.info.published : std::make_shared<const nodes::ServerInfo>();
    if (entry.confirm_writes != no_confirm_override) {
        row.confirm_writes = entry.confirm_writes != 0;
        row.read_back = entry.read_back;
    }
    if (entry.guard != no_guard_override) row.guard = static_cast<Guard>(entry.guard);
}

// The first four ":"-separated groups of a thumbprint, joined again: its first four bytes.
std::string thumbprint_start(std::string_view thumbprint) {
    std::string out;
    for (int group = 0; group < 4 && !thumbprint.empty(); ++group) {
        const auto colon = thumbprint.find(':');
        if (group > 0) out.push_back(':');
        out.append(thumbprint.substr(0, colon));
        thumbprint = colon == std::string_view::npos ? std::string_view() : thumbprint.substr(colon + 1);
    }
    return out;
}

bool bench_has_row(const RowInputs& in) {
    return in.bench_expected && (entry_of(in.entries, store::bench_id) != nullptr || in.bench_url.has_value());
}

}  // namespace

RowFacts profile_facts(const store::Profile& profile, const std::vector<SiteRow>& sites) {
    RowFacts facts;
    facts.login = row_login(profile.login);
    facts.id = profile.id;
    facts.name = profile.name;
    facts.initials = hvx_core::initials::initials(profile.name);
    facts.site = site_index(sites, profile.site);
    facts.color = palette_color(profile.color);
    facts.confirm_writes = profile.safety.confirm_writes;
    facts.read_back = profile.safety.read_back;
    facts.guard = profile.safety.read_only ? Guard::ReadOnly : profile.safety.live_plant ? Guard::LivePlant : Guard::None;
    facts.is_saved = true;
    return facts;
}

std::string_view policy_name(opc_engine::SecurityPolicy policy) { return opc_engine::stack::policy_name(policy); }

std::uint32_t whole_ms(double ms) {
    if (!std::isfinite(ms) || ms <= 0) return 0;
    const double rounded = std::round(ms);
    constexpr double most = std::numeric_limits<std::uint32_t>::max();
    return rounded >= most ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(rounded);
}

StateLabel state_label(const shared::ConnRecord* record) {
    if (!record) return {"Not connected", StateTone::NotConnected};
    switch (record->state) {
    case shared::ConnState::Connecting: return {"Connecting", StateTone::Connecting};
    case shared::ConnState::AwaitingTrust: return {"Untrusted", StateTone::Untrusted};
    case shared::ConnState::Connected: return {"Connected", StateTone::Connected};
    case shared::ConnState::Reconnecting: return {"Reconnecting", StateTone::Connecting};
    case shared::ConnState::Closed: return {"Disconnected", StateTone::NotConnected};
    case shared::ConnState::Failed: break;
    }
    const auto failure = connection_failure(*record);
    switch (failure ? failure->kind : FailureKind::Other) {
    case FailureKind::Unreachable: return {"Unreachable", StateTone::Failed};
    case FailureKind::Rejected: return {"Rejected", StateTone::Rejected};
    case FailureKind::LoginRefused: return {"Login refused", StateTone::LoginRefused};
    case FailureKind::KeyPassphrase: return {"Key passphrase", StateTone::LoginRefused};
    default:
        return {"Failed: " + opc_core::codec::text::status_code_text(record->status).str(), StateTone::Failed};
    }
}

ConnSnapshot connection_snapshot(LiveCache& cache, const LiveEntry* entry, const shared::ConnRecord* record,
                                 const RowFacts& facts, const store::Profile* profile, std::int64_t wall_ms,
                                 const std::set<opc_engine::SubId>& charted,
                                 std::chrono::steady_clock::time_point steady_now) {
    ConnSnapshot row;
    row.login = facts.login;
    row.id = facts.id;
    row.name = facts.name;
    row.initials = facts.initials;
    row.site = facts.site;
    row.color = facts.color;
    row.is_bench = facts.is_bench;
    row.is_saved = facts.is_saved;
    row.confirm_writes = facts.confirm_writes;
    row.read_back = facts.read_back;
    row.guard = facts.guard;
    if (entry && record)
        with_engine(cache, row, *entry, *record, {*entry, *record, charted, wall_ms, steady_now});
    else without_engine(row, profile);
    const HostPort split = host_and_port(row.endpoint_url);
    row.host = split.host;
    row.port = split.port;
    row.is_connected = row.state_tone == StateTone::Connected;
    return row;
}

std::string certificate_detail(const opc_engine::pki::CertSummary& certificate) {
    const trust::CertSummary summary = trust::cert_summary(certificate);
    return "to " + summary.valid_to + " · SHA-1 " + thumbprint_start(summary.sha1) + "...";
}

std::vector<CertRow> certificate_rows(const shared::State& engine, bool any_rows) {
    if (!any_rows) return {};
    CertRow row;
    if (engine.own_certificate) {
        row.title = trust::cert_summary(*engine.own_certificate).subject;
        row.detail = certificate_detail(*engine.own_certificate);
    } else {
        row.title = "CN=Halvex";
        row.detail = "urn:halvex:client";
    }
    return {row};
}

BenchSnapshot bench_snapshot(const shared::State& engine, std::vector<BenchSignal> signals) {
    BenchSnapshot bench;
    if (const auto& sim = engine.simulator) {
        bench.endpoint_url = sim->url;
        bench.restart_error = sim->error;
        bench.server_starts = sim->restarts;
        bench.faults = sim->faults;
        bench.restarting = sim->switch_pending;
    }
    bench.signals = std::make_shared<const std::vector<BenchSignal>>(std::move(signals));
    return bench;
}

Snapshot connection_rows(LiveCache& cache, RowInputs in) {
    Snapshot out;
    const bool bench_row = bench_has_row(in);
    out.sites = site_rows(in.store, bench_row);
    std::set<opc_engine::ConnId> seen;
    const auto started = [&](const LiveEntry* entry) -> const shared::ConnRecord* {
        const shared::ConnRecord* record = entry ? in.engine.connection(entry->conn) : nullptr;
        if (record) seen.insert(record->conn);
        return record;
    };
    if (bench_row) {
        const RowFacts facts = bench_facts(out.sites);
        if (const LiveEntry* entry = entry_of(in.entries, store::bench_id)) {
            if (const auto* record = started(entry))
                out.connections.push_back(
                    connection_snapshot(cache, entry, record, facts, nullptr, in.wall_ms, in.charted, in.steady_now));
        } else {
            ConnSnapshot row =
                connection_snapshot(cache, nullptr, nullptr, facts, nullptr, in.wall_ms, in.charted, in.steady_now);
            row.endpoint_url = *in.bench_url;
            const HostPort split = host_and_port(row.endpoint_url);
            row.host = split.host;
            row.port = split.port;
            out.connections.push_back(std::move(row));
        }
    }
    for (const auto& profile : in.store.profiles) {
        const LiveEntry* entry = entry_of(in.entries, profile.id);
        const shared::ConnRecord* record = started(entry);
        if (!record) entry = nullptr;  // an entry the engine does not know is no entry
        out.connections.push_back(connection_snapshot(cache, entry, record, profile_facts(profile, out.sites), &profile,
                                                      in.wall_ms, in.charted, in.steady_now));
    }
    cache.keep_only(seen);
    std::stable_sort(out.connections.begin(), out.connections.end(),
                     [](const auto& a, const auto& b) { return a.site < b.site; });
    if (in.bench_signals) out.bench = bench_snapshot(in.engine, std::move(*in.bench_signals));
    out.notices = row_notices(out.connections);
    out.certificates = certificate_rows(in.engine, !out.connections.empty());
    out.banner = in.banner;
    return out;
}

}  // namespace opc_ui::live
