// The bounds of one browse against node-opcua's server: a browse that needs more BrowseNext pages
// or gathers more references than allowed fails, and gives its continuation point back first.
#include <opc_engine/stack/browse.hpp>

#include "session_peer.hpp"

namespace {

using namespace opc_engine;
using ua::wire::BrowseNextRequest;

class BrowseLimitsPeer : public ua_test::SessionPeer {};

TEST_F(BrowseLimitsPeer, ALimitReleasesTheOpenContinuationPointBeforeItFails) {
    auto server = start_server();
    asio::io_context io;
    ua_test::run_for(io, 90, [&]() -> asio::awaitable<void> {
        co_await fetch_endpoints(io);
        auto session = ua::client::Session::create(
            io.get_executor(), options(endpoint("None", ua::wire::MessageSecurityMode::None)));
        session->start();
        const auto seen = co_await notices_until(*session, ua::client::NoticeKind::Connected);
        UA_CO_ASSERT(!seen.empty() && seen.back().kind == ua::client::NoticeKind::Connected);
        const auto ns = session->encoding_context()->index_of("urn:halvex:peer:session");
        UA_CO_ASSERT(ns);
        const opc_core::NodeId many{*ns, std::string("Many")};  // 2,500 children, 1,000 a page
        auto browse = [&](stack::BrowseLimits limits) {
            return stack::browse_all(*session, many, ua::wire::BrowseDirection::Forward, stack::hierarchical_references,
                                     limits);
        };

        auto pages = co_await browse({1, 1'000'000});
        UA_CO_ASSERT(!pages);
        EXPECT_EQ(pages.error(), (stack::EngineError{"too many BrowseNext pages", ua::status::Bad_TooManyOperations}));
        auto sent = sent_.messages<BrowseNextRequest>();
        UA_CO_ASSERT(sent.size() == 2);
        EXPECT_FALSE(sent[0].release_continuation_points) << "the one page allowed";
        EXPECT_TRUE(sent[1].release_continuation_points) << "then the open point goes back";
        EXPECT_EQ(sent[1].continuation_points.size(), 1u);

        auto references = co_await browse({10'000, 1'500});
        UA_CO_ASSERT(!references);
        EXPECT_EQ(references.error(), (stack::EngineError{"too many references", ua::status::Bad_TooManyOperations}));
        sent = sent_.messages<BrowseNextRequest>();
        UA_CO_ASSERT(sent.size() == 4);
        EXPECT_FALSE(sent[2].release_continuation_points) << "1,000 gathered: below the bound";
        EXPECT_TRUE(sent[3].release_continuation_points) << "2,000 gathered: past it";

        auto all = co_await browse({});
        UA_CO_ASSERT(all);
        EXPECT_EQ(all->size(), 2'500u) << "the points given back left the session able to browse";
        co_await session->disconnect();
    });
}

}  // namespace
