#include <opc_engine/stack/session_stream.hpp>

#include <opc_engine/stack/client.hpp>
#include <opc_engine/stack/endpoints.hpp>
#include <opc_engine/url.hpp>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/co_spawn.hpp>

namespace opc_engine::stack {
namespace {

using Events = hvx_core::Sender<SessionEvent>;

void fail(const Events& out, const SetupFailure& failure) {
    if (failure.kind)
        out.send(event::FailedClassified{failure.text, failure.status.value_or(ua::status::Bad_UnexpectedError), *failure.kind});
    else
        out.send(event::Failed{failure.text, failure.status});
}

// The stack's notices until its loop ends or gives up.
asio::awaitable<void> follow(const Events& out, std::shared_ptr<ClientSession> client) {
    for (;;) {
        auto notice = co_await client->session->next_notice();
        const bool stop = co_await hvx_core::async::cancelled();
        if (stop || !notice) co_return;
        switch (notice->kind) {
        case ua::client::NoticeKind::Connecting: out.send(event::Connecting{}); break;
        case ua::client::NoticeKind::Connected: out.send(event::Connected{}); break;
        case ua::client::NoticeKind::ConnectionLost: out.send(event::ConnectionLost{notice->status}); break;
        case ua::client::NoticeKind::ConnectFailed: out.send(event::ConnectFailed{notice->status, notice->text}); break;
        case ua::client::NoticeKind::GaveUp:
            out.send(event::Failed{"the session ended and could not be re-established", notice->status});
            co_return;
        case ua::client::NoticeKind::Ended: out.send(event::Ended{}); co_return;
        }
        if (!out.connected()) co_return;
    }
}

asio::awaitable<void> run(Events out, ConnectionProfile profile, pki::ClientIdentity identity, ua::client::ChunkTap tap) {
    if (auto paired = check_policy_and_mode(profile.policy, profile.mode); !paired) co_return fail(out, paired.error());
    auto user = co_await prepare_identity(profile.identity);
    if (!user) co_return fail(out, user.error());
    auto folder = WorkingFolder::make();
    if (!folder) co_return fail(out, folder.error());
    auto choice = co_await fetch_endpoint_choice(identity, (*folder)->path(), profile);
    if (!choice) co_return fail(out, choice.error());
    const auto* chosen = &choice->chosen;
    auto& need = choice->need;

    const bool secured = profile.policy != SecurityPolicy::None;
    SetupRecord record;
    record.endpoint = *chosen;
    record.endpoint.endpoint_url = connect_url(chosen->endpoint_url.value_or(""), profile.endpoint_url, profile.keep_typed_host);
    // A password over a None channel is encrypted with the certificate borrowed from another
    // endpoint of the server; the token is built from the endpoint the session is given.
    if (need && (!record.endpoint.server_certificate || record.endpoint.server_certificate->empty()))
        record.endpoint.server_certificate = need->certificate;
    record.user = std::move(*user);
    record.secured = secured;
    record.folder = std::move(*folder);
    record.identity = std::move(identity);
    record.advanced = profile.advanced;
    record.tap = std::move(tap);

    if (need) {
        auto [decision_tx, decision_rx] = hvx_core::channel<std::monostate>();
        const auto parts = url::split_url(record.endpoint.endpoint_url.value_or(""));
        event::CertificateReview review{need->certificate,
                                        need->endpoints,
                                        chosen->server.application_uri.value_or(""),
                                        parts ? parts->host : std::string(),
                                        need->policy,
                                        secured,
                                        std::move(decision_tx)};
        out.send(std::move(review));
        auto answer = co_await hvx_core::async::receive(decision_rx);
        if (answer.status != hvx_core::RecvStatus::Value) co_return;  // refused: the folder goes with the record
    }
    auto opened = co_await open_session(std::move(record));
    if (!opened) co_return fail(out, opened.error());
    out.send(event::SessionCreated{*opened});
    co_await follow(out, std::move(*opened));
}

}  // namespace

asio::awaitable<SetupResult<EndpointChoice>> fetch_endpoint_choice(pki::ClientIdentity identity,
                                                                    std::filesystem::path folder,
                                                                    ConnectionProfile profile) {
    auto endpoints = co_await fetch_endpoints(std::move(identity), std::move(folder), profile.endpoint_url);
    if (!endpoints) co_return std::unexpected(std::move(endpoints.error()));
    const auto* chosen = choose_endpoint(*endpoints, profile.policy, profile.mode, profile.endpoint_url);
    if (!chosen)
        co_return std::unexpected(
            SetupFailure{no_endpoint_text(*endpoints, profile.policy, profile.mode), ua::status::Bad_SecurityPolicyRejected, {}});
    const bool secured = profile.policy != SecurityPolicy::None;
    auto need = server_certificate_needed(*endpoints, *chosen, secured, identity_kind(profile.identity));
    if (!need) co_return std::unexpected(std::move(need.error()));
    co_return EndpointChoice{*chosen, std::move(*need)};
}

SessionStream::SessionStream(asio::any_io_executor executor, ConnectionProfile profile, pki::ClientIdentity identity,
                             ua::client::ChunkTap tap)
    : abort_(std::make_shared<hvx_core::async::Abort>()) {
    auto [tx, rx] = hvx_core::channel<SessionEvent>();
    events_ = std::move(rx);
    asio::co_spawn(executor, run(std::move(tx), std::move(profile), std::move(identity), std::move(tap)),
                   asio::bind_cancellation_slot(abort_->signal.slot(),
                                                [spender = hvx_core::async::AbortSpender(abort_)](std::exception_ptr) {}));
}

SessionStream::~SessionStream() {
    events_.close();
    abort_->abort();
}

}  // namespace opc_engine::stack
