// The map checks with their exact texts and order, the comparison against a map committed in a
// scratch git repository, and the JSON view's token spans.
#include <mb_ui/map_editor/checks.hpp>
#include <mb_ui/map_editor/comparison.hpp>
#include <mb_ui/map_editor/json_spans.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fmt/format.h>

namespace {

using mb_core::Map;
using mb_core::Notation;
using mb_core::Register;
using mb_core::RegisterKind;
using mb_core::ValueType;
using mb_ui::map_editor::map_checks;
using mb_ui::map_editor::MapCheckLine;

// The defaults make a one-word int16 holding register, so a test states only what its rule looks
// at. Other fields keep the defaults of Register, and tests that need writable, a scale or a
// sentinel set them on the returned value.
Register reg(std::string name, std::uint16_t address, ValueType type = ValueType::I16,
             RegisterKind kind = RegisterKind::Holding) {
    Register r;
    r.name = std::move(name);
    r.address = address;
    r.type = type;
    r.kind = kind;
    return r;
}

// Keeps the order but drops the rest of a line, so a comparison through this helper pins wording
// and sequence and says nothing about severity.
std::vector<std::string> texts(const std::vector<MapCheckLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.text);
    return out;
}

// The limit is valid from 1 to 125. An empty map has three lines anyway, so 125 gives 3, while 0
// and 126 each add the out-of-range line and give 4.
TEST(MapChecks, EmptyMapHasPlanAndConfirmations) {
    Map map;
    map.max_per_read = 0;
    EXPECT_EQ(texts(map_checks(map, Notation::ZeroBased)),
              (std::vector<std::string>{"0 reads \u00B7 limit 0", "no overlaps", "max_per_read 0 outside 1..=125",
                                        "scale: multiplier or divisor explicit"}));
    map.max_per_read = 125;
    EXPECT_EQ(map_checks(map, Notation::ZeroBased).size(), 3u);
    map.max_per_read = 126;
    EXPECT_EQ(map_checks(map, Notation::ZeroBased).size(), 4u);
}

TEST(MapChecks, ReadPlanInModiconNotation) {
    Map map;
    map.max_per_read = 125;
    // r0 to r9 fill addresses 0 to 9 and make one read. In Modicon notation a holding address
    // shows as 40001 plus the address, so the block reads 40001 to 40010 and "far" at 20 reads
    // 40021.
    for (std::uint16_t a = 0; a < 10; ++a) map.registers.push_back(reg(fmt::format("r{}", a), a));
    map.registers.push_back(reg("far", 20));
    const auto lines = map_checks(map, Notation::Modicon);
    EXPECT_EQ(lines.front().text, "2 reads \u00B7 FC03 40001\u201340010 \u00B7 FC03 40021 \u00B7 limit 125");
    // Index 2, because the read plan comes first and the "no overlaps" line second. The gap is
    // addresses 10 to 19, ten registers.
    EXPECT_EQ(lines.at(2).text, "gap of 10 holdings before far (reads split there)");
    EXPECT_TRUE(lines.at(2).info);
}

// Every rule at once: the list holds errors first, then warnings, then notes, each in the order the
// rules ran, then the ascii remark, the validity count and the note.
TEST(MapChecks, FindingsInSeverityThenRuleOrder) {
    Map map;
    map.schema = 2;
    map.address_base = 3;
    map.note = "Firmware 2.1";
    // Breaks two rules: it has no min or max though writable, and it shares its name with the next
    // register.
    Register w = reg("setpoint", 0, ValueType::U16);
    w.writable = true;
    Register dup = reg("setpoint", 1, ValueType::U16);
    Register unnamed = reg("", 2, ValueType::U16);
    // Four words from 65533 would end at 65536, one past the last address.
    Register past = reg("big", 65533, ValueType::F64);
    Register coil_typed = reg("c1", 17, ValueType::U16, RegisterKind::Coil);
    // Same address as c1 and same kind, so the two overlap. Its bool type is right for a coil,
    // which leaves the overlap as its one finding.
    Register coil_dup = reg("c2", 17, ValueType::Bool, RegisterKind::Coil);
    Register flag = reg("flag", 3, ValueType::Bool);
    // Address 0 is also taken by the first setpoint, yet no overlap is expected: inputs and
    // holdings are separate address spaces. Having both limits, even reversed ones, it gets no
    // "without min/max" warning either.
    Register input_w = reg("in", 0, ValueType::U16, RegisterKind::Input);
    input_w.writable = true;
    input_w.min = 5;
    input_w.max = 1;
    Register scaled = reg("sc", 4, ValueType::U16);
    scaled.scale = mb_core::Scale::mul(0);
    Register u64 = reg("count", 5, ValueType::U64);
    u64.sentinel = {-1};
    Register i16 = reg("ok16", 9, ValueType::I16);
    // No expected line names ok16. 65535 is accepted for an int16 because it is the same sixteen
    // bits as -1, whereas -1 on the uint64 above is refused.
    i16.sentinel = {65535};
    Register fl = reg("fl", 10, ValueType::F32);
    fl.sentinel = {0};
    Register bits = reg("bits", 12, ValueType::Bits);
    bits.bits.assign(17, "b");
    Register status = reg("st", 13, ValueType::U16);
    // One reference, two findings of different severity: bit 16 is past the last bit of a word,
    // and address 500 belongs to no register of this map.
    status.invalid_when = mb_core::BitRef{500, 16};
    status.group = "g";
    // 34 characters take 17 words, addresses 14 to 30. The next holding is "big" at 65533, so the
    // gap runs from 31 to 65532, which is the 65502 in the expected text.
    Register text = reg("txt", 14, ValueType::ascii(34));
    // List order matters, since within one severity the findings follow the rules and then the
    // registers. The gap is measured by address instead: "big" is fourth here but comes after
    // "txt" there.
    map.registers = {w, dup, unnamed, past, coil_typed, coil_dup, flag, input_w, scaled, u64, i16, fl, bits, status, text};

    const auto lines = map_checks(map, Notation::ZeroBased);
    // The first entry is copied from the result, so this test leaves the read plan unpinned. The
    // count of 4 validity rules is made of the sentinels of count, ok16 and fl plus the status bit
    // of st; those with findings count too.
    const std::vector<std::string> expected{
        lines.front().text,
        "schema 2 is not supported (expected 1)",
        "address_base 3 must be 0 or 1",
        "duplicate name \"setpoint\"",
        "register without a name",
        "big (4 words) runs past address 65535",
        "c1 is a coil but typed uint16",
        "in is writable but inputs are read-only",
        "in: min 5 > max 1",
        "sc: scale \u00D70 is invalid",
        "count: sentinel -1 outside uint64 range",
        "bits: more than 16 bit names",
        "st: invalid_when bit 16 > 15",
        "c2 overlaps c1 (17..17)",
        "setpoint is writable without min/max",
        "flag is a register typed bool; use bits",
        "fl: sentinel has no meaning for float32",
        "st: invalid_when refers to unmapped register 500",
        "st is in a write group but not writable",
        "gap of 65502 holdings before big (reads split there)",
        "txt: ascii:34 exceeds 32 characters; a reading holds 16 words",
        "4 validity rules (sentinel / status bit)",
        "Firmware 2.1",
    };
    EXPECT_EQ(texts(lines), expected);
    using mb_ui::map_editor::CheckKind;
    using mb_ui::map_editor::check_kind;
    // The indices follow the expected list above: 1 is the schema error, 14 the missing limits of
    // setpoint, 19 the gap. A line added to that list shifts them.
    EXPECT_EQ(check_kind(lines[1]), CheckKind::Error);
    EXPECT_EQ(check_kind(lines[14]), CheckKind::Warning);
    EXPECT_EQ(check_kind(lines[19]), CheckKind::Info);
    EXPECT_EQ(check_kind(lines.back()), CheckKind::Info);
    EXPECT_EQ(check_kind(lines[lines.size() - 2]), CheckKind::Passed);
}

TEST(MapChecks, OverlapRangesAndGapBoundaries) {
    Map map;
    // The float32 takes 100 and 101, and b sits on its second word. The text gives the whole range
    // 100..101, not just the shared address, and stands at index 1 because "no overlaps" is gone.
    map.registers = {reg("a", 100, ValueType::F32), reg("b", 101)};
    EXPECT_EQ(map_checks(map, Notation::ZeroBased).at(1).text, "b overlaps a (100..101)");
    // With a ending at 101, b at 110 leaves 102 to 109, eight registers, which are still read
    // through. Moving b to 111 makes nine and splits the read, so the boundary lies between 8 and
    // 9.
    map.registers = {reg("a", 100, ValueType::F32), reg("b", 110)};
    EXPECT_EQ(map_checks(map, Notation::ZeroBased).at(2).text, "gap of 8 holdings before b (read through)");
    map.registers[1].address = 111;
    EXPECT_EQ(map_checks(map, Notation::ZeroBased).at(2).text, "gap of 9 holdings before b (reads split there)");
}

TEST(MapChecks, RegisterNamedScaleHidesScaleConfirmation) {
    Map map;
    map.registers = {reg("scale", 0), reg("scale", 1)};
    const auto all = texts(map_checks(map, Notation::ZeroBased));
    EXPECT_EQ(std::count(all.begin(), all.end(), "scale: multiplier or divisor explicit"), 0);
    // One register is still called "scale" after this, yet the confirmation returns. What held it
    // back was the clash of the two names, not the name itself.
    map.registers[1].name = "other";
    const auto fixed = texts(map_checks(map, Notation::ZeroBased));
    EXPECT_EQ(std::count(fixed.begin(), fixed.end(), "scale: multiplier or divisor explicit"), 1);
}

TEST(MapChecks, WritableEnumWithLabelsNeedsNoLimits) {
    Map map;
    Register e = reg("mode", 0, ValueType::Enum);
    e.writable = true;
    // Labels stand in for limits: with one label there is no warning, and clearing the labels
    // below brings it back on the same register.
    e.enum_labels = {{0, "off"}};
    map.registers = {e};
    const auto with_labels = texts(map_checks(map, Notation::ZeroBased));
    EXPECT_EQ(std::count(with_labels.begin(), with_labels.end(), "mode is writable without min/max"), 0);
    map.registers[0].enum_labels.clear();
    const auto without = texts(map_checks(map, Notation::ZeroBased));
    EXPECT_EQ(std::count(without.begin(), without.end(), "mode is writable without min/max"), 1);
}

// --- the comparison against the last commit

bool git_available() { return std::system("git --version > /dev/null 2>&1") == 0; }

// ASSERT_EQ needs a void function and returns from this one alone, so SetUp goes on to its next
// command after a failure. GoogleTest then leaves out the test body because a fatal failure was
// recorded.
void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// Gives each test a fresh repository with two committed files, one valid and one that does not
// parse. The member map stays equal to the committed text, so tests compare against it and edit
// copies.
struct Committed : testing::Test {
    hvx_test::TempDir repo;
    Map committed;
    void SetUp() override {
        if (!git_available()) GTEST_SKIP() << "git is not installed";
        committed.title = "Cold room";
        // A float32 at 3 covers 3 and 4. Together with the divisor and the write flag it fills
        // each part of the one-line summary expected when this register is removed.
        Register gone = reg("flow", 3, ValueType::F32);
        gone.scale = mb_core::Scale::div(10);
        gone.writable = true;
        committed.registers = {reg("temp", 0), gone};
        std::filesystem::create_directories(repo / "maps");
        // The space in the file name makes the lookup in HEAD cope with names that need quoting.
        hvx_test::write_text(repo / "maps" / "cold room.mbmap.json", *committed.to_json());
        hvx_test::write_text(repo / "maps" / "broken.mbmap.json", "{ not json");
        // The identity is passed on the command line, so the commit does not depend on the git
        // settings of the machine. The trailing space lets the subcommands be appended.
        const std::string git = fmt::format("git -C '{}' -c user.email=t@example.com -c user.name=t ", repo.path().string());
        run(git + "init -q");
        run(git + "add -A");
        run(git + "commit -qm maps");
    }
};

TEST_F(Committed, HeadTextOfCommittedFileOnly) {
    // A subfolder of the repository, so the name has to be resolved against the folder and not
    // against the repository root.
    const auto folder = repo / "maps";
    const auto head = mb_ui::map_editor::git_show_head(folder, "cold room.mbmap.json");
    ASSERT_TRUE(head);
    EXPECT_EQ(*head, *committed.to_json());
    hvx_test::write_text(folder / "new.mbmap.json", *committed.to_json());
    EXPECT_FALSE(mb_ui::map_editor::git_show_head(folder, "new.mbmap.json")) << "a file never committed";
    EXPECT_FALSE(mb_ui::map_editor::git_show_head(folder, "--help")) << "a name read as an option";
    hvx_test::TempDir outside;
    EXPECT_FALSE(mb_ui::map_editor::git_show_head(outside.path(), "cold room.mbmap.json")) << "a folder outside any repository";
}

TEST_F(Committed, LinesAgainstHeadAndErrors) {
    using namespace mb_ui::map_editor;
    const auto folder = repo / "maps";
    Map working = committed;
    working.note = "checked";
    working.registers[0].unit = "\u00B0C";
    working.registers.erase(working.registers.begin() + 1);
    const auto head = mb_ui::map_editor::git_show_head(folder, "cold room.mbmap.json");
    ASSERT_EQ(diff_mode(head, true), DiffMode::Head);
    const auto result = compare(DiffMode::Head, head, nullptr, working, Notation::ZeroBased);
    ASSERT_TRUE(std::holds_alternative<std::vector<DiffLine>>(result));
    // Map fields come first, then changed registers, then the removed one as a single line. An
    // unset value shows as a dash, and a change is a '-' line followed by its '+' line.
    EXPECT_EQ(std::get<std::vector<DiffLine>>(result),
              (std::vector<DiffLine>{{"note: \u2014", '-'},
                                     {"note: checked", '+'},
                                     {"temp.unit: \u2014", '-'},
                                     {"temp.unit: \"\u00B0C\"", '+'},
                                     {"flow \u00B7 3\u20134 \u00B7 float32 ABCD \u00F710 \u00B7 rw", '-'}}));

    const auto broken = mb_ui::map_editor::git_show_head(folder, "broken.mbmap.json");
    // Reading from HEAD does not parse, so the broken file is found here and its error comes out
    // of compare as the string alternative.
    ASSERT_TRUE(broken);
    const auto error = compare(DiffMode::Head, broken, nullptr, working, Notation::ZeroBased);
    ASSERT_TRUE(std::holds_alternative<std::string>(error));
    EXPECT_TRUE(std::get<std::string>(error).starts_with("map JSON: ")) << std::get<std::string>(error);

    // Without a committed text the flag decides between the saved map and nothing. Comparing a map
    // with itself gives an empty list, not an error.
    EXPECT_EQ(diff_mode(std::nullopt, true), DiffMode::Saved);
    EXPECT_EQ(diff_mode(std::nullopt, false), DiffMode::Nothing);
    const auto saved = compare(DiffMode::Saved, std::nullopt, &committed, committed, Notation::ZeroBased);
    EXPECT_TRUE(std::get<std::vector<DiffLine>>(saved).empty());
}

// --- the JSON view's spans

TEST(JsonSpans, KeysStringsNumbersWordsPunctuation) {
    using mb_ui::map_editor::JsonSpan;
    using T = mb_ui::map_editor::JsonToken;
    // Holds the awkward cases: a blank between a key and its colon, a signed number with an
    // exponent, and an escaped quote that must not end its string.
    const std::string_view text = "{\"a\" : -1.5e3, \"s\": \"x\\\"y\", \"n\": null}";
    const auto spans = mb_ui::map_editor::json_spans(text);
    std::vector<std::pair<std::string_view, T>> got;
    // Spans are half open, so end minus begin is the length. The expected list covers the text
    // without holes, blanks included.
    for (const auto& s : spans) got.emplace_back(text.substr(s.begin, s.end - s.begin), s.token);
    const std::vector<std::pair<std::string_view, T>> expected{
        {"{", T::Punctuation}, {"\"a\"", T::Key},       {" ", T::Blank},       {":", T::Punctuation},
        {" ", T::Blank},       {"-1.5e3", T::Number},   {",", T::Punctuation}, {" ", T::Blank},
        {"\"s\"", T::Key},     {":", T::Punctuation},   {" ", T::Blank},       {"\"x\\\"y\"", T::String},
        {",", T::Punctuation}, {" ", T::Blank},         {"\"n\"", T::Key},     {":", T::Punctuation},
        {" ", T::Blank},       {"null", T::Word},       {"}", T::Punctuation}};
    EXPECT_EQ(got, expected);
    const auto open = mb_ui::map_editor::json_spans("\"unterminated");
    ASSERT_EQ(open.size(), 1u);
    // The opening quote and twelve letters make 13 characters. A string left open runs to the end
    // of the text as one span, and with no colon after it, it is no key.
    EXPECT_EQ(open[0], (JsonSpan{0, 13, T::String}));
}

}  // namespace
