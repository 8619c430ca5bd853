/*
 * Tests what the trace grid draws: its column layout and, for a cell, the text, colour, suffix and
 * leading icon. The Grid helper holds a store and a list of sequence numbers, newest first.
 * cell_text takes an index into that list, then looks the message up in the store, so a row can be
 * listed and yet be gone. Colours are compared with the theme passed in, which is the dark one
 * unless a test says otherwise.
 */
#include "trace_messages.hpp"

#include <opc_ui/trace/list_view.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using opc_core::Structure;
using opc_core::Variant;
using opc_ui::trace::add_message;
using opc_ui::trace::cell_text;
using opc_ui::trace::duration_number;
using opc_ui::trace::service_stem;
using opc_ui::trace::trace_columns;
using opc_ui::trace::TraceColumn;
using opc_ui::trace::TraceMessage;
using opc_ui::trace::TraceStore;
using opc_ui::trace::unix_ms;
using tessel_ui::Colour;
using tessel_ui::theme::DARK;
using tessel_ui::theme::LIGHT;
using trace_messages::limited;
using trace_messages::message_with;
using ua_messages::Bytes;
using ua_messages::list;
using ua_messages::make;
using ua_messages::msg;
using ua_messages::request;
using ua_messages::response;
using ua_messages::status;
namespace icons = tessel_ui::icons;

constexpr std::int64_t grid_at_ms = 1'709'283'907'512;  // 2024-03-01 09:05:07.512

TraceMessage row_of_bytes(std::optional<std::string_view> service, Bytes bytes, bool is_response) {
    TraceMessage row = message_with(service, std::move(bytes), is_response);
    // Splits the milliseconds into whole seconds and nanoseconds: 1,709,283,907 s and 512 ×
    // 1,000,000 ns.
    row.wall = {grid_at_ms / 1000, std::uint32_t(grid_at_ms % 1000) * 1'000'000};
    return row;
}

struct Grid {
    TraceStore store;
    std::vector<std::uint64_t> list;

    // Puts the new message at the front, so the result, its index in the list, is 0 each time.
    // Nothing is taken out when the store drops a message; the test of gone rows needs that stale
    // entry.
    std::size_t add(TraceMessage row) {
        list.insert(list.begin(), add_message(store, std::move(row)));
        return 0;
    }
    // Lets a test name a message by its sequence number, whose index grows as newer rows are
    // added. With two messages, number 0 is at index 1. A number that is not listed fails the test
    // and gives an empty cell.
    tessel_ui::widgets::grid::GridCell cell(std::uint64_t seq, TraceColumn column, const tessel_ui::theme::Colours& c = DARK) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == seq) return cell_text(list, store, c, i, column);
        ADD_FAILURE() << "not listed: " << seq;
        return {};
    }
};

TEST(TraceGrid, Columns) {
    const auto columns = trace_columns();
    // Has to stop the test on a mismatch, because the loop reads eight-element arrays with the
    // column index.
    ASSERT_EQ(columns.size(), 8u);
    const char* titles[] = {"time", "", "service", "handle", "summary", "bytes", "ms", "status"};
    const float widths[] = {114, 22, 140, 62, 140, 58, 44, 156};
    const bool right[] = {false, false, false, true, false, true, true, false};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].title, titles[i]);
        EXPECT_EQ(columns[i].width, widths[i]);
        EXPECT_EQ(columns[i].align_right, right[i]);
        // Summary, at index 4, is the one column that takes the spare width.
        EXPECT_EQ(columns[i].flex, i == 4);
    }
}

// One ending is removed, and just one: "RequestResponse" becomes "Request", and "Request" alone
// becomes empty. "ServiceFault" has neither ending and stays whole.
TEST(TraceGrid, ServiceNames) {
    const std::pair<std::optional<std::string_view>, std::string_view> stems[] = {
        {"ReadRequest", "Read"}, {"PublishResponse", "Publish"}, {"Request", ""},          {"Response", ""},
        {"ServiceFault", "ServiceFault"}, {std::nullopt, "Unknown"}, {"RequestResponse", "Request"},
    };
    for (const auto& [name, stem] : stems) EXPECT_EQ(service_stem(name), stem) << name.value_or("none");

    struct Case {
        std::optional<std::string_view> service;
        bool is_response;
        const char* text;
        const char* suffix;
    };
    const Case cases[] = {
        {"ReadRequest", false, "Read", " Request"},
        {"PublishResponse", true, "Publish", " Response"},
        {"ServiceFault", true, "ServiceFault", " Response"},
        {std::nullopt, false, "Unknown", " Request"},
    };
    // The suffix follows the direction of the row and not its name, so a ServiceFault that came as
    // a response still reads " Response".
    for (const Case& c : cases) {
        Grid g;
        g.add(row_of_bytes(c.service, Bytes(8, 0), c.is_response));
        const auto cell = g.cell(0, TraceColumn::Service);
        EXPECT_EQ(cell.text, c.text);
        EXPECT_EQ(cell.suffix, c.suffix);
        EXPECT_EQ(cell.text_colour, DARK.text);
    }
}

// One answered write, read column by column. Message 0 is the request and 1 the response; they
// pair by their shared request id, which gives the response its round trip.
TEST(TraceGrid, CellsOfARequestAndItsResponse) {
    Grid g;
    TraceMessage asked = row_of_bytes("WriteRequest", msg(request("WriteRequest", 42, {{"NodesToWrite", list({})}})), false);
    asked.wire_size = 1300;
    g.add(std::move(asked));
    TraceMessage answer = row_of_bytes("WriteResponse", msg(response("WriteResponse", 42, 0, {{"Results", list({status(0)})}})), true);
    // 9,960 µs is 9.96 ms, chosen because it rounds up to 10.0 at one decimal.
    answer.monotonic = trace_messages::t0 + std::chrono::microseconds(9960);
    g.add(std::move(answer));

    struct Case {
        std::uint64_t seq;
        TraceColumn column;
        std::string text;
        Colour colour;
    };
    const Case cases[] = {
        {0, TraceColumn::Time, "09:05:07.512", DARK.text_muted},
        {0, TraceColumn::Direction, "→", DARK.link},
        {1, TraceColumn::Direction, "←", DARK.good},
        {0, TraceColumn::Handle, "42", DARK.text_muted},
        {0, TraceColumn::Summary, "0 nodes", DARK.text_secondary},
        {0, TraceColumn::Bytes, "1,300", DARK.text_secondary},                               // the wire size wins
        {1, TraceColumn::Bytes, std::to_string(g.store.messages.messages()[1].bytes.size()), DARK.text_secondary},
        {0, TraceColumn::Ms, "", DARK.text_secondary},
        {1, TraceColumn::Ms, "10.0", DARK.text_secondary},
        {0, TraceColumn::Status, "", Colour{}},                                              // a request has no status
        {1, TraceColumn::Status, "Good", DARK.text_muted},
    };
    for (const Case& c : cases) {
        const auto cell = g.cell(c.seq, c.column);
        EXPECT_EQ(cell.text, c.text) << c.seq << " column " << int(c.column);
        EXPECT_EQ(cell.text_colour, c.colour) << c.seq << " column " << int(c.column);
    }
    const auto good = g.cell(1, TraceColumn::Status);
    ASSERT_TRUE(good.leading.has_value());
    EXPECT_EQ(good.leading->glyph, icons::check_circle_2);
    EXPECT_EQ(good.leading->colour, DARK.good);
    // The light theme's colour is written out as a literal, so this also notices a change in the
    // palette, which a comparison with LIGHT.link would miss.
    EXPECT_EQ(g.cell(0, TraceColumn::Direction, LIGHT).text_colour, Colour::argb(0xFF2A63D6));
}

// The top two bits of an OPC UA status code are its severity: 0x80340000 starts with binary 10 and
// is bad, 0x40000000 with 01 and is uncertain. Colour and icon follow the severity.
TEST(TraceGrid, StatusAndRoundTripForms) {
    struct Case {
        std::uint32_t code;
        std::string text;
        Colour colour;
        std::string_view glyph;
    };
    const Case cases[] = {
        {0x8034'0000, "Bad_NodeIdUnknown", DARK.bad, icons::x_circle},
        {0x4000'0000, "Uncertain", DARK.warn, icons::alert_triangle},
    };
    for (const Case& c : cases) {
        Grid g;
        g.add(row_of_bytes("ReadResponse", msg(response("ReadResponse", 1, c.code, {})), true));
        const auto cell = g.cell(0, TraceColumn::Status);
        EXPECT_EQ(cell.text, c.text);
        EXPECT_EQ(cell.text_colour, c.colour);
        ASSERT_TRUE(cell.leading.has_value());
        EXPECT_EQ(cell.leading->glyph, c.glyph);
        EXPECT_EQ(cell.leading->colour, c.colour);
    }
    // The number of decimals is chosen before rounding: 9.96 is below ten, so it keeps one decimal
    // and reads "10.0", while 10.4 reads "10". Thousands are not grouped here.
    const std::pair<double, const char*> durations[] = {{0.42, "0.4"}, {9.96, "10.0"}, {10.4, "10"}, {1234.6, "1235"}};
    for (const auto& [ms, text] : durations) EXPECT_EQ(duration_number(ms), text) << ms;
}

TEST(TraceGrid, KeepAliveIsDimmerAndGoneRowsAreEmpty) {
    Grid g{limited(1), {}};
    Structure message = make("NotificationMessage", {{"SequenceNumber", Variant{18u}}});
    g.add(row_of_bytes("PublishResponse", msg(response("PublishResponse", 3, 0, {{"SubscriptionId", Variant{5u}},
                                                                                  {"NotificationMessage", Variant{message}}})), true));
    EXPECT_EQ(g.cell(0, TraceColumn::Service).text_colour, DARK.text_secondary);
    EXPECT_EQ(g.cell(0, TraceColumn::Summary).text, "sub 5 · keep-alive · next seq 18");
    EXPECT_EQ(g.cell(0, TraceColumn::Summary).text_colour, DARK.text_muted);
    // Calls cell_text directly, since Grid::cell would report a failure for an index past the
    // list.
    EXPECT_EQ(cell_text(g.list, g.store, DARK, 1, TraceColumn::Summary).text, "");  // past the list
    g.add(row_of_bytes("ReadRequest", Bytes(8, 0), false));  // drops seq 0
    // Message 0 is still at index 1 of the list, but the store of one message has let it go. The
    // cell is empty and does not borrow the text of the row that replaced it.
    EXPECT_EQ(g.cell(0, TraceColumn::Time).text, "");
    EXPECT_EQ(g.cell(1, TraceColumn::Time).text, "09:05:07.512");
}

// -1 s and 995 ms make -5 ms, which becomes 0. Parts of a millisecond are cut off, not rounded:
// 512.999 ms gives 512. The last value, times 1,000, would be ten times the largest std::int64_t,
// so it stops at the limit.
TEST(TraceGrid, TimesBeforeTheEpochCountAsZero) {
    EXPECT_EQ(unix_ms(opc_engine::WallTime{-1, 995'000'000}), 0);
    EXPECT_EQ(unix_ms(opc_engine::WallTime{grid_at_ms / 1000, 512'999'000}), grid_at_ms);
    EXPECT_EQ(unix_ms(opc_engine::WallTime{std::numeric_limits<std::int64_t>::max() / 100, 0}),
              std::numeric_limits<std::int64_t>::max()) << "saturates far after it";
}

}  // namespace
