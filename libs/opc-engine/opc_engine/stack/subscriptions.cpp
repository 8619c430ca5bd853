#include <opc_engine/stack/subscriptions.hpp>

#include <opc_engine/stack/services.hpp>

#include <asio/this_coro.hpp>

#include <cmath>

namespace opc_engine::stack {

std::chrono::nanoseconds publishing_duration(double publishing_ms) {
    using std::chrono::nanoseconds;
    constexpr auto one_day = std::chrono::duration_cast<nanoseconds>(std::chrono::hours(24));
    if (!std::isfinite(publishing_ms)) return nanoseconds::zero();
    const double ns = std::max(publishing_ms, 0.0) * 1e6;
    if (ns >= static_cast<double>(one_day.count())) return one_day;
    return nanoseconds(static_cast<nanoseconds::rep>(ns));
}

double whole_ms(std::chrono::nanoseconds duration) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

namespace {

// The layer's granted interval in whole milliseconds (a fraction of a millisecond is dropped).
double granted_ms(double publishing_interval_ms) {
    return std::isfinite(publishing_interval_ms) ? std::floor(std::max(publishing_interval_ms, 0.0)) : 0.0;
}

}  // namespace

ua::client::Subscriptions& subscriptions_of(ClientSession& session, asio::any_io_executor executor) {
    if (!session.subscriptions) session.subscriptions = ua::client::Subscriptions::create(executor, session.session);
    return *session.subscriptions;
}

asio::awaitable<Adapted<Created>> create_subscription(std::shared_ptr<ClientSession> session,
                                                      std::shared_ptr<ua::client::SubscriptionHandler> handler,
                                                      double publishing_ms, std::uint32_t keep_alive_count,
                                                      std::uint32_t lifetime_count,
                                                      std::uint32_t max_notifications_per_publish,
                                                      bool republish_lost) {
    auto& set = subscriptions_of(*session, co_await asio::this_coro::executor);
    ua::client::SubscriptionSettings settings;
    settings.publishing_interval_ms = whole_ms(publishing_duration(publishing_ms));
    settings.max_keep_alive_count = keep_alive_count;
    settings.lifetime_count = lifetime_count;
    settings.max_notifications_per_publish = max_notifications_per_publish;
    settings.priority = 0;
    settings.republish_lost = republish_lost;
    auto made = co_await set.create_subscription(settings, std::move(handler));
    if (!made) co_return std::unexpected(stack_failure(made.error()));
    const auto granted = (*made)->granted();
    co_return Created{*made, (*made)->id(), granted_ms(granted.publishing_interval_ms), granted.max_keep_alive_count,
                      granted.lifetime_count};
}

asio::awaitable<Adapted<Granted>> modify_subscription(ua::client::Subscription& subscription, double publishing_ms,
                                                      std::uint32_t keep_alive_count, std::uint32_t lifetime_count,
                                                      std::uint32_t max_notifications_per_publish,
                                                      std::uint8_t priority) {
    auto granted = co_await subscription.modify(whole_ms(publishing_duration(publishing_ms)), lifetime_count,
                                                keep_alive_count, max_notifications_per_publish, priority);
    if (!granted) co_return std::unexpected(stack_failure(granted.error()));
    co_return Granted{granted_ms(granted->publishing_interval_ms), granted->max_keep_alive_count, granted->lifetime_count};
}

asio::awaitable<Adapted<std::uint32_t>> set_publishing_mode(ua::client::Subscription& subscription, bool enabled) {
    auto status = co_await subscription.set_publishing_mode(enabled);
    if (!status) co_return std::unexpected(stack_failure(status.error()));
    co_return *status;
}

asio::awaitable<Adapted<std::uint32_t>> delete_subscription(ua::client::Subscription& subscription) {
    auto status = co_await subscription.remove();
    if (!status) co_return std::unexpected(stack_failure(status.error()));
    co_return *status;
}

}  // namespace opc_engine::stack
