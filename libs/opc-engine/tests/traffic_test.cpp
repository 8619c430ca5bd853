// Folding traffic into a connection's record: the size estimate per policy and mode, the trace
// ring's bounds, the dropped count and the session facts.
#include <opc_engine/engine/conn/traffic.hpp>

#include <gtest/gtest.h>

namespace opc_engine::engine::conn {
namespace {

using namespace std::chrono_literals;

std::vector<std::uint8_t> chunk(std::size_t size, const char* type = "MSG") {
    std::vector<std::uint8_t> bytes(size, 0);
    for (std::size_t i = 0; i < 3 && i < size; ++i) bytes[i] = static_cast<std::uint8_t>(type[i]);
    return bytes;
}

TEST(TrafficIntake, WireSizeUsesThePolicysSignatureLength) {
    using P = SecurityPolicy;
    using M = SecurityMode;
    struct Case {
        P policy;
        M mode;
        std::size_t size;
        const char* type;
        std::optional<std::uint64_t> estimate;
    };
    const Case cases[] = {
        {P::Basic256Sha256, M::SignAndEncrypt, 100, "MSG", 144},
        {P::Basic256Sha256, M::SignAndEncrypt, 112, "MSG", 160},
        {P::Basic256Sha256, M::SignAndEncrypt, 10, "MSG", std::nullopt},
        {P::Basic256Sha256, M::Sign, 100, "MSG", 132},
        {P::Aes256Sha256RsaPss, M::Sign, 100, "MSG", 132},
        // The SHA-1 policies sign with a 20-byte HMAC.
        {P::Basic128Rsa15, M::Sign, 100, "MSG", 120},
        {P::Basic256, M::SignAndEncrypt, 100, "MSG", 132},
        {P::Basic256Sha256, M::Sign, 100, "OPN", std::nullopt},
        {P::Basic256Sha256, M::SignAndEncrypt, 100, "OPN", std::nullopt},
        {P::None, M::None, 100, "OPN", 100},
        {P::None, M::None, 7, "MSG", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wire_size(c.policy, c.mode, chunk(c.size, c.type)), c.estimate)
            << int(c.policy) << "/" << int(c.mode) << " " << c.size << " " << c.type;
}

class TrafficRecord : public ::testing::Test {
protected:
    void SetUp() override {
        shared.write([](shared::State& s, std::uint64_t) {
            shared::ConnRecord r;
            r.conn = ConnId{1};
            s.connections.push_back(r);
        });
    }
    std::uint64_t version() const { return shared.read([](const shared::State& s) { return s.version; }); }
    shared::Traffic traffic() const {
        return shared.read([](const shared::State& s) { return s.connection(ConnId{1})->traffic; });
    }
    void absorb(std::vector<TapEvent> batch, std::uint64_t dropped = 0) {
        absorb_traffic(shared, ConnId{1}, batch, limits, dropped);
        EXPECT_TRUE(batch.empty());
    }
    TapEvent event(std::size_t size) {
        TapEvent e;
        e.bytes = chunk(size);
        e.captured_at = shared::Clock::now();
        return e;
    }
    shared::Shared shared;
    Limits limits;
};

TEST_F(TrafficRecord, EmptyBatchesMoveTheVersionOnlyWithDrops) {
    const auto before = version();
    absorb({});
    EXPECT_EQ(version(), before);
    absorb({}, 5);
    EXPECT_EQ(version(), before + 1);
    EXPECT_EQ(traffic().chunks_dropped, 5u);
}

TEST_F(TrafficRecord, TheRingKeepsTheNewestWithinItsCountAndBytes) {
    std::vector<TapEvent> batch;
    for (int i = 0; i < 5'001; ++i) batch.push_back(event(10));
    absorb(std::move(batch));
    auto t = traffic();
    EXPECT_EQ(t.trace.size(), 5'000u);
    EXPECT_EQ(t.chunks_seen, 5'001u);
    EXPECT_EQ(t.bytes_held, 50'000u);

    limits.trace_bytes = 1'000;
    std::vector<TapEvent> big;
    big.push_back(event(600));
    big.push_back(event(600));
    absorb(std::move(big));
    t = traffic();
    EXPECT_EQ(t.trace.size(), 1u) << "over the budget: the oldest go";
    EXPECT_EQ(t.bytes_held, 600u);
    std::vector<TapEvent> huge;
    huge.push_back(event(5'000));
    absorb(std::move(huge));
    EXPECT_EQ(traffic().trace.size(), 1u) << "the newest stays however large";
}

TEST_F(TrafficRecord, ARepeatedSessionFactWakesNobodyTheSecondTime) {
    auto fact = [&] {
        TapEvent e = event(20);
        e.session_id = opc_core::NodeId{1, std::uint32_t{77}};
        e.revised_session_timeout_ms = 30'000;
        std::vector<TapEvent> batch;
        batch.push_back(std::move(e));
        return batch;
    };
    shared.changed.wait_for(0ms);
    absorb(fact());
    EXPECT_TRUE(shared.changed.wait_for(0ms));
    absorb(fact());
    EXPECT_FALSE(shared.changed.wait_for(0ms)) << "nothing changed and the connection is not watched";
    const ConnId shown[] = {ConnId{1}};
    shared.focus.hand_over({}, {}, shown);
    absorb(fact());
    EXPECT_FALSE(shared.changed.wait_for(0ms)) << "its alarms are shown, not its traffic";
    shared.focus.hand_over({}, shown, {});
    absorb(fact());
    EXPECT_TRUE(shared.changed.wait_for(0ms));
}

}  // namespace
}  // namespace opc_engine::engine::conn
