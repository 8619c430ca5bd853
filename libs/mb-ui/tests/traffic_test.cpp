// The traffic list's model and texts on fixture frames: the filter and its rebuild by the engine's
// counters, a log numbered afresh, the layout of each frame, the toolbar's choices, the header and
// toolbar fitting, the hex cells, the timing breakdown and both export formats byte for byte.
#include <mb_ui/traffic/export.hpp>
#include <mb_ui/traffic/list_model.hpp>
#include <mb_ui/traffic/page.hpp>
#include <mb_ui/traffic/timing_rows.hpp>

#include <mb_core/frame.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

namespace traffic = mb_ui::traffic;
using mb_engine::FrameOutcome;
using mb_engine::FrameRecord;
using Bytes = std::vector<std::uint8_t>;

// An MBAP frame of `unit` around `pdu`.
Bytes mbap(std::uint8_t unit, Bytes pdu) {
    // Sized once and filled in place: g++ 12 warns wrongly about inserting into a vector of seven.
    Bytes out(7 + pdu.size());
    // The length field counts the unit byte and the PDU, so a PDU of 5 bytes gives 6. Only its low
    // byte is filled in, which holds for PDUs of up to 254 bytes. The transaction number is 1 in
    // every frame.
    const std::uint8_t header[] = {0x00, 0x01, 0x00, 0x00, 0x00, std::uint8_t(pdu.size() + 1), unit};
    std::copy(std::begin(header), std::end(header), out.begin());
    std::copy(pdu.begin(), pdu.end(), out.begin() + 7);
    return out;
}

// Every request has a PDU of five bytes: the function, address 0 and the value 2, which reads as
// two registers for function 3 and as the value 0x0002 for function 6. The mask takes the
// exception bit off, so a record with code 0x83 still carries a request for function 3.
FrameRecord frame_record(std::uint64_t seq, std::uint8_t unit, std::uint8_t fc, FrameOutcome outcome = {FrameOutcome::Ok{}}) {
    FrameRecord f;
    f.seq = seq;
    f.unit = unit;
    f.fc = fc;
    f.start_us = 36'000'000'000ull + seq * 1000;  // 10:00:00 plus a millisecond a frame
    f.end_us = f.start_us + 12'300;
    f.request = mbap(unit, {std::uint8_t(fc & 0x7F), 0x00, 0x00, 0x00, 0x02});
    // Only a successful frame to a real unit gets a response, so broadcasts, timeouts, exceptions
    // and malformed frames all have an empty one. The reply carries four data bytes, the registers
    // 1 and 2.
    if (unit != 0 && std::holds_alternative<FrameOutcome::Ok>(outcome.value)) f.response = mbap(unit, {fc, 0x04, 0x00, 0x01, 0x00, 0x02});
    f.outcome = std::move(outcome);
    return f;
}

// A TCP connection that knows units 1 and 3. The counter equals the number of frames here, as in a
// log that has dropped nothing; tests of a dropped or cleared log set it themselves.
mb_engine::model::ConnectionModel connection(std::vector<FrameRecord> frames) {
    mb_engine::model::ConnectionModel c;
    c.profile.id = "plc";
    c.profile.transport.value = mb_engine::TcpTransport{"10.0.0.5", 502, std::nullopt};
    c.profile.devices = {{"A", "", std::nullopt, true, 1}, {"B", "", std::nullopt, true, 3}};
    for (auto& f : frames) c.frames.push_back(std::move(f));
    c.frame_count = c.frames.size();
    return c;
}

// Rows are indexes into the ring, which shift when the oldest frame leaves, so the tests compare
// the stamps they point at.
std::vector<std::uint64_t> stamps(const traffic::Ring& ring, const std::vector<std::uint32_t>& rows) {
    std::vector<std::uint64_t> out;
    for (const auto r : rows) out.push_back(ring[r].seq);
    return out;
}

}  // namespace

TEST(TrafficList, FiltersNewestFirstAndRebuildsOnlyWhenACounterMoves) {
    auto c = connection({frame_record(1, 1, 3), frame_record(2, 3, 0x83, {FrameOutcome::Exception{2}}), frame_record(3, 1, 16),
                         frame_record(4, 3, 3, {FrameOutcome::Timeout{}}), frame_record(5, 1, 3)});
    struct Case {
        traffic::FrameFilter filter;
        std::vector<std::uint64_t> seqs;
    };
    // The filter's fields are the newest stamp to list, the unit, the function and errors only. An
    // unset field lets everything through, and set fields must all match: the last case keeps
    // frame 1 alone, since 2 is of unit 3 and 3 has function 16.
    const Case cases[] = {
        {{}, {5, 4, 3, 2, 1}},
        {{std::nullopt, std::uint8_t(3), std::nullopt, false}, {4, 2}},
        {{std::nullopt, std::nullopt, std::uint8_t(3), false}, {5, 4, 2, 1}},  // 0x83 counts as 3
        {{std::nullopt, std::nullopt, std::nullopt, true}, {4, 2}},
        {{std::uint64_t(3), std::nullopt, std::nullopt, false}, {3, 2, 1}},   // paused after frame 3
        {{std::uint64_t(3), std::uint8_t(1), std::uint8_t(3), false}, {1}},
    };
    // One vector serves all cases, so rows left over from the case before would fail the next
    // comparison.
    std::vector<std::uint32_t> rows;
    for (const auto& k : cases) {
        traffic::filter_frames(c.frames, k.filter, rows);
        EXPECT_EQ(stamps(c.frames, rows), k.seqs);
    }

    traffic::TrafficState state;
    const traffic::FrameFilter all{};
    // The first call has no earlier list to keep and must build one. The errors it counts are the
    // exception (2) and the timeout (4).
    EXPECT_TRUE(traffic::refresh_rows(state, c, 7, all, std::nullopt));
    EXPECT_EQ(state.rows.size(), 5u);
    EXPECT_EQ(state.errors, 2u);
    EXPECT_FALSE(traffic::refresh_rows(state, c, 7, all, std::nullopt)) << "nothing moved: the list stays";
    // One frame in and one out leaves the size at five and the version at 7, so only frame_count
    // tells that the log changed.
    c.frames.push_back(frame_record(6, 1, 3, {FrameOutcome::Malformed{"short"}}));
    c.frames.pop_front();
    ++c.frame_count;
    EXPECT_TRUE(traffic::refresh_rows(state, c, 7, all, std::nullopt)) << "a new frame moves the log's counter";
    EXPECT_EQ(stamps(c.frames, state.rows), (std::vector<std::uint64_t>{6, 5, 4, 3, 2}));
    EXPECT_EQ(state.errors, 3u);
    EXPECT_TRUE(traffic::refresh_rows(state, c, 8, all, std::nullopt)) << "the engine's version moved";
    // Same version and same counter as the call before: the changed filter alone must cause the
    // rebuild.
    EXPECT_TRUE(traffic::refresh_rows(state, c, 8, {std::nullopt, std::nullopt, std::nullopt, true}, std::nullopt));

    // A device view counts the errors of its unit only.
    traffic::TrafficState device;
    // Unit 3 is given twice, once through the filter for the rows and once for the error count.
    // Frames 2 and 4 are its errors; the malformed frame 6 belongs to unit 1 and must not be
    // counted.
    traffic::refresh_rows(device, c, 8, traffic::page_filter(device, std::uint8_t(3)), std::uint8_t(3));
    EXPECT_EQ(stamps(c.frames, device.rows), (std::vector<std::uint64_t>{4, 2}));
    EXPECT_EQ(device.errors, 2u);
}

TEST(TrafficList, ALogNumberedAfreshStartsTheSelectionAndTheInspectorAfresh) {
    // Stamps `first` to `last` (none when `last` is smaller) of a log whose counter stands at
    // `count`; an edit's new log starts a minute after the first one.
    const auto log = [](std::uint64_t first, std::uint64_t last, std::uint64_t count, bool after_edit) {
        std::vector<FrameRecord> frames;
        for (auto seq = first; seq <= last; ++seq) {
            frames.push_back(frame_record(seq, 1, 3));
            // The later start is what sets a new log's frame apart from an old one with the same
            // stamp. Without it, stamps 1 to 8 after an edit would look just like three newer
            // frames in the old log.
            if (after_edit) frames.back().start_us += 60'000'000;
        }
        auto c = connection(std::move(frames));
        // Overrides the count that connection() took from the size, since a log that dropped
        // frames or was cleared has counted more than it holds.
        c.frame_count = count;
        return c;
    };
    struct Case {
        std::string_view name;
        std::vector<mb_engine::model::ConnectionModel> logs;  // drawn in turn after stamps 1 to 5
        bool afresh;
    };
    // Each case starts from stamps 1 to 5 with frame 3 selected. Dropping or clearing frames keeps
    // the selection even when frame 3 is gone. In the last case an empty log comes between, so the
    // state must still recognise the new numbering with no frame of the old log left to compare in
    // the step before.
    const Case cases[] = {
        {"newer frames", {log(1, 7, 7, false)}, false},
        {"the oldest frames dropped", {log(4, 9, 9, false)}, false},
        {"the log cleared", {log(1, 0, 5, false)}, false},
        {"the log cleared, then newer frames", {log(1, 0, 5, false), log(6, 8, 8, false)}, false},
        {"numbered afresh, below the count seen", {log(1, 3, 3, true)}, true},
        {"numbered afresh, past the count seen", {log(1, 8, 8, true)}, true},
        {"the log cleared, then numbered afresh past it", {log(1, 0, 5, false), log(1, 8, 8, true)}, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        traffic::TrafficState state;
        std::uint64_t version = 1;
        traffic::refresh_rows(state, log(1, 5, 5, false), version, {}, std::nullopt);
        state.selected = 3;
        state.inspector = traffic::InspectorCache{{}, std::nullopt, 3, mb_core::Notation::ZeroBased};
        for (const auto& c : k.logs) {
            // Runs before refresh_rows, while the state still describes the log of the step
            // before. The version goes up at each step, as it does when the engine publishes a
            // change.
            traffic::forget_renumbered(state, c);
            traffic::refresh_rows(state, c, ++version, {}, std::nullopt);
        }
        EXPECT_EQ(state.selected.has_value(), !k.afresh);
        EXPECT_EQ(state.inspector.has_value(), !k.afresh);
    }
}

TEST(TrafficList, OnlyASimulatorsFramesAreReadInTheLayoutOfTheirOwnBytes) {
    using mb_ui::traffic::fmt::Layout;
    // A read of 20 registers from address 0 by unit 10. With the CRC it makes the 8 bytes of an
    // RTU request, the low CRC byte first.
    Bytes rtu{0x0A, 0x03, 0x00, 0x00, 0x00, 0x14};
    const auto crc = mb_core::frame::crc16(rtu);
    rtu.push_back(std::uint8_t(crc & 0xFF));
    rtu.push_back(std::uint8_t(crc >> 8));
    FrameRecord over_rtu = frame_record(1, 10, 3), over_tcp = frame_record(2, 10, 3);
    // Only this request is replaced; over_tcp keeps the MBAP request from frame_record, so the two
    // records differ in framing but share unit and function.
    over_rtu.request = rtu;
    const mb_core::LineSettings line{19200, 8, mb_core::Parity::Even, 1};
    mb_engine::SimulatorTransport sim;
    auto sim_on_line = sim;
    sim_on_line.line = line;
    struct Case {
        std::string_view name;
        mb_engine::TransportProfile transport;
        Layout rtu_frame, tcp_frame;
    };
    // Each transport is given both records. The real transports fix the layout even where the
    // bytes say otherwise, so Modbus TCP yields Mbap for the RTU bytes too. The simulator goes by
    // the bytes, with or without line settings.
    const Case cases[] = {
        {"Modbus TCP", {mb_engine::TcpTransport{"10.0.0.5", 502, std::nullopt}}, Layout::Mbap, Layout::Mbap},
        {"serial RTU", {mb_engine::RtuTransport{"/dev/ttyUSB0", line, false}}, Layout::Rtu, Layout::Rtu},
        {"RTU over TCP", {mb_engine::RtuOverTcpTransport{"10.0.0.5", 502, std::nullopt, line}}, Layout::Rtu, Layout::Rtu},
        {"simulator", {sim}, Layout::Rtu, Layout::Mbap},
        {"simulator with line settings", {sim_on_line}, Layout::Rtu, Layout::Mbap},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        mb_engine::ConnectionProfile profile;
        profile.transport = k.transport;
        EXPECT_EQ(traffic::frame_layout(profile, over_rtu), k.rtu_frame);
        EXPECT_EQ(traffic::frame_layout(profile, over_tcp), k.tcp_frame);
    }
}

TEST(TrafficList, FunctionAndUnitChoicesFollowTheLog) {
    auto c = connection({frame_record(1, 1, 3)});
    traffic::TrafficState state;
    // The log holds function 3 only, yet seven common functions are offered besides "All".
    traffic::refresh_choices(state, c, 1);
    EXPECT_EQ(state.code_labels,
              (std::vector<std::string>{"All", "01 Read coils", "03 Read holding registers", "04 Read input registers",
                                        "05 Write single coil", "06 Write single register", "15 Write multiple coils",
                                        "16 Write multiple registers"}));
    // The choice is kept as an index into the labels, so it has to move when a label is inserted
    // before it: 03 stands at 2 now and at 3 once 02 is listed.
    state.function_index = 2;  // 03
    state.unit_filter = 3;
    c.frames.push_back(frame_record(2, 1, 2));
    c.frames.push_back(frame_record(3, 1, 0x88, {FrameOutcome::Exception{1}}));
    traffic::refresh_choices(state, c, 1);
    EXPECT_EQ(state.code_labels.size(), 8u) << "nothing is rebuilt while the engine's version stands";
    c.profile.devices.pop_back();  // unit 3 is gone
    // The new version brings in the functions seen in the log, sorted by code: 02 lands at index 2
    // and 08 at index 7, between 06 and 15. The exception code 0x88 is listed as 08, without its
    // top bit.
    traffic::refresh_choices(state, c, 2);
    EXPECT_EQ(state.code_labels[2], "02 Read discrete inputs");
    EXPECT_EQ(state.code_labels.back(), "16 Write multiple registers");
    EXPECT_EQ(state.code_labels[7], "08 Unknown function");
    EXPECT_EQ(state.code_labels[state.function_index], "03 Read holding registers") << "the chosen code keeps its choice";
    EXPECT_FALSE(state.unit_filter) << "a deleted unit's filter is cleared";
    ASSERT_EQ(state.units.size(), 1u);
    EXPECT_EQ(state.units[0].label, "1");
}

TEST(TrafficList, HeaderAndToolbarDropPartsInOrderAsTheWidthShrinks) {
    // count 100, errors 80, newest first 90, legend 100: everything needs 24 + 124 + 92 + 90 + 112.
    const auto fit = [](float width) { return traffic::fit_header(width, 100, 0, 80, 90, 100); };
    // The sum is 442, the narrowest width that keeps all parts. Each check below is one short of a
    // limit: 441 drops the legend, 329 also drops the "newest first" note, and 239 drops the
    // errors as well.
    const auto all = fit(24 + 124 + 92 + 90 + 112);
    EXPECT_TRUE(all.errors && all.newest_first && all.legend);
    const auto no_legend = fit(24 + 124 + 92 + 90 + 111);
    EXPECT_TRUE(no_legend.errors && no_legend.newest_first && !no_legend.legend);
    const auto errors_only = fit(24 + 124 + 92 + 89);
    EXPECT_TRUE(errors_only.errors && !errors_only.newest_first);
    EXPECT_FALSE(fit(24 + 124 + 91).errors);

    // The page width of 0 is a placeholder that at() overwrites before each call; the other widths
    // stay the same.
    traffic::ToolbarWidths w{0, 100, 110, 70, 70, 80, 90};
    // arrangement 0 needs 100 + 220 + 110 + 16 + 16 + 310 + 18 = 790 plus the 24 margin.
    const auto at = [&](float page) {
        w.page = page;
        return traffic::toolbar_arrangement(w);
    };
    // Each limit is tested at its exact width and one below it: 814 for arrangement 0, 618 for
    // arrangement 1 and 396 for arrangement 2. Anything narrower falls to arrangement 3.
    EXPECT_EQ(at(814), 0);
    EXPECT_EQ(at(813), 1);
    EXPECT_EQ(at(24 + 100 + 264 + 16 + 140 + 56 + 18), 1);
    EXPECT_EQ(at(24 + 100 + 264 + 16 + 140 + 56 + 17), 2);
    EXPECT_EQ(at(24 + 100 + 256 + 16), 2);
    EXPECT_EQ(at(24 + 100 + 256 + 15), 3);
}

TEST(TrafficList, HexCellsShortenLongFramesByLayout) {
    const traffic::HexColours colours{tessel_ui::Colour::rgb(1), tessel_ui::Colour::rgb(2), tessel_ui::Colour::rgb(3),
                                      tessel_ui::Colour::rgb(4), tessel_ui::Colour::rgb(5)};
    // Each byte equals its position, so the text of a cell shows directly which bytes were kept.
    Bytes twenty(20);
    for (std::size_t i = 0; i < twenty.size(); ++i) twenty[i] = std::uint8_t(i);
    const auto text = [](const std::vector<traffic::HexRun>& runs) {
        std::string out;
        for (const auto& p : runs) out += (out.empty() ? "" : " ") + p.text;
        return out;
    };
    // The RTU cell keeps the first 12 bytes and the last two, because the CRC at the end should
    // stay visible; the mark for the bytes left out is a run of its own.
    const auto rtu = traffic::hex_cell(twenty, mb_ui::traffic::fmt::Layout::Rtu, colours);
    EXPECT_EQ(text(rtu), "00 01 02 03 04 05 06 07 08 09 0A 0B \u2026 12 13");
    EXPECT_TRUE(rtu.back().underline && rtu[rtu.size() - 2].underline && !rtu[11].underline) << "the CRC is underlined";
    EXPECT_EQ(rtu[0].colour, colours.unit);
    EXPECT_EQ(rtu[1].colour, colours.function);
    // An MBAP frame has no CRC at its end, so the cell keeps the first 14 bytes and ends with the
    // mark.
    const auto tcp = traffic::hex_cell(twenty, mb_ui::traffic::fmt::Layout::Mbap, colours);
    EXPECT_EQ(text(tcp), "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D \u2026");
    // Byte 6 is the unit, but it takes the header's colour because it belongs to the MBAP header.
    // The function code follows at byte 7, where an RTU frame has it at byte 1.
    EXPECT_EQ(tcp[6].colour, colours.mbap);
    EXPECT_EQ(tcp[7].colour, colours.function);
    EXPECT_EQ(tcp[8].colour, colours.secondary);
    // Twelve bytes and a CRC of two make 14, so a frame of that length is shown whole, without the
    // mark.
    const Bytes fourteen(twenty.begin(), twenty.begin() + 14);
    EXPECT_EQ(traffic::hex_cell(fourteen, mb_ui::traffic::fmt::Layout::Rtu, colours).size(), 14u);
}

TEST(TrafficList, CopyAndDecoderHandOverTexts) {
    const auto replied = frame_record(9, 1, 3);
    EXPECT_EQ(traffic::copy_text(replied), "TX 00 01 00 00 00 06 01 03 00 00 00 02\nRX 00 01 00 00 00 07 01 03 04 00 01 00 02");
    // The decoder gets the response, not the request; the request only tells whether the reply is
    // to a register read.
    const auto hand = traffic::hand_over(replied, mb_ui::traffic::fmt::Layout::Mbap);
    ASSERT_TRUE(hand);
    EXPECT_TRUE(hand->register_read);
    EXPECT_EQ(hand->hex, "00 01 00 00 00 07 01 03 04 00 01 00 02");
    const auto broadcast = frame_record(10, 0, 6);
    EXPECT_EQ(traffic::copy_text(broadcast), "TX 00 01 00 00 00 06 00 06 00 00 00 02");
    // A broadcast has no response, so there is nothing to decode and the result is empty.
    EXPECT_FALSE(traffic::hand_over(broadcast, mb_ui::traffic::fmt::Layout::Mbap));
    auto short_request = replied;
    // An MBAP header alone: its length of 1 covers just the unit byte, and no function code
    // follows.
    short_request.request = {0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x01};
    const auto bare = traffic::hand_over(short_request, mb_ui::traffic::fmt::Layout::Mbap);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->register_read) << "a request too short for a PDU records no register read";
}

TEST(TrafficTiming, SerialAndTcpBreakdowns) {
    const auto rows_text = [](const std::vector<traffic::TimingRow>& rows) {
        std::string out;
        for (const auto& r : rows) out += r.key + "=" + r.value + (r.note.empty() ? "" : " [" + r.note + "]") + "\n";
        return out;
    };
    FrameRecord f;
    f.unit = 1;
    f.start_us = 1000;
    // The transaction lasts 30 ms; the wait is what remains of it after the time the bytes take on
    // the wire.
    f.end_us = 1000 + 30'000;
    f.request = Bytes(8);
    f.response = Bytes(9);
    const mb_core::LineSettings n81{9600, 8, mb_core::Parity::None, 1};
    // A character of 8N1 is 10 bits, or 1.042 ms at 9600 baud. The t3.5 row counts 11 bits a
    // character: 3.5 × 11 / 9600 s = 4.010 ms. The wait is 30 − 8.33 − 9.38 = 12.3 ms.
    EXPECT_EQ(rows_text(traffic::timing_rows(f, {n81, std::nullopt, 300})),
              "char_time=1.042 ms [10 bits @ 9600]\n"
              "t3.5=4.010 ms [3.5 chars]\n"
              "tx=8 \u00d7 1.042 = 8.33 ms\n"
              "wait=12.3 ms [turnaround]\n"
              "rx=9 \u00d7 1.042 = 9.38 ms\n"
              "total=30.0 ms\n");
    // Parity adds a bit: one start, eight data, one parity and one stop bit make 11.
    const mb_core::LineSettings e81{9600, 8, mb_core::Parity::Even, 1};
    EXPECT_EQ(traffic::timing_rows(f, {e81, std::nullopt, 300})[0].note, "11 bits @ 9600");
    EXPECT_EQ(traffic::timing_rows(f, {mb_core::LineSettings{38400, 8, mb_core::Parity::Even, 1}, std::nullopt, 300})[1],
              (traffic::TimingRow{"t3.5", "1.75 ms", "fixed >19200", traffic::RowTone::Value}));
    // A silent interval set explicitly, here 5000 µs, takes precedence over the fixed 1.75 ms that
    // this baud rate would otherwise get.
    EXPECT_EQ(traffic::timing_rows(f, {mb_core::LineSettings{115200, 8, mb_core::Parity::Even, 1}, 5000u, 300})[1].value, "5.00 ms");

    // Wire times longer than the transaction are capped: nothing is left to wait.
    auto slow = f;
    // Forty bytes need about 41.7 ms at this rate, more than the 30 ms of the whole transaction.
    slow.request = Bytes(40);
    const auto capped = traffic::timing_rows(slow, {n81, std::nullopt, 300});
    EXPECT_EQ(capped[3].value, "0.0 ms");

    auto timeout = f;
    timeout.response.clear();
    timeout.outcome.value = FrameOutcome::Timeout{};
    const auto waited = traffic::timing_rows(timeout, {n81, std::nullopt, 300});
    // With no reply, the wait is the transaction less the request's time: 30 − 8.33 = 21.67 ms,
    // shown as 22. The note checked below gives the full 30 ms instead.
    EXPECT_EQ(waited[3], (traffic::TimingRow{"waited", "22 ms timeout", "bus held", traffic::RowTone::Error}));
    EXPECT_EQ(waited[4].value, "no reply");
    EXPECT_EQ(traffic::no_reply_note(timeout), "No reply within 30 ms. The bus stayed reserved for this unit the whole time.");
    // Less than a millisecond still reads as 1 ms, so the note never claims a wait of 0 ms here.
    timeout.end_us = timeout.start_us + 400;
    EXPECT_EQ(traffic::no_reply_note(timeout), "No reply within 1 ms. The bus stayed reserved for this unit the whole time.");

    // Copied after the timeout was shortened, so the round trip is 0.4 ms. Without line settings
    // the rows are those of a socket, and the 300 passed in appears as the time in which no
    // response came.
    auto broadcast = timeout;
    broadcast.unit = 0;
    broadcast.outcome.value = FrameOutcome::Ok{};
    EXPECT_EQ(traffic::no_reply_note(broadcast), "Broadcast: no unit replies to unit 0.");
    EXPECT_EQ(rows_text(traffic::timing_rows(broadcast, {std::nullopt, std::nullopt, 300})),
              "round_trip=0.4 ms [socket]\ninter_frame=none on TCP\nrequest=8 bytes [7 MBAP + PDU]\nresponse=none in 300 ms\n");

    // Ten bits at 1 baud take 10 s. Counting 0 as 1 keeps the division by the baud rate defined.
    EXPECT_EQ(traffic::timing_rows(f, {mb_core::LineSettings{0, 8, mb_core::Parity::None, 1}, std::nullopt, 300})[0].value,
              "10000.000 ms") << "a baud rate of 0 counts as 1";
}

TEST(TrafficExport, CsvAndTextOldestFirstOfTheListedFrames) {
    // The comma and the quotes in this reason make the CSV writer quote the field and double the
    // quotes inside it.
    auto odd = frame_record(3, 1, 3, {FrameOutcome::Malformed{"byte count 4, \"expected\" 6"}});
    const auto c = connection({frame_record(1, 1, 3), frame_record(2, 0, 6), std::move(odd), frame_record(4, 7, 3)});
    // The stamp limit of 3 leaves out frame 4, so the export follows the same filter as the list,
    // though in the opposite order.
    const auto csv = traffic::export_frames(c, {std::uint64_t(3), std::nullopt, std::nullopt, false}, 500, mb_core::Notation::ZeroBased,
                                            traffic::ExportFormat::Csv);
    EXPECT_EQ(csv.frames, 3u);
    // The broadcast's outcome is Ok, but its result reads "broadcast", and its missing response
    // gives an empty field and 0 bytes. The other sizes follow from the 7 header bytes: 12 with
    // the request's PDU of 5, 13 with the reply's PDU of 6.
    EXPECT_EQ(csv.text,
              "time,unit,fc,summary,request,response,request_bytes,response_bytes,ms,result\n"
              "10:00:00.001,1,3,Read HR 0\u20131 (2),00 01 00 00 00 06 01 03 00 00 00 02,00 01 00 00 00 07 01 03 04 00 01 00 02,12,13,12.3,ok\n"
              "10:00:00.002,0,6,Write HR 0 = 0x0002 broadcast,00 01 00 00 00 06 00 06 00 00 00 02,,12,0,12.3,broadcast\n"
              "10:00:00.003,1,3,Read HR 0\u20131 (2),00 01 00 00 00 06 01 03 00 00 00 02,,12,0,12.3,"
              "\"malformed: byte count 4, \"\"expected\"\" 6\"\n");
    const auto text = traffic::export_frames(c, {}, 0, mb_core::Notation::ZeroBased, traffic::ExportFormat::Text);
    EXPECT_EQ(text.frames, 4u);
    // The text format has no header line. It pads the summary to line up the columns, writes a
    // missing response as "-" and leaves the quotes in the malformed reason as they are.
    EXPECT_EQ(text.text,
              "10:00:00.001  unit 1   FC03  Read HR 0\u20131 (2)              TX 00 01 00 00 00 06 01 03 00 00 00 02  "
              "RX 00 01 00 00 00 07 01 03 04 00 01 00 02  12.3 ms  ok\n"
              "10:00:00.002  unit 0   FC06  Write HR 0 = 0x0002 broadcast TX 00 01 00 00 00 06 00 06 00 00 00 02  RX -  12.3 ms  "
              "broadcast\n"
              "10:00:00.003  unit 1   FC03  Read HR 0\u20131 (2)              TX 00 01 00 00 00 06 01 03 00 00 00 02  RX -  12.3 ms  "
              "malformed: byte count 4, \"expected\" 6\n"
              "10:00:00.004  unit 7   FC03  Read HR 0\u20131 (2)              TX 00 01 00 00 00 06 07 03 00 00 00 02  "
              "RX 00 01 00 00 00 07 07 03 04 00 01 00 02  12.3 ms  ok\n");
    // No frame is of unit 9, so the text is entirely empty and the count of 0 says that nothing
    // was exported.
    const auto empty = traffic::export_frames(c, {std::nullopt, std::uint8_t(9), std::nullopt, false}, 0,
                                              mb_core::Notation::ZeroBased, traffic::ExportFormat::Text);
    EXPECT_EQ(empty.frames, 0u);
    EXPECT_EQ(empty.text, "");
    // The time is in microseconds since the Unix epoch, and the name spells it out in UTC to the
    // second.
    EXPECT_EQ(traffic::export_file_name("plc", 1'700'000'000'000'000, traffic::ExportFormat::Csv), "traffic-plc-20231114-221320.csv");
}
