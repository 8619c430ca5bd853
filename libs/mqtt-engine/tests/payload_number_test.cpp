// Payload numbers and the in-flight count in the engine's shared state.
#include <mqtt_engine/engine_shared.hpp>
#include <mqtt_engine/payload_number.hpp>

#include <gtest/gtest.h>

#include <thread>

namespace {

using mqtt_engine::payload_number;
using namespace std::chrono_literals;

std::optional<double> number(std::string_view s) {
    return payload_number({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
}

TEST(PayloadNumber, DecimalText) {
    EXPECT_EQ(number("21.5"), 21.5);
    EXPECT_EQ(number("-3"), -3.0);
    EXPECT_EQ(number("1e3"), 1000.0);
    EXPECT_EQ(number("  42 \n"), 42.0);
    EXPECT_EQ(number("\xE2\x80\x83" "7\xC2\xA0"), 7.0) << "Unicode white space is trimmed";
    EXPECT_EQ(number("+5"), 5.0);
    EXPECT_EQ(number(".5"), 0.5);
    EXPECT_EQ(number("5."), 5.0);
    EXPECT_EQ(number("1e-400"), 0.0) << "too small a number is zero";
    for (const char* none : {"inf", "NaN", "-infinity", "1e400", "abc", "", "  ", "1 2", "0x10", "1e", "-", ".", "1,5"})
        EXPECT_EQ(number(none), std::nullopt) << none;
    EXPECT_EQ(payload_number(std::vector<std::uint8_t>{'4', 0xFF}), std::nullopt) << "not UTF-8";
}

TEST(PayloadNumber, JsonObjects) {
    EXPECT_EQ(number(R"({"ts": 1700000000000, "v": 21.5})"), 21.5);
    EXPECT_EQ(number(R"({"v": "x", "t": 3, "u": 4})"), 3.0);
    EXPECT_EQ(number(R"( {"nested": {"a": 1}, "list": [2], "b": -7} )"), -7.0) << "nested numbers do not count";
    EXPECT_EQ(number(R"({"v": 1, "v": 2})"), 1.0) << "the first member wins";
    EXPECT_EQ(number(R"({"big": 18446744073709551615})"), 18446744073709551615.0);
    for (const char* none : {R"({"ts": 5})", R"({"a": true})", R"({"v": 1} x)", R"({})", R"([1, 2])", R"({"v": 1)",
                             R"({"v": 1e400})", R"({"v": 1, "w": })", R"("5")"})
        EXPECT_EQ(number(none), std::nullopt) << none;
}

TEST(InFlight, UpdatesTheEntryAndWakesAWaiter) {
    mqtt_engine::EngineShared shared;
    shared.connections = {{"a", 0}, {"b", 0}};

    shared.set_in_flight("b", 3);
    EXPECT_EQ(shared.connections[1].in_flight, 3u);
    EXPECT_EQ(shared.version, 1u);
    EXPECT_TRUE(shared.changed.wait_for(0ms)) << "the signal is remembered for the next waiter";
    EXPECT_FALSE(shared.changed.wait_for(0ms)) << "one signal wakes one waiter";

    shared.set_in_flight("unknown", 9);
    EXPECT_EQ(shared.version, 1u);
    EXPECT_FALSE(shared.changed.wait_for(0ms)) << "a connection the state does not list wakes nobody";

    shared.interest = std::set<std::string, std::less<>>{"a"};
    shared.set_in_flight("b", 4);
    EXPECT_EQ(shared.connections[1].in_flight, 4u);
    EXPECT_EQ(shared.version, 2u);
    EXPECT_FALSE(shared.changed.wait_for(0ms)) << "b is not of interest";

    std::thread waiter_thread;
    bool woken = false;
    waiter_thread = std::thread([&] { woken = shared.changed.wait_for(5s); });
    shared.set_in_flight("a", 1);
    waiter_thread.join();
    EXPECT_TRUE(woken);
    EXPECT_EQ(shared.version, 3u);
}

}  // namespace
