// The plug-in's answers to the shell's chrome: the problem list over every saved connection, a
// connection's notices, the topic maps among the project's documents, a tab's breadcrumbs and the
// status bar's MQTT part. Each reads the engine's state under one read lock and copies out what
// it returns.
#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/plugin/plugin.hpp>

#include <mqtt_ui/proto/breadcrumbs.hpp>
#include <mqtt_ui/proto/connection_states.hpp>
#include <mqtt_ui/proto/notices.hpp>
#include <mqtt_ui/proto/status_segment.hpp>

#include <algorithm>

namespace mqtt_ui::plugin {
namespace {

// The pointer leads into the caller's list and is valid only until that list changes.
const store::Profile* find_profile(std::span<const store::Profile> profiles, std::string_view id) {
    const auto p = std::find_if(profiles.begin(), profiles.end(), [&](const store::Profile& x) { return x.id == id; });
    return p == profiles.end() ? nullptr : &*p;
}

// Every saved connection's attention items, in profile order, then sorted by severity.
std::vector<proto::Problem> problem_list(const std::vector<store::Profile>& profiles, proto::CertCache& cert_cache,
                                         const std::optional<mqtt_engine::engine::EngineHandle>& engine, std::int64_t now_ms) {
    // The certificate files are read (once per connection) before the lock is taken, so that the
    // engine never waits on a disk.
    std::vector<std::span<const mqtt_engine::CertSummary>> certificates;
    certificates.reserve(profiles.size());
    // One entry is added per profile, even if it is empty, because `collect` pairs
    // `certificates[i]` with `profiles[i]`.
    for (const store::Profile& p : profiles) certificates.push_back(proto::cert_cache_lookup(cert_cache, p));
    std::vector<proto::Problem> out;
    const auto collect = [&](const mqtt_engine::shared::State& st) {
        for (std::size_t i = 0; i < profiles.size(); ++i) {
            const store::Profile& p = profiles[i];
            const proto::ProblemInputs in{certificates[i], st.find(p.id), st.sim_status ? &*st.sim_status : nullptr, now_ms};
            auto items = proto::problems(p, in);
            out.insert(out.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
        }
    };
    // Without an engine the same collection runs on an empty state, so problems that follow from
    // the profile or its certificates alone can still be listed.
    if (engine) engine->shared()->read(collect);
    else collect(mqtt_engine::shared::State{});
    // Sorting waits until the items of all connections are together, so the order holds across
    // connections and not just within one.
    proto::sort_by_severity(out);
    return out;
}

}  // namespace

std::vector<halvex::ProblemRow> MqttPlugin::problem_rows() {
    std::vector<halvex::ProblemRow> rows;
    for (const proto::Problem& problem : problem_list(store_.profiles, views_.certificates, link_.engine, window_.now_ms)) {
        // Falls back to the connection id as the label when no saved profile has it.
        const store::Profile* p = find_profile(store_.profiles, problem.connection);
        rows.push_back(problem_row(problem, p ? std::string_view(p->name) : std::string_view(problem.connection)));
    }
    return rows;
}

std::vector<halvex::ConnectionNotice> MqttPlugin::connection_notices(std::string_view id) {
    const store::Profile* p = find_profile(store_.profiles, id);
    if (!p) return {};
    // Looked up before the state is read, for the same reason as in `problem_list`: it may read a
    // file, which must not happen under the engine's lock.
    const auto certificates = proto::cert_cache_lookup(views_.certificates, *p);
    const auto notices = [&](const mqtt_engine::shared::State& st) {
        const mqtt_engine::ConnState* session = st.find(id);
        // Problems are worked out only for a session that is up. In any other state the item list
        // is empty, but `proto::connection_notices` still gets the profile and the session and can
        // report from those.
        const bool up = session && std::holds_alternative<mqtt_engine::SessionStatus::Up>(session->status.value);
        const auto items = up ? proto::problems(*p, {certificates, session, st.sim_status ? &*st.sim_status : nullptr, window_.now_ms})
                              : std::vector<proto::Problem>{};
        return proto::connection_notices(*p, session, items);
    };
    if (link_.engine) return link_.engine->shared()->read(notices);
    // The empty state exists only for this call, so the result must not refer to anything in it.
    return notices(mqtt_engine::shared::State{});
}

std::vector<halvex::ProblemRow> MqttPlugin::project_documents() { return proto::map_documents(maps_.maps()); }

std::vector<halvex::Crumb> MqttPlugin::breadcrumbs(const halvex::TabKey& tab) {
    std::optional<std::string_view> selected;
    // Owns the topic text that `selected` views. It is declared out here so that the text lives
    // until `proto::breadcrumbs` has returned.
    std::optional<std::string> kept;
    // Only a topics tab has a selected topic to add; for other tabs, and for a key that does not
    // parse, `selected` stays empty.
    if (const auto parsed = proto::parse_tab_key(tab); parsed && parsed->first == WorkspaceTab::Topics) kept = views_.tabs.selected_topic(parsed->second);
    if (kept) selected = *kept;
    return proto::breadcrumbs(tab, store_.profiles, selected);
}

std::vector<halvex::StatusSegment> MqttPlugin::status_bar(const halvex::ConnectionSummary* active, const halvex::TabKey&) {
    // No active connection and one that is not saved are treated alike: the status bar gets no
    // MQTT part.
    const store::Profile* p = active ? find_profile(store_.profiles, active->id) : nullptr;
    if (!p) return {};
    // True only if the profile uses a certificate and the lookup found at least one. The identity
    // is tested first, so profiles with another identity do not cause a file to be read.
    const bool client_certificate = std::holds_alternative<store::Certificate>(p->identity) && !proto::cert_cache_lookup(views_.certificates, *p).empty();
    const auto segments = [&](const mqtt_engine::shared::State& st) {
        const mqtt_engine::ConnState* session = st.find(p->id);
        // The inbound rate is passed only when there is a session. An empty optional keeps "no
        // session" distinct from a rate of zero.
        return proto::status_segments(p, session, client_certificate, window_.now_ms,
                               session ? std::optional(link_.sessions.inbound_rate(*session, window_.now_ms)) : std::nullopt);
    };
    if (link_.engine) return link_.engine->shared()->read(segments);
    return segments(mqtt_engine::shared::State{});
}

}  // namespace mqtt_ui::plugin
