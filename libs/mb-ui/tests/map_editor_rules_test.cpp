// The register-map editor's field rules and row actions, on plain registers and maps.
#include <mb_ui/map_editor/commit_rules.hpp>
#include <mb_ui/map_editor/row_actions.hpp>
#include <mb_ui/map_editor/texts.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using mb_core::Notation;
using mb_core::Register;
using mb_core::RegisterKind;
using mb_core::ValueType;
using mb_ui::map_editor::Column;
using mb_ui::map_editor::commit_field;

// Builds a register from address, type and name, leaving its other fields at their defaults. The
// tests lean on those defaults: no kind is set here, yet address 0 is expected to read as 40001 in
// Modicon notation and a new row after such a register to land in the same table.
Register holding(std::uint16_t address, ValueType type = ValueType::U16, std::string name = "t") {
    Register r;
    r.address = address;
    r.type = type;
    r.name = std::move(name);
    return r;
}

// One row of the table: commit text into column of reg, then check either error or holds, never
// both. A row with a null error must supply holds, because calling an empty std::function throws;
// a refusal row passes nullptr for it.
struct CommitCase {
    const char* name;
    Register reg;
    Column column;
    const char* text;
    Notation notation;
    // The whole message is compared, so rewording one in the commit rules breaks the matching rows
    // here.
    const char* error;                       // nullptr: accepted
    std::function<bool(const Register&)> holds;  // what the register holds afterwards
};

class CommitField : public testing::TestWithParam<CommitCase> {};

TEST_P(CommitField, AppliesOrRefusesUntouched) {
    const auto& c = GetParam();
    // The edit runs on a copy. GetParam() is const, and c.reg has to stay as the before image for
    // the refusal check.
    Register reg = c.reg;
    const auto result = commit_field(reg, c.column, c.text, c.notation);
    if (c.error) {
        // ASSERT leaves the test at once, so error() is not read from a result that succeeded.
        ASSERT_FALSE(result) << "accepted a text that should be refused";
        EXPECT_EQ(result.error(), c.error);
        // Compares the whole register, not just the edited column. This catches a commit that
        // writes part of its input before failing: with "12 x" the first piece is valid, yet the
        // old sentinel {1, 2} must survive.
        EXPECT_EQ(reg, c.reg) << "a refusal changed the register";
    } else {
        // The streamed error() is evaluated only when the assertion fails, which is exactly when
        // the result carries an error.
        ASSERT_TRUE(result) << result.error();
        EXPECT_TRUE(c.holds(reg));
    }
}

// Two words wide, where f64 below takes four. Both start at address 10, which no address row
// expects as its outcome, so an accepted commit that changed nothing would still fail.
const Register f32 = holding(10, ValueType::F32);
const Register f64 = holding(10, ValueType::F64);
// A coil takes one place whatever its position, so the row for address 65535 accepts it, while a
// four-word value must start at 65532 or lower.
Register coil() {
    Register r = holding(0, ValueType::Bool);
    r.kind = RegisterKind::Coil;
    return r;
}
// Starts with a minimum in place, so that the clearing rows prove a removal. On a plain register
// min is already empty and the check would pass without any work.
Register with_min(double v) {
    Register r = holding(0);
    r.min = v;
    return r;
}
// Holds two sentinels for the same reason: a dash must empty the list, and a refused text must
// leave both values there.
Register with_sentinel() {
    Register r = holding(0);
    r.sentinel = {1, 2};
    return r;
}

// Width rule worked out: an f64 at 65532 covers 65532 to 65535 and fits, at 65533 it would need
// 65536. The check belongs to the address column; a type change to float32 at 65535 is accepted
// and keeps the address. A lone "-" is refused as an offset but clears a minimum.
// 9223372036854775808 is one above the int64 maximum, so it is refused, while its negative is the
// lowest valid value. The closing lambda turns name into the test name, so names must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Columns, CommitField,
    testing::Values(
        // address: a pasted range keeps its start; the width must fit below 65536 in word tables
        CommitCase{"address_modicon_range", f32, Column::Address, "40001\u201340002", Notation::Modicon, nullptr,
                   [](const Register& r) { return r.address == 0; }},
        CommitCase{"address_hyphen_range", f32, Column::Address, " 7-8 ", Notation::ZeroBased, nullptr,
                   [](const Register& r) { return r.address == 7; }},
        CommitCase{"address_past_end", f64, Column::Address, "65533", Notation::ZeroBased,
                   "4 words from 65533 pass the last address, 65535", nullptr},
        CommitCase{"address_last_fit", f64, Column::Address, "65532", Notation::ZeroBased, nullptr,
                   [](const Register& r) { return r.address == 65532; }},
        CommitCase{"address_coil_last", coil(), Column::Address, "65535", Notation::ZeroBased, nullptr,
                   [](const Register& r) { return r.address == 65535; }},
        CommitCase{"address_not_number", f32, Column::Address, "4001a", Notation::ZeroBased,
                   "\"4001a\" is not a number", nullptr},
        // name: one word
        CommitCase{"name_ok", holding(0), Column::Name, "temp_room", Notation::ZeroBased, nullptr,
                   [](const Register& r) { return r.name == "temp_room"; }},
        CommitCase{"name_blank", holding(0), Column::Name, "temp room", Notation::ZeroBased,
                   "a name is one word, e.g. temp_room", nullptr},
        CommitCase{"name_tab", holding(0), Column::Name, "temp\troom", Notation::ZeroBased,
                   "a name is one word, e.g. temp_room", nullptr},
        CommitCase{"name_no_break_space", holding(0), Column::Name, "temp\u00A0room", Notation::ZeroBased,
                   "a name is one word, e.g. temp_room", nullptr},
        CommitCase{"name_empty", holding(0), Column::Name, "  ", Notation::ZeroBased,
                   "a name is one word, e.g. temp_room", nullptr},
        // label and unit: trimmed, empty allowed
        CommitCase{"label_trimmed", holding(0), Column::Label, "  Room temperature ", Notation::ZeroBased, nullptr,
                   [](const Register& r) { return r.label == "Room temperature"; }},
        CommitCase{"unit_empty", holding(0), Column::Unit, "", Notation::ZeroBased, nullptr,
                   [](const Register& r) { return r.unit.empty(); }},
        // choices
        CommitCase{"kind_coil", holding(0), Column::Kind, "coil", Notation::ZeroBased, nullptr,
                   [](const Register& r) { return r.kind == RegisterKind::Coil; }},
        CommitCase{"type_float32_at_end", holding(65535), Column::Type, "float32", Notation::ZeroBased, nullptr,
                   [](const Register& r) { return r.type == ValueType::F32 && r.address == 65535; }},
        CommitCase{"order_cdab", f32, Column::Order, "CDAB", Notation::ZeroBased, nullptr,
                   [](const Register& r) { return r.order == mb_core::WordOrder::CDAB; }},
        CommitCase{"access_rw", holding(0), Column::Access, "rw", Notation::ZeroBased, nullptr,
                   [](const Register& r) { return r.writable; }},
        // scale: an empty cell is ×1; zero and infinity are refused
        CommitCase{"scale_empty", [] { Register r = holding(0); r.scale = mb_core::Scale::div(10); return r; }(),
                   Column::Scale, "", Notation::ZeroBased, nullptr,
                   [](const Register& r) { return r.scale == mb_core::Scale::mul(1); }},
        CommitCase{"scale_divisor", holding(0), Column::Scale, "\u00F710", Notation::ZeroBased, nullptr,
                   [](const Register& r) { return r.scale == mb_core::Scale::div(10); }},
        CommitCase{"scale_zero", holding(0), Column::Scale, "\u00D70", Notation::ZeroBased,
                   "bad scale \"\u00D70\" (use \u00D70.1 or \u00F7100)", nullptr},
        CommitCase{"scale_infinite", holding(0), Column::Scale, "inf", Notation::ZeroBased,
                   "bad scale \"inf\" (use \u00D70.1 or \u00F7100)", nullptr},
        // offset: "—" is 0, a lone "-" is not a number, infinity is refused
        CommitCase{"offset_dash", [] { Register r = holding(0); r.offset = 5; return r; }(), Column::Offset, "\u2014",
                   Notation::ZeroBased, nullptr, [](const Register& r) { return r.offset == 0; }},
        CommitCase{"offset_lone_minus", holding(0), Column::Offset, "-", Notation::ZeroBased, "not a number: -", nullptr},
        CommitCase{"offset_negative", holding(0), Column::Offset, "-40", Notation::ZeroBased, nullptr,
                   [](const Register& r) { return r.offset == -40; }},
        CommitCase{"offset_nan", holding(0), Column::Offset, "nan", Notation::ZeroBased, "not a finite number", nullptr},
        // min and max: typographic minus, clearing, refusals
        CommitCase{"min_typographic_minus", holding(0), Column::Min, "\u22125", Notation::ZeroBased, nullptr,
                   [](const Register& r) { return r.min == -5.0; }},
        CommitCase{"min_lone_minus_clears", with_min(3), Column::Min, "-", Notation::ZeroBased, nullptr,
                   [](const Register& r) { return !r.min; }},
        CommitCase{"min_em_dash_clears", with_min(3), Column::Min, "\u2014", Notation::ZeroBased, nullptr,
                   [](const Register& r) { return !r.min; }},
        CommitCase{"min_inf", holding(0), Column::Min, "inf", Notation::ZeroBased, "not a finite number", nullptr},
        CommitCase{"max_overflow", holding(0), Column::Max, "1e999", Notation::ZeroBased, "not a finite number", nullptr},
        CommitCase{"max_abc", holding(0), Column::Max, "abc", Notation::ZeroBased, "not a number: abc", nullptr},
        CommitCase{"max_plus", holding(0), Column::Max, "+2.5", Notation::ZeroBased, nullptr,
                   [](const Register& r) { return r.max == 2.5; }},
        CommitCase{"max_hex_is_no_number", holding(0), Column::Max, "0x10", Notation::ZeroBased, "not a number: 0x10",
                   nullptr},
        // sentinel: blanks, commas and semicolons separate; hex; one bad piece refuses all
        CommitCase{"sentinel_mixed", holding(0), Column::Sentinel, "32767, 0x7FFF; -1", Notation::ZeroBased, nullptr,
                   [](const Register& r) { return r.sentinel == std::vector<std::int64_t>{32767, 32767, -1}; }},
        CommitCase{"sentinel_minus_sign", holding(0), Column::Sentinel, "\u22121", Notation::ZeroBased, nullptr,
                   [](const Register& r) { return r.sentinel == std::vector<std::int64_t>{-1}; }},
        CommitCase{"sentinel_bad_piece", with_sentinel(), Column::Sentinel, "12 x", Notation::ZeroBased,
                   "not a whole number: x", nullptr},
        CommitCase{"sentinel_too_big", with_sentinel(), Column::Sentinel, "9223372036854775808", Notation::ZeroBased,
                   "not a whole number: 9223372036854775808", nullptr},
        CommitCase{"sentinel_lowest", holding(0), Column::Sentinel, "-9223372036854775808", Notation::ZeroBased, nullptr,
                   [](const Register& r) { return r.sentinel == std::vector<std::int64_t>{INT64_MIN}; }},
        CommitCase{"sentinel_dash_clears", with_sentinel(), Column::Sentinel, "\u2014", Notation::ZeroBased, nullptr,
                   [](const Register& r) { return r.sentinel.empty(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- row actions

struct Actions : testing::Test {
    // Empty until an action reports something, so a test can tell silence from a message. It is
    // not cleared between calls to act, and a later message replaces the earlier one.
    std::optional<halvex::request::ShowToast> toast;
    mb_ui::plugin::MapEditorState doc{.file = "m.mbmap.json"};
    // Gives each test an empty map, which is not the same as no map: NothingWithoutWorkingCopy
    // resets the optional to reach that other state.
    void SetUp() override { doc.map = mb_core::Map{}; }
    // Without a row the action works from doc.selected, as the Add tests do; Duplicate and Delete
    // name their row. State carries over between calls, so counters and selection add up within a
    // test.
    void act(mb_ui::map_editor::RowAction action, std::optional<std::size_t> row = std::nullopt) {
        mb_ui::map_editor::register_action(toast, doc, action, row);
    }
};

using mb_ui::map_editor::RowAction;

TEST_F(Actions, AddOnEmptyMapMakesReg0) {
    // An edit left open beforehand, so the last check shows that adding a row drops it.
    doc.pending_edit = mb_ui::plugin::MapCellEdit{0, 1, "x"};
    act(RowAction::Add);
    ASSERT_EQ(doc.map->registers.size(), 1u);
    const auto& r = doc.map->registers[0];
    EXPECT_EQ(r.name, "reg_0");
    EXPECT_EQ(r.address, 0);
    EXPECT_EQ(r.kind, RegisterKind::Holding);
    EXPECT_EQ(r.type, ValueType::U16);
    // selected is compared as an optional: an empty one is not equal to 0, so this also proves
    // that a selection exists.
    EXPECT_EQ(doc.selected, 0u);
    EXPECT_EQ(doc.scroll_to, 0u);
    EXPECT_EQ(doc.changes, 1u);
    EXPECT_TRUE(doc.unsaved);
    EXPECT_FALSE(doc.pending_edit);
}

// The selected register ends at 0, but 1 and 2 belong to the two-word float, so the first free
// address is 3, and the name follows the address. The new row goes directly below the selection,
// at index 1, and pushes the old reg_1 down to index 2.
TEST_F(Actions, AddAfterSelectionTakesNextFreeAddress) {
    doc.map->registers = {holding(0, ValueType::U16, "reg_0"), holding(1, ValueType::F32, "reg_1")};
    doc.selected = 0;
    act(RowAction::Add);
    ASSERT_EQ(doc.map->registers.size(), 3u);
    EXPECT_EQ(doc.map->registers[1].name, "reg_3");
    EXPECT_EQ(doc.map->registers[1].address, 3);
    EXPECT_EQ(doc.selected, 1u);
}

// The new row takes its table and type from the selected one instead of the holding U16 used on an
// empty map. Coil 5 takes a single place, so the next is 6.
TEST_F(Actions, AddAfterCoilIsBoolCoil) {
    Register c = coil();
    c.address = 5;
    doc.map->registers = {c};
    doc.selected = 0;
    act(RowAction::Add);
    const auto& r = doc.map->registers.at(1);
    EXPECT_EQ(r.kind, RegisterKind::Coil);
    EXPECT_EQ(r.type, ValueType::Bool);
    EXPECT_EQ(r.address, 6);
}

// Nothing follows 65535, so the search starts again from the bottom of the table and finds 0.
TEST_F(Actions, AddWrapsToLowestGap) {
    doc.map->registers = {holding(65535, ValueType::U16, "top")};
    doc.selected = 0;
    act(RowAction::Add);
    EXPECT_EQ(doc.map->registers.at(1).address, 0);
}

TEST_F(Actions, DuplicateKeepsNameWithSuffixOrRenamesAddressName) {
    doc.map->registers = {holding(10, ValueType::F32, "temp_room"), holding(20, ValueType::F32, "reg_20")};
    act(RowAction::Duplicate, 0);
    ASSERT_EQ(doc.map->registers.size(), 3u);
    // Copying the source row and changing two fields checks that all the rest is carried over. The
    // source covers 10 and 11, so the copy lands on 12.
    Register expected = doc.map->registers[0];
    expected.name = "temp_room_2";
    expected.address = 12;
    EXPECT_EQ(doc.map->registers[1], expected);
    // The first copy went in at index 1, so reg_20 now sits at 2. It covers 20 and 21; its copy
    // gets 22 and is named after that address instead of gaining a suffix.
    act(RowAction::Duplicate, 2);
    EXPECT_EQ(doc.map->registers.at(3).name, "reg_22");
    EXPECT_EQ(doc.changes, 2u);
}

TEST_F(Actions, DuplicateNeedsRoomForItsWidth) {
    // Every other holding address is taken: single places are free, no two in a row.
    for (std::uint32_t a = 0; a < 65536; a += 2) doc.map->registers.push_back(holding(std::uint16_t(a), ValueType::U16, "r"));
    // The source becomes a two-word value at 1, covering 1 and 2. That frees 0, but only as a
    // single place, as 1 is now taken. 65535 is free too, but a pair starting there would pass the
    // end.
    doc.map->registers[0].type = ValueType::F32;
    doc.map->registers[0].address = 1;
    // Taken after the setup and before the action, so the comparison shows that a failed duplicate
    // inserts nothing.
    const auto before = doc.map->registers;
    act(RowAction::Duplicate, 0);
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->title, "No free address");
    EXPECT_EQ(toast->body, "Every address of that table is taken");
    EXPECT_EQ(doc.map->registers, before);
    EXPECT_EQ(doc.changes, 0u);
    EXPECT_FALSE(doc.unsaved);
}

// The toast names a register by its label when it has one, otherwise by its name, hence "Room
// temperature" first and "a" next. Deleting the last row moves the selection up to index 1;
// deleting row 0 keeps index 0, now held by "b".
TEST_F(Actions, DeleteSelectsSameRowOrLastAndSaysHowToUndo) {
    Register labelled = holding(2, ValueType::U16, "c");
    labelled.label = "Room temperature";
    doc.map->registers = {holding(0, ValueType::U16, "a"), holding(1, ValueType::U16, "b"), labelled};
    act(RowAction::Delete, 2);
    EXPECT_EQ(doc.selected, 1u);
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->title, "Register deleted");
    EXPECT_EQ(toast->body, "Room temperature \u00B7 Revert brings it back until you save");
    act(RowAction::Delete, 0);
    EXPECT_EQ(toast->body, "a \u00B7 Revert brings it back until you save");
    EXPECT_EQ(doc.selected, 0u);
    act(RowAction::Delete, 0);
    // Tests for no selection at all; an optional holding index 0 would count as true here.
    EXPECT_FALSE(doc.selected);
    EXPECT_TRUE(doc.map->registers.empty());
    EXPECT_EQ(doc.changes, 3u);
    act(RowAction::Delete, 0);  // no such row: nothing
    EXPECT_EQ(doc.changes, 3u);
}

TEST_F(Actions, NothingWithoutWorkingCopy) {
    // Undoes SetUp, so the action must notice the absent map before it reaches for the registers.
    doc.map.reset();
    act(RowAction::Add);
    EXPECT_EQ(doc.changes, 0u);
    EXPECT_FALSE(toast);
}

// --- texts shared by the grid, the detail pane and the comparison

TEST(RegisterTexts, AddressRangesAndLines) {
    using mb_ui::map_editor::register_address_text;
    EXPECT_EQ(register_address_text(holding(100, ValueType::F32), Notation::ZeroBased), "100\u2013101");
    // A float here would end at 65536, which does not exist, so only the start is shown. The
    // editor can reach this state, since a type change does not check the width.
    EXPECT_EQ(register_address_text(holding(65535, ValueType::F32), Notation::ZeroBased), "65535");
    EXPECT_EQ(register_address_text(holding(0, ValueType::F32), Notation::Modicon), "40001\u201340002");
    Register gone = holding(3, ValueType::F32, "flow");
    gone.scale = mb_core::Scale::div(10);
    gone.writable = true;
    EXPECT_EQ(mb_ui::map_editor::register_line(gone, Notation::ZeroBased), "flow \u00B7 3\u20134 \u00B7 float32 ABCD \u00F710 \u00B7 rw");
    Register two = holding(1, ValueType::ascii(2), "tag");
    // Being text does not settle the order cell: ascii(2) shows a dash, while ascii(3) on the next
    // line shows a word order.
    EXPECT_EQ(mb_ui::map_editor::cell_text(two, Column::Order, Notation::ZeroBased), "\u2014");
    EXPECT_EQ(mb_ui::map_editor::cell_text(holding(1, ValueType::ascii(3)), Column::Order, Notation::ZeroBased), "ABCD");
}

TEST(RegisterTexts, FieldRowsOfCoilAndScaledRange) {
    const auto rows = mb_ui::map_editor::field_rows(coil(), Notation::ZeroBased);
    std::vector<std::string_view> keys;
    for (const auto& r : rows) keys.push_back(r.key);
    // The exact list also pins what is left out: a bare coil gets no order, unit or range row.
    EXPECT_EQ(keys, (std::vector<std::string_view>{"address", "name", "kind", "type", "scale", "access"}));
    EXPECT_EQ(rows[4].value, "\u00D71");
    EXPECT_EQ(rows[5].value, "r");
    Register scaled = holding(0);
    scaled.min = 0;
    scaled.scale = mb_core::Scale::div(10);
    const auto scaled_rows = mb_ui::map_editor::field_rows(scaled, Notation::ZeroBased);
    // Looked up by key because the set of rows depends on the register, so a fixed index would not
    // hold. Only min is set, so the missing maximum shows as a dash, and the minimum is written
    // with one decimal under the ÷10 scale.
    const auto range = std::find_if(scaled_rows.begin(), scaled_rows.end(), [](const auto& r) { return r.key == "range"; });
    ASSERT_NE(range, scaled_rows.end());
    EXPECT_EQ(range->value, "0.0 \u2026 \u2014");
}

TEST(RegisterTexts, UsedByOneLinePerConnectionAndUnit) {
    mb_engine::ConnectionProfile sim;
    sim.id = "bench";
    sim.name = "Bench";
    mb_engine::SimulatorTransport served;
    served.map_file = "m.json";
    served.unit = 1;
    // Filled in before this assignment, since later changes to served would not reach the profile.
    // The same goes for sim, which is copied into list below.
    sim.transport.value = served;
    auto device = [](std::string file, std::uint8_t unit) {
        mb_engine::DeviceProfile d;
        d.map_file = std::move(file);
        d.unit = unit;
        return d;
    };
    // Unit 1 on m.json is already covered by the line for the serving side, so neither device with
    // that unit adds another. Unit 2 gets its own line, and other.json does not match the file
    // asked for. Four devices therefore give two lines.
    sim.devices = {device("m.json", 1), device("m.json", 2), device("other.json", 3), device("m.json", 1)};
    const std::vector<mb_engine::ConnectionProfile> list{sim};
    EXPECT_EQ(mb_ui::map_editor::used_by_lines(list, "m.json"),
              (std::vector<std::string>{"Bench \u00B7 serves unit 1", "Bench \u00B7 unit 2"}));
    EXPECT_EQ(mb_ui::map_editor::device_count_text(1), "1 device");
    // Zero takes the plural; only 1 is singular.
    EXPECT_EQ(mb_ui::map_editor::device_count_text(0), "0 devices");
}

}  // namespace
