// The tap's part in publishing: PublishRequests followed by request id, their answers timed, and
// requests a server never answered forgotten after 300 s.
#include <opc_core_testing/chunk_samples.hpp>

#include <opc_engine/engine/conn/tap_event.hpp>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using opc_engine::engine::conn::PublishRole;
using opc_engine::engine::conn::TapEvent;
using opc_engine::engine::conn::TapReader;
using opc_engine::engine::shared::Clock;
using chunk_samples::Bytes;

// The body needs only its TypeId for the tap to tell a Publish: 826 request, 829 response.
Bytes publish_chunk(std::uint16_t type, std::uint32_t request) {
    return chunk_samples::symmetric("MSG", 'F', request, request, Bytes{0x01, 0x00, std::uint8_t(type & 0xFF), std::uint8_t(type >> 8)});
}

struct Tapped {
    Clock::time_point now = Clock::time_point{} + 1h;
    TapReader reader{[this] { return now; }};

    TapEvent read(std::uint16_t type, std::uint32_t request, std::uint8_t direction) {
        const Bytes bytes = publish_chunk(type, request);
        ua::client::TapChunk c;
        c.bytes = bytes;
        c.direction = ua::wire::Direction{direction};
        c.request_id = request;
        c.token_id = 1;
        c.body_start = 24;
        c.body_end = bytes.size();
        auto events = reader.read(c);
        EXPECT_EQ(events.size(), 1u);
        return events.empty() ? TapEvent{} : std::move(events[0]);
    }
};

TEST(TapPublish, RequestsUnansweredFor300SecondsAreForgotten) {
    Tapped tap;
    EXPECT_EQ(tap.read(826, 1, 0).publishes_awaiting, 1u);
    tap.now += 100s;
    for (std::uint32_t id = 2; id <= 5; ++id) EXPECT_EQ(tap.read(826, id, 0).publish_role, PublishRole::RequestSent);
    tap.now += 201s;
    const TapEvent sixth = tap.read(826, 6, 0);
    EXPECT_EQ(sixth.publishes_awaiting, 5u) << "the request of 301 s ago is forgotten";

    tap.now += 250ms;
    const TapEvent answer = tap.read(829, 6, 1);
    EXPECT_EQ(answer.publish_role, PublishRole::AnsweredWithWait);
    EXPECT_EQ(answer.publish_wait, Clock::duration(250ms));
    EXPECT_EQ(answer.publishes_awaiting, 4u);
    EXPECT_EQ(tap.read(829, 6, 1).publish_role, PublishRole::None) << "a second answer to one request";
    EXPECT_EQ(tap.read(829, 1, 1).publish_role, PublishRole::None) << "an answer to a forgotten request";
    EXPECT_EQ(tap.read(397, 2, 1).publish_role, PublishRole::OtherAnswer) << "a ServiceFault answers a Publish";
}

}  // namespace
