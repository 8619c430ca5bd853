// The simulator page's rules without drawing: what grid edits become, what the fault fields accept,
// the request list's cells and the register grid's texts.
#include <mb_ui/simulator/edit_rules.hpp>
#include <mb_ui/simulator/fault_rules.hpp>
#include <mb_ui/simulator/register_cells.hpp>
#include <mb_ui/simulator/request_cells.hpp>

#include <mb_core/frame.hpp>

#include <hvx_core/shortest_decimal.hpp>

#include <gtest/gtest.h>

namespace {

using namespace mb_ui::simulator;
using mb_engine::engine::Command;
using Tag = mb_core::ValueType::Tag;

// Sets just the name, type and scale. Tests that need a register kind, a unit, a group or a
// sentinel assign it on the returned copy.
mb_core::Register reg_of(mb_core::ValueType type, mb_core::Scale scale = {}) {
    mb_core::Register r;
    r.name = "r";
    r.type = type;
    r.scale = scale;
    return r;
}

// Gives the shortest text of a number, so an expectation reads 0.1 where std::to_string would give
// 0.100000.
std::string fmt_number(double v) { return hvx_core::shortest_decimal::plain(v); }

// The commands of an edit of row 3 as text, "value 20; gen sine 30 1.5", or "refused".
std::string commands_text(const RowEdit& e) {
    // No result and an empty list are different answers. The first becomes "refused", the second
    // an empty string, meaning the edit was accepted but has nothing to send.
    const auto out = edit_commands(e, "sim");
    if (!out) return "refused";
    std::string text;
    // The texts are joined in command order, so an expectation such as "value 4; gen fixed 0 0"
    // also pins that the value is sent before the generator.
    for (const auto& c : *out) {
        if (!text.empty()) text += "; ";
        if (const auto* v = std::get_if<Command::SimSetValue>(&c.value)) {
            EXPECT_EQ(v->register_index, 3u);
            EXPECT_EQ(v->id, "sim");
            text += "value " + fmt_number(v->value);
        } else if (const auto* s = std::get_if<Command::SimSetGenerator>(&c.value)) {
            EXPECT_EQ(s->id, "sim");
            text += "gen " + std::string(generator_name(s->generator.kind)) + " " + std::to_string(s->generator.period) + " " +
                    fmt_number(s->generator.parameter);
        }
    }
    return text;
}

// The edit of a row whose generator is centred on its value.
std::string run(const mb_core::Register& reg, double value, Generator g, GridEdit edit, bool has_value = true) {
    // The value is passed twice, as the register's present value and as the generator's centre.
    // Row 3 is the index that commands_text checks. The edit only points at the register, which
    // has to live until the call returns.
    return commands_text(RowEdit{3, &reg, value, has_value, g, value, std::move(edit)});
}

}  // namespace

TEST(SimEditRules, GeneratorChoicesStartFromTheirDefaults) {
    const auto reg = reg_of(Tag::I16);
    const Generator fixed;
    // The expected amplitudes here fit 2 % of the value's magnitude with a floor of 0.1: 250 gives
    // 5 and 500 gives 10, while 3 would give 0.06 and is raised to 0.1.
    EXPECT_EQ(run(reg, -250, fixed, GeneratorChoice{2}), "gen noise 0 5");
    EXPECT_EQ(run(reg, 3, fixed, GeneratorChoice{2}), "gen noise 0 0.1");
    // With has_value false the 900 is not used. It would otherwise give an amplitude of 18 instead
    // of 0.1.
    EXPECT_EQ(run(reg, 900, fixed, GeneratorChoice{2}, false), "gen noise 0 0.1") << "a row without a value";
    EXPECT_EQ(run(reg, 500, fixed, GeneratorChoice{4}), "gen sine 300 10");
    EXPECT_EQ(run(reg, 500, fixed, GeneratorChoice{1}), "gen ramp 0 0.1");
    EXPECT_EQ(run(reg, 500, fixed, GeneratorChoice{3}), "gen step 60 1");
    EXPECT_EQ(run(reg, 500, Generator{GeneratorKind::Ramp, 0, 2}, GeneratorChoice{9}), "gen fixed 0 0") << "past the end: fixed";
    // Choosing the generator that already runs sends nothing, so its period 5 and parameter 2 are
    // not reset to the step defaults of 60 and 1.
    EXPECT_EQ(run(reg, 500, Generator{GeneratorKind::Step, 5, 2}, GeneratorChoice{3}), "") << "the row's own generator";
}

TEST(SimEditRules, ValueCells) {
    const auto i16 = reg_of(Tag::I16);
    const auto bits = reg_of(Tag::Bits);
    const auto u16 = reg_of(Tag::U16);
    const auto tenths = reg_of(Tag::U16, mb_core::Scale::div(10));
    auto coil = reg_of(Tag::Bool);
    coil.kind = mb_core::RegisterKind::Coil;
    const Generator fixed;
    // The true minus sign is spelled as its three UTF-8 bytes in a literal of its own. In one
    // literal the hex escape would take the following 5 as a further digit.
    struct Case {
        // Points at the locals above, so they must outlive the table.
        const mb_core::Register* reg;
        std::string text;
        std::string expected;
    } cases[] = {
        {&i16, "1 000", "refused"},
        {&i16, "\xE2\x88\x92" "5", "value -5"},
        {&i16, "  42 ", "value 42"},
        {&i16, "+7", "value 7"},
        {&i16, "1,5", "refused"},
        {&i16, "inf", "refused"},
        {&i16, "0x10", "refused"},
        {&bits, "10", "value 2"},
        {&bits, "12", "value 12"},
        {&bits, "1", "value 1"},
        {&bits, "0b1", "refused"},
        {&bits, "0b11", "value 3"},
        {&bits, "1010_0000 1111", "value 2575"},
        {&bits, "11111111111111111", "refused"},
        {&bits, "01111111111111111", "value 65535"},
        {&i16, "40000", "refused"},
        {&u16, "70000", "refused"},
        {&u16, "-1", "refused"},
        {&u16, "65535", "value 65535"},
        {&tenths, "7000", "refused"},
        {&tenths, "6553.5", "value 6553.5"},
        {&coil, "5", "value 5"},
    };
    // For bits, a text of zeros and ones is read as binary ("10" is 2), one with another digit as
    // decimal ("12" is 12), and blanks and underscores may group digits: 1010_0000 1111 is 2575.
    // The result must fit 16 bits, so seventeen ones are refused but a leading zero before sixteen
    // ones is fine. Ranges apply to the raw value after scaling: with a divisor of 10, 6553.5 is
    // raw 65535, while 7000 would be raw 70000.
    for (const auto& c : cases) EXPECT_EQ(run(*c.reg, 0, fixed, CommittedText{value_column, c.text}), c.expected) << c.text;
    EXPECT_EQ(run(i16, 0, Generator{GeneratorKind::Noise, 0, 1}, CommittedText{value_column, "4"}), "value 4; gen fixed 0 0")
        << "a typed value stops the generator";
}

TEST(SimEditRules, ParamsCellsByGeneratorKind) {
    const auto reg = reg_of(Tag::F32);
    const Generator sine{GeneratorKind::Sine, 300, 0.1};
    const Generator step{GeneratorKind::Step, 60, 1};
    const Generator noise{GeneratorKind::Noise, 0, 0.5};
    const Generator ramp{GeneratorKind::Ramp, 0, 0.1};
    auto params = [&](double value, Generator g, std::string text) {
        return run(reg, value, g, CommittedText{params_column, std::move(text)});
    };
    // Numbers are taken in the order centre, amplitude, period, whatever signs and units stand
    // between them. The command text prints the period first, hence "30 1.5".
    EXPECT_EQ(params(4, sine, "20 ± 1.5 · 30 s"), "value 20; gen sine 30 1.5");
    // One bad number refuses the whole text, so the new centre 20 is not sent either.
    EXPECT_EQ(params(4, sine, "20, 1.5, 0.4"), "refused") << "the period rounds to 0";
    // A number left out keeps its old setting, here the period of 300.
    EXPECT_EQ(params(4, sine, "4 -2"), "value 4; gen sine 300 2") << "amplitudes are made absolute";
    // A step reads its parameter first and then the period. 0.5 rounds to 1, which is just long
    // enough to be accepted.
    EXPECT_EQ(params(4, step, "+2 every 0.5 s"), "gen step 1 2") << "halves go away from zero";
    EXPECT_EQ(params(4, step, "1"), "") << "nothing changed";
    // The period is checked even when the text leaves it out: "3" sets only the parameter, and the
    // kept period of 0 causes the refusal.
    EXPECT_EQ(params(4, Generator{GeneratorKind::Step, 0, 1}, "3"), "refused") << "a period below 1";
    // A single number in a noise row is the centre, not the amplitude.
    EXPECT_EQ(params(4, noise, "21.5"), "value 21.5; gen noise 0 0.5") << "the amplitude stays, the noise goes on";
    EXPECT_EQ(params(4, noise, "4 ± 0.25"), "value 4; gen noise 0 0.25");
    // A ramp's number is its slope per minute. The row's value is not touched, so no value command
    // goes out.
    EXPECT_EQ(params(4, ramp, "-3/min"), "gen ramp 0 -3");
    EXPECT_EQ(params(4, ramp, "°C/min"), "refused") << "no number";
    EXPECT_EQ(params(4, Generator{}, "5"), "refused") << "a fixed row has no params";
    EXPECT_EQ(params(4, step, "1 9999999999"), "gen step 4294967295 1") << "periods are capped";
    EXPECT_EQ(run(reg, 4, ramp, CommittedText{3, "5"}), "") << "other columns give nothing";
    // The register pointer is null here, as for a row with no register behind it. The answer has
    // to be an empty list and not a refusal, which is why both the optional and its content are
    // checked.
    RowEdit past{99, nullptr, 0, false, ramp, 0, CommittedText{params_column, "5"}};
    ASSERT_TRUE(edit_commands(past, "sim").has_value());
    EXPECT_TRUE(edit_commands(past, "sim")->empty()) << "a row past the register list is ignored";
}

TEST(SimEditRules, ParamsOfASwingingRowKeepTheirCentre) {
    // A sine and a noise centred on 4, their registers at 4.13 in the swing.
    const auto reg = reg_of(Tag::F32);
    const Generator sine{GeneratorKind::Sine, 300, 0.1};
    const Generator noise{GeneratorKind::Noise, 0, 0.5};
    struct Case {
        Generator generator;
        std::string text;
        std::string expected;
    } cases[] = {
        {sine, "4 ± 0.10 · 300 s", ""},
        {sine, "4 ± 0.10 · 60 s", "value 4; gen sine 60 0.1"},
        {sine, "4 ± 0.25 · 300 s", "value 4; gen sine 300 0.25"},
        {sine, "30 ± 0.10 · 300 s", "value 30; gen sine 300 0.1"},
        {sine, "4.13 ± 0.10 · 300 s", "value 4.13; gen sine 300 0.1"},
        {noise, "4 ± 0.50", ""},
        {noise, "4 ± 0.75", "value 4; gen noise 0 0.75"},
        {noise, "-2", "value -2; gen noise 0 0.5"},
    };
    // RowEdit is built directly because run() would use 4.13 as the centre too. Texts are compared
    // with the centre 4, so typing 4 again changes nothing while typing 4.13 moves the centre. A
    // new period or amplitude alone sends the centre 4 along, not the momentary 4.13.
    for (const auto& c : cases)
        EXPECT_EQ(commands_text(RowEdit{3, &reg, 4.13, true, c.generator, 4, CommittedText{params_column, c.text}}),
                  c.expected)
            << c.text;
}

TEST(SimFaultFields, TextsAndRanges) {
    // The fields take whole numbers with an optional leading plus, and the percent fields tolerate
    // trailing percent signs. A unit such as "ms", a fraction or an exponent is refused. The pairs
    // 60000/60001, 10000/10001 and 100/101 sit on either side of the upper limits.
    struct Case {
        FaultField field;
        std::string text;
        std::optional<std::uint32_t> stored;  // none: refused
    } cases[] = {
        {FaultField::DelayPercent, "25 %", 25},   {FaultField::DelayPercent, "25%%", 25},
        {FaultField::DelayPercent, "+7", 7},      {FaultField::DelayPercent, "-3", std::nullopt},
        {FaultField::DelayPercent, "7.5", std::nullopt}, {FaultField::DelayPercent, "", std::nullopt},
        {FaultField::DelayPercent, "1e3", std::nullopt}, {FaultField::DelayPercent, "+", std::nullopt},
        {FaultField::DelayMs, "250ms", std::nullopt},    {FaultField::DelayMs, "60000", 60000},
        {FaultField::DelayMs, "60001", std::nullopt},    {FaultField::DelayMs, "0", std::nullopt},
        {FaultField::DelayMs, "99999999999", std::nullopt},
        {FaultField::SilenceEvery, "2", 2},       {FaultField::SilenceEvery, "10000", 10000},
        {FaultField::SilenceEvery, "1", std::nullopt}, {FaultField::SilenceEvery, "10001", std::nullopt},
        {FaultField::BadCrcPercent, "1", 1},      {FaultField::BadCrcPercent, "100", 100},
        {FaultField::BadCrcPercent, "0", std::nullopt}, {FaultField::BadCrcPercent, "101", std::nullopt},
    };
    for (const auto& c : cases) {
        Faults faults;
        // The starting numbers differ from every accepted number for their field, so each accepted
        // text is a real change and must return true.
        faults.delay_ms = 40;
        faults.delay_pct = 3;
        faults.silence_n = 4;
        faults.crc_pct = 9;
        const Faults before = faults;
        auto texts = fault_texts_of(faults);
        // The enum value doubles as the index into the texts, so the order of FaultField and of
        // FaultTexts must agree. This is a reference because apply_field_text may rewrite the
        // buffer.
        auto& text = texts[static_cast<std::size_t>(c.field)];
        text = c.text;
        const bool changed = apply_field_text(c.field, text, faults);
        if (c.stored) {
            EXPECT_TRUE(changed) << c.text;
            // The stored number is read through fresh texts, since the edited buffer still holds
            // what was typed: "25 %" stays in the buffer while 25 is stored.
            EXPECT_EQ(fault_texts_of(faults)[static_cast<std::size_t>(c.field)], std::to_string(*c.stored)) << c.text;
            EXPECT_EQ(text, c.text) << "the buffer keeps what was typed";
        } else {
            EXPECT_FALSE(changed) << c.text;
            // Compares the whole struct, so a refused text may not disturb the other faults
            // either.
            EXPECT_EQ(faults, before) << c.text;
            EXPECT_EQ(text, fault_texts_of(before)[static_cast<std::size_t>(c.field)]) << "shows the stored value: " << c.text;
        }
    }
    Faults same;
    same.delay_ms = 250;
    std::string text = "250";
    // The result means "changed", not "accepted": 250 is a valid delay but equals the stored one.
    EXPECT_FALSE(apply_field_text(FaultField::DelayMs, text, same)) << "the same value is no change";
}

TEST(SimFaultFields, SwitchedOnFaultsGetDefaultsAndTheT35Line) {
    Faults f;
    FaultTexts texts{"x", "y", "z", "w"};
    EXPECT_FALSE(apply_fault_defaults(f, texts));
    EXPECT_EQ(texts[0], "x") << "nothing applied, nothing rewritten";
    f.delay_on = true;
    ASSERT_TRUE(apply_fault_defaults(f, texts));
    EXPECT_EQ(f.delay_ms, 250u);
    EXPECT_EQ(f.delay_pct, 10);
    // Once a default is applied, all four buffers are rewritten from the faults. The last two show
    // 0 because their faults are off and get no default.
    EXPECT_EQ(texts, (FaultTexts{"250", "10", "0", "0"}));
    f.silence_on = f.crc_on = f.exception03 = true;
    // 1 is below the smallest accepted interval of 2, so it counts as unset and is replaced by 5.
    f.silence_n = 1;
    ASSERT_TRUE(apply_fault_defaults(f, texts));
    EXPECT_EQ(f.silence_n, 5u);
    EXPECT_EQ(f.crc_pct, 1);
    EXPECT_EQ(faults_on(f), 4u);

    auto line = [](std::uint32_t baud) {
        mb_core::LineSettings l;
        l.baud = baud;
        return t35_title(l);
    };
    // Above 19200 baud the wait is a fixed 1.75 ms. At or below it, the wait is 3.5 characters of
    // 11 bits, 38.5 bit times: at 9600 baud that is 38,500,000 / 9600, about 4010 µs or 4.01 ms.
    EXPECT_EQ(line(19201), "Waits t3.5 before replying · 1.75 ms at 19201 8E1");
    EXPECT_EQ(line(19200), "Waits t3.5 before replying · 2.00 ms at 19200 8E1");
    EXPECT_EQ(line(9600), "Waits t3.5 before replying · 4.01 ms at 9600 8E1");
    EXPECT_EQ(line(4800), "Waits t3.5 before replying · 8.02 ms at 4800 8E1");
    EXPECT_EQ(line(1200), "Waits t3.5 before replying · 32.08 ms at 1200 8E1");
    // A baud rate of 0 gives the result for 1 baud, so there is no division by zero.
    EXPECT_EQ(t35_us(0), 38'500'000u);
    // Only the fixed start is compared: unit 01, function 06 with the exception bit 80 set, and
    // exception code 03.
    EXPECT_EQ(exception_explanation(1).substr(0, 19), "Answers 01 86 03 + ");
}

namespace {

// Unit and function are fixed at 1 and 3 whatever the request bytes say, so a record made from the
// TCP frame of unit 9 still carries unit 1.
mb_engine::FrameRecord served(std::vector<std::uint8_t> request, std::vector<std::uint8_t> response,
                              mb_engine::FrameOutcome outcome, std::uint64_t time_us = 0) {
    mb_engine::FrameRecord r;
    r.purpose = mb_engine::purpose::served;
    r.request = std::move(request);
    r.response = std::move(response);
    r.outcome = std::move(outcome);
    r.start_us = time_us;
    r.unit = 1;
    r.fc = 3;
    return r;
}

std::vector<std::uint8_t> rtu(std::vector<std::uint8_t> body) {
    // The CRC must be taken before anything is appended, as it covers the body alone. Modbus RTU
    // sends its low byte first.
    const std::uint16_t crc = mb_core::frame::crc16(body);
    body.push_back(std::uint8_t(crc & 0xFF));
    body.push_back(std::uint8_t(crc >> 8));
    return body;
}

}  // namespace

TEST(SimRequestCells, SniffingAndTexts) {
    EXPECT_EQ(sniff_request(rtu({7, 3, 0, 0, 0, 2})).rtu, true);
    EXPECT_EQ(sniff_request(rtu({7, 3, 0, 0, 0, 2})).unit, 7);
    // An MBAP header: transaction 1, protocol 0, length 6, then unit 9. The length counts the unit
    // byte and the five bytes after it, so setting it to 7 below makes the frame inconsistent.
    const std::vector<std::uint8_t> tcp{0, 1, 0, 0, 0, 6, 9, 3, 0, 0, 0, 2};
    EXPECT_FALSE(sniff_request(tcp).rtu);
    EXPECT_EQ(sniff_request(tcp).unit, 9);
    auto bad_length = tcp;
    bad_length[5] = 7;
    EXPECT_EQ(sniff_request(bad_length).unit, 0) << "an MBAP length that does not match";
    EXPECT_EQ(sniff_request(std::vector<std::uint8_t>{1, 3, 0}).unit, 0) << "3 bytes: TCP of unit 0";
    EXPECT_FALSE(sniff_request(std::vector<std::uint8_t>{1, 3, 0}).rtu);

    std::deque<mb_engine::FrameRecord> log;
    log.push_back(served(rtu({1, 3, 0, 0, 0, 1}), {}, {mb_engine::FrameOutcome::Ok{}}, 0));
    log.push_back(served({0xAB}, {0xCD}, {mb_engine::FrameOutcome::Exception{3}}, 1'000));
    mb_engine::FrameRecord polled = served({1}, {}, {mb_engine::FrameOutcome::Timeout{}});
    polled.purpose = mb_engine::purpose::poll;
    log.push_back(polled);
    log.push_back(served(tcp, {}, {mb_engine::FrameOutcome::Exception{131}}, 2'000));
    log.push_back(served(tcp, {}, {mb_engine::FrameOutcome::Timeout{}}, 3'000));
    log.push_back(served(tcp, {}, {mb_engine::FrameOutcome::CrcMismatch{1, 2}}, 4'000));
    const auto rows = served_rows(log);
    // The rows are indices into the log, so index 2, the poll, is missing. For the cell checks
    // below, row 0 is the CRC mismatch, row 1 the timeout, row 2 exception 131, row 3 exception 3
    // and row 4 the first request.
    EXPECT_EQ(rows, (std::vector<std::size_t>{5, 4, 3, 1, 0})) << "newest first, polls left out";

    const auto& palette = tessel_ui::theme::DARK;
    // The origin is 12 h 34 min 56.789 s in microseconds. It is added to a record's start time,
    // and row 4 starts at 0, so that row shows the origin itself.
    RequestCells cells{rows, &log, 45'296'789'000, &palette, mb_core::Notation::ZeroBased, nullptr};
    auto text = [&](std::size_t row, std::size_t column) {
        // Each call starts from an empty cell, so the checks past the rows and columns prove that
        // request_cell writes no text there.
        tessel_ui::widgets::grid::GridCell cell;
        request_cell(cells, row, column, cell);
        return cell;
    };
    EXPECT_EQ(text(4, 0).text, "12:34:56.789");
    EXPECT_EQ(text(4, 0).text_colour, palette.code_function);
    EXPECT_EQ(text(4, 2).text, "03");
    EXPECT_EQ(text(4, 6).text, "ok");
    EXPECT_EQ(text(4, 5).text, "(no reply)");
    EXPECT_EQ(text(4, 5).text_colour, palette.text_muted);
    EXPECT_EQ(text(3, 4).text, "AB") << "one byte, no blank";
    EXPECT_EQ(text(3, 5).text, "CD");
    // Exception codes are padded to two digits, and longer ones such as 131 are shown whole.
    EXPECT_EQ(text(3, 6).text, "exception 03");
    EXPECT_EQ(text(2, 6).text, "exception 131");
    EXPECT_EQ(text(1, 6).text, "silence");
    EXPECT_EQ(text(0, 6).text, "bad CRC");
    EXPECT_EQ(text(0, 6).leading->colour, palette.bad);
    EXPECT_EQ(text(1, 4).text, "00 01 00 00 00 06 09 03 00 00 00 02");
    EXPECT_NE(text(1, 3).text.find("Read HR"), std::string::npos) << text(1, 3).text;
    EXPECT_TRUE(text(5, 0).text.empty()) << "past the rows";
    EXPECT_TRUE(text(0, 7).text.empty()) << "past the columns";

    // 5 ms before midnight: the time of day must wrap to 23:59:59.995 and not show a minus sign.
    cells.time_origin_us = -5'000;
    EXPECT_EQ(text(4, 0).text, "23:59:59.995") << "a negative time wraps into the day";
}

TEST(SimRegisterCells, ValueAndParamsTexts) {
    struct Case {
        mb_core::Register reg;
        double value;
        std::string expected;
    } cases[] = {
        {reg_of(Tag::F32, mb_core::Scale::mul(0.1)), 2.26, "2.3"},
        {reg_of(Tag::F32, mb_core::Scale::mul(0.001)), 2, "2.000"},
        {reg_of(Tag::F32, mb_core::Scale::mul(0.00001)), 2, "2.0000"},
        {reg_of(Tag::F32, mb_core::Scale::mul(10)), 20, "20.0"},
        {reg_of(Tag::I16), 7, "7"},
        {reg_of(Tag::I16, mb_core::Scale::div(100)), 1.5, "1.50"},
        {reg_of(Tag::Bits), 255, "11111111"},
        {reg_of(Tag::Bits), 256, "0000000100000000"},
        {reg_of(Tag::Bits), -3, "00000000"},
        {reg_of(Tag::TimeOfDay), 1500, "25:00"},
        {reg_of(Tag::Bool), 0.5, "1"},
    };
    // Decimals follow the scale: 0.001 gives three, but 0.00001 is capped at four, and a float has
    // at least one even with a scale of 10. Bits show eight digits up to 255 and sixteen from 256,
    // and a negative value shows as zero. Time of day counts minutes and does not wrap at 24
    // hours: 1500 is 25:00.
    for (const auto& c : cases) EXPECT_EQ(sim_value_text(c.reg, c.value), c.expected) << c.reg.type.fmt() << " " << c.value;

    const auto tod = reg_of(Tag::TimeOfDay);
    EXPECT_TRUE(clock_register(tod));
    EXPECT_EQ(type_tag(tod), "tod");
    auto grouped = reg_of(Tag::U16);
    grouped.group = "clock";
    // Either the type or the group "clock" makes a clock register. The group does not change the
    // value text, so 3.6 in a U16 is rounded to 4 and not shown as a time.
    EXPECT_TRUE(clock_register(grouped));
    EXPECT_EQ(sim_value_text(grouped, 3.6), "4");

    auto plain = reg_of(Tag::I16);
    EXPECT_EQ(params_text({GeneratorKind::Ramp, 0, -0.5}, 0, plain), "\xE2\x88\x92" "0.50/min");
    plain.unit = "°C";
    EXPECT_EQ(params_text({GeneratorKind::Ramp, 0, 0.1}, 0, plain), "+0.10 °C/min");
    EXPECT_EQ(params_text({GeneratorKind::Step, 30, 2}, 0, plain), "+2 every 30 s");
    // The second argument is the centre. Both centres fit three significant digits, 21.5 and 4.20,
    // while the amplitude has two decimals.
    EXPECT_EQ(params_text({GeneratorKind::Noise, 0, 0.1}, 21.5, plain), "21.5 ± 0.10");
    EXPECT_EQ(params_text({GeneratorKind::Sine, 300, 0.1}, 4.2, plain), "4.20 ± 0.10 · 300 s");
    EXPECT_EQ(params_text({}, 4.2, plain), "—");

    // 65536 is hexadecimal 00010000, shown as two register words with the high word first.
    EXPECT_EQ(raw_text(reg_of(Tag::U32), 65536), "0001 0000");
    // 40000 is above the I16 maximum of 32767, so there is no raw word to show and the text is
    // empty.
    EXPECT_EQ(raw_text(reg_of(Tag::I16), 40000), "") << "does not encode";
    auto sentinel = reg_of(Tag::I16);
    sentinel.sentinel = {-32768};
    EXPECT_TRUE(invalid_when_value(sentinel, -32768));
    EXPECT_FALSE(invalid_when_value(sentinel, 5));
}
