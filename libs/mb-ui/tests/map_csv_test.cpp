/*
 * Checks the CSV form of a register map at two levels. The text level turns registers into CSV and
 * back, and the two must agree: what the writer quotes or marks, the reader has to undo. The file
 * level applies this to an editor document and reports through a toast. An import replaces the
 * registers only after the whole text has been read without error, and an export to a fixed path
 * picks a new name instead of replacing a file.
 */
#include <mb_ui/map_editor/csv.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>

namespace {

namespace fs = std::filesystem;
using mb_core::Register;
using mb_core::RegisterKind;
using mb_core::Scale;
using mb_core::ValueType;
using mb_core::WordOrder;

// Registers that use every column, with texts the writer must quote.
std::vector<Register> sample_registers() {
    std::vector<Register> out;
    Register a;
    a.address = 0;
    a.name = "temp";
    // Quotes, a comma and a semicolon in one cell: the reader knows both delimiters, so either one
    // has to be quoted.
    a.label = "Supply \"hot\", side; A";
    a.type = ValueType::I16;
    a.scale = Scale::mul(0.1);
    a.unit = "°C";
    a.min = -40;
    // Must come out as a plain decimal, not as 1e-07.
    a.max = 0.0000001;
    a.sentinel = {-32768, 32767};
    out.push_back(a);
    Register b;
    b.address = 65535;
    b.name = "flow";
    b.kind = RegisterKind::Input;
    b.type = ValueType::F32;
    b.order = WordOrder::CDAB;
    b.scale = Scale::div(10);
    b.offset = -2.5;
    b.writable = true;
    b.sentinel = {32767};
    out.push_back(b);
    Register c;
    c.address = 12;
    c.name = "serial";
    // A line break inside a cell must not end the row when read back.
    c.label = "line one\nline two";
    c.type = ValueType::ascii(16);
    // Infinity is a valid limit and has to survive the round trip too.
    c.max = std::numeric_limits<double>::infinity();
    out.push_back(c);
    Register d;
    d.address = 3;
    d.name = "pump";
    d.kind = RegisterKind::Coil;
    d.type = ValueType::Bool;
    d.writable = true;
    out.push_back(d);
    return out;
}

TEST(MapCsv, ExportReadsBackToTheSameColumns) {
    const auto registers = sample_registers();
    const std::string text = mb_ui::map_editor::map_csv_text(registers);
    EXPECT_TRUE(text.starts_with(std::string(mb_ui::map_editor::map_csv_header) + "\r\n"));
    // Several sentinels share one cell, joined by semicolons, which is why it is quoted. It starts
    // with a minus but gets no apostrophe, as that is kept for text columns.
    EXPECT_NE(text.find("\"-32768;32767\""), std::string::npos);
    EXPECT_NE(text.find(",\"Supply \"\"hot\"\", side; A\","), std::string::npos);
    // The columns run address, name, label, kind, type, order, scale, offset, unit, writable, min,
    // max, sentinel. Values that are not set leave their cell empty, and a single sentinel needs
    // no quotes.
    EXPECT_NE(text.find("65535,flow,,input,float32,CDAB,\u00F710,-2.5,,true,,,32767\r\n"), std::string::npos);
    EXPECT_NE(text.find("ascii:16"), std::string::npos);
    EXPECT_NE(text.find(",-40,0.0000001,"), std::string::npos);
    auto back = mb_ui::map_editor::read_map_csv(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, registers);

    // Names, labels and units a spreadsheet would run as formulas leave with an apostrophe in front,
    // quoted as any other cell, and come back as they were.
    struct Formula {
        std::string_view text;
        std::string_view cell;
    };
    // The reader drops an apostrophe only in front of a formula sign. So "'=kept" needs a second
    // one, or it would come back as "=kept", while "'plain" goes out unchanged.
    const Formula formulas[] = {
        {"=HYPERLINK(\"http://x.example\",\"open\")", "\"'=HYPERLINK(\"\"http://x.example\"\",\"\"open\"\")\""},
        {"+1", "'+1"},
        {"-", "'-"},
        {"-5 V; trim", "\"'-5 V; trim\""},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"'=kept", "''=kept"},
        {"'plain", "'plain"},
    };
    for (const Formula& f : formulas) {
        Register r;
        r.address = 7;
        r.name = f.text;
        r.label = f.text;
        r.unit = f.text;
        // The 2 skips the CR and LF that end the header.
        const std::string row = mb_ui::map_editor::map_csv_text(std::span(&r, 1)).substr(mb_ui::map_editor::map_csv_header.size() + 2);
        EXPECT_EQ(row, fmt::format("7,{0},{0},holding,uint16,,,,{0},,,,\r\n", f.cell)) << f.text;
        auto read = mb_ui::map_editor::read_map_csv(std::string(mb_ui::map_editor::map_csv_header) + "\r\n" + row);
        ASSERT_TRUE(read) << f.text << ": " << read.error();
        EXPECT_EQ(*read, std::vector<Register>{r}) << f.text;
    }
}

TEST(MapCsv, ExportCellForms) {
    struct Case {
        Scale scale;
        double offset;
        std::string_view row;
    };
    // A scale of 1 and an offset of 0 change nothing, so their cells stay empty; that holds for a
    // division by 1 and for -0.0 as well, which would otherwise print as "-0".
    const Case cases[] = {
        {Scale::mul(1), 0.0, "1,r,,holding,uint16,,,,,,,,\r\n"},
        {Scale::div(1), -0.0, "1,r,,holding,uint16,,,,,,,,\r\n"},
        {Scale::mul(0.1), 100, "1,r,,holding,uint16,,\u00D70.1,100,,,,,\r\n"},
        {Scale::div(10), 0.5, "1,r,,holding,uint16,,\u00F710,0.5,,,,,\r\n"},
    };
    for (const Case& c : cases) {
        Register r;
        r.address = 1;
        r.name = "r";
        r.scale = c.scale;
        r.offset = c.offset;
        const std::string text = mb_ui::map_editor::map_csv_text(std::span(&r, 1));
        EXPECT_EQ(text.substr(mb_ui::map_editor::map_csv_header.size() + 2), c.row);
    }
    // An empty map still gives a file with its header, which the reader accepts as a map without
    // registers.
    EXPECT_EQ(mb_ui::map_editor::map_csv_text({}), std::string(mb_ui::map_editor::map_csv_header) + "\r\n");
}

TEST(MapCsv, SemicolonFileWithAliasesAndDecimalComma) {
    // The byte order mark is a literal of its own because \xBF would otherwise take the A and both
    // d's of Address as further hex digits. The header settles on the semicolon as delimiter,
    // which frees the comma to be the decimal sign: "0,1" is 0.1 and "-1,5" is -1.5.
    auto regs = mb_ui::map_editor::read_map_csv("\xEF\xBB\xBF" "Address;Name;Data Type;Factor;Min\r\n1;temp;int16;\u00D7" "0,1;-1,5\r\n");
    ASSERT_TRUE(regs) << regs.error();
    ASSERT_EQ(regs->size(), 1u);
    EXPECT_EQ((*regs)[0].type, ValueType::I16);
    EXPECT_EQ((*regs)[0].scale, Scale::mul(0.1));
    EXPECT_EQ((*regs)[0].min, -1.5);
    // There is no kind column here, so the register becomes a holding register.
    EXPECT_EQ((*regs)[0].kind, RegisterKind::Holding);
}

TEST(MapCsv, ReaderRules) {
    // A quoted cell over two lines, a blank line, a row of delimiters, text after a closing quote.
    auto regs = mb_ui::map_editor::read_map_csv(
        "\n  ADDR ,Reg,name,Label,kind,writable\n"
        "1,9,a,\"two\nlines\",coil,\n"
        "\n"
        "2,9,b,  \"q\"x,di,R/W\r"
        "3,9,c,mid\"quote,,write\r\n");
    ASSERT_TRUE(regs) << regs.error();
    // The blank line between the rows is skipped, and the lone CR after the second row ends it
    // just as LF or CRLF would.
    ASSERT_EQ(regs->size(), 3u);
    EXPECT_EQ((*regs)[0].address, 1);  // ADDR is the leftmost address column, Reg is ignored
    EXPECT_EQ((*regs)[0].label, "two\nlines");
    EXPECT_EQ((*regs)[0].type, ValueType::Bool);  // a coil's default type
    // Blanks before an opening quote are dropped, and text after the closing quote is added to the
    // cell: "q" and x give qx.
    EXPECT_EQ((*regs)[1].label, "qx");
    EXPECT_EQ((*regs)[1].kind, RegisterKind::Discrete);
    EXPECT_TRUE((*regs)[1].writable);
    // A quote that does not open the cell is an ordinary character.
    EXPECT_EQ((*regs)[2].label, "mid\"quote");
    EXPECT_EQ((*regs)[2].type, ValueType::U16);

    auto only_header = mb_ui::map_editor::read_map_csv("address,name\n");
    ASSERT_TRUE(only_header);
    EXPECT_TRUE(only_header->empty());
    // Only blank lines are passed over in the search for the header, so the real one below comes
    // too late and the columns are missing.
    EXPECT_FALSE(mb_ui::map_editor::read_map_csv(",,\naddress,name\n"));  // a row of delimiters is the header
}

TEST(MapCsv, ImportErrors) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    const Case cases[] = {
        {"", "empty CSV"},
        {"\n \n\r\n", "empty CSV"},
        {"\xEF\xBB\xBF", "empty CSV"},
        {"\naddress;name\n", "missing column \"address\""},  // the blank first line chooses ","
        {"address,label\n", "missing column \"name\""},
        {"label\n", "missing column \"address\""},
        {"address,name\n1,a\n\"2,b\n3,c\n", "line 3: unterminated quote"},
        {"address,name\n1,\"x\ny\"\n65536,b\n", "line 4, column address: \"65536\" is not an address 0..=65535"},
        {"address,name\n-1,a\n", "line 2, column address: \"-1\" is not an address 0..=65535"},
        {"address,name\n0x10,a\n", "line 2, column address: \"0x10\" is not an address 0..=65535"},
        {"address,name\n,a\n", "line 2, column address: \"\" is not an address 0..=65535"},
        {"address,name,writable\n1,a, Maybe\n", "line 2, column writable: \"maybe\" is not true/false"},
        {"address,name,type\n1,a,ASCII:0\n",
         "line 2, column type: unknown data type \"ASCII:0\" (int16, uint16, int32, uint32, float32, int64, uint64, "
         "float64, bits, enum, time_of_day, bcd16, bool, ascii:N)"},
        {"address,name,kind\n1,a,Tank\n", "line 2, column kind: unknown kind \"tank\" (holding, input, coil, discrete)"},
        {"address,name,order\n1,a,abdc\n", "line 2, column order: unknown word order \"ABDC\" (ABCD, CDAB, BADC, DCBA)"},
        {"address,name,scale\n1,a,MUL:2\n", "line 2, column scale: bad scale \"MUL:2\" (use \u00D70.1 or \u00F7100)"},
        {"address,name,scale\n1,a,\u00F70\n", "line 2, column scale: bad scale \"\u00F70\" (use \u00D70.1 or \u00F7100)"},
        {"address,name,sentinel\n1,a,32767;x\n", "line 2, column sentinel: \"x\" is not an integer"},
        {"address,name,offset\n1,a,\"1,5\"\n", "line 2, column offset: \"1,5\" is not a number"},
    };
    for (const Case& c : cases) {
        auto regs = mb_ui::map_editor::read_map_csv(c.text);
        ASSERT_FALSE(regs) << c.text;
        EXPECT_EQ(regs.error(), c.error) << c.text;
    }
}

TEST(MapCsv, CellsTheReaderAccepts) {
    // Looser spellings than the writer uses: a plus sign, a blank after "ASCII:", X for writable,
    // "|" between sentinels, and "div:100" or "x2" for a scale. An empty type cell is accepted as
    // well.
    auto regs = mb_ui::map_editor::read_map_csv(
        "address,name,type,writable,sentinel,scale\n"
        "+7,a,ASCII: 16,X,32767 | -32768,div:100\n"
        "8,b,,RO,,\n"
        "9,c,tod,Read,,x2\n");
    ASSERT_TRUE(regs) << regs.error();
    EXPECT_EQ((*regs)[0].address, 7);
    EXPECT_EQ((*regs)[0].type, ValueType::ascii(16));
    EXPECT_TRUE((*regs)[0].writable);
    EXPECT_EQ((*regs)[0].sentinel, (std::vector<std::int64_t>{32767, -32768}));
    EXPECT_EQ((*regs)[0].scale, Scale::div(100));
    EXPECT_FALSE((*regs)[1].writable);
    EXPECT_EQ((*regs)[2].type, ValueType::TimeOfDay);
    EXPECT_EQ((*regs)[2].scale, Scale::mul(2));
}

// An open editor document with a selection and an unfinished cell edit, so that a test can tell
// whether an import dropped or kept them. The folder is removed with the object.
struct Doc {
    hvx_test::TempDir dir;
    mb_ui::plugin::MapEditorState doc;
    std::optional<halvex::request::ShowToast> toast;
    Doc() {
        doc.file = "boiler.mbmap.json";
        doc.map.emplace();
        doc.map->registers = sample_registers();
        doc.selected = 2;
        doc.pending_edit = mb_ui::plugin::MapCellEdit{1, 2, "x"};
    }
};

TEST(MapCsvFile, ImportReplacesTheRegistersAndMarksTheEditor) {
    Doc d;
    hvx_test::write_text(d.dir / "plant.csv", "address,name\n5,a\n6,b\n");
    // The last argument tells a fixed path (true) from one picked in a dialog (false).
    mb_ui::map_editor::import_map_csv(d.dir / "maps", d.toast, d.doc, d.dir / "plant.csv", false);
    ASSERT_TRUE(d.toast);
    EXPECT_EQ(d.toast->title, "CSV imported");
    EXPECT_EQ(d.toast->body, "2 registers from plant.csv (unsaved)");
    EXPECT_EQ(d.toast->icon, tessel_ui::icons::file_input);
    ASSERT_EQ(d.doc.map->registers.size(), 2u);
    EXPECT_EQ(d.doc.map->registers[1].name, "b");
    // The selection and the edit belonged to the old four rows; kept, they would refer to rows
    // that the two new ones do not have.
    EXPECT_FALSE(d.doc.selected);
    EXPECT_FALSE(d.doc.pending_edit);
    // One import is one change, however many rows it brings.
    EXPECT_EQ(d.doc.changes, 1u);
    EXPECT_TRUE(d.doc.unsaved);
}

TEST(MapCsvFile, FailedImportLeavesTheMapAlone) {
    Doc d;
    // A copy, so that a partly applied import would show up in the comparison below.
    const auto before = d.doc.map->registers;
    hvx_test::write_text(d.dir / "bad.csv", "address,name\nx,a\n");
    mb_ui::map_editor::import_map_csv(d.dir.path(), d.toast, d.doc, d.dir / "bad.csv", false);
    EXPECT_EQ(d.toast->title, "Could not import the CSV");
    EXPECT_EQ(d.toast->body, "line 2, column address: \"x\" is not an address 0..=65535");
    EXPECT_EQ(d.toast->icon, tessel_ui::icons::x_circle);
    EXPECT_EQ(d.doc.map->registers, before);
    EXPECT_EQ(d.doc.selected, 2u);
    EXPECT_FALSE(d.doc.unsaved);

    // A missing file at the fixed path is the usual first state, so the toast says where to put
    // it. The same lack at a picked path, below, is an error.
    mb_ui::map_editor::import_map_csv(d.dir / "maps", d.toast, d.doc, d.dir / "boiler.csv", true);
    EXPECT_EQ(d.toast->title, "No CSV to import");
    EXPECT_EQ(d.toast->body, "Put boiler.csv in " + (d.dir / "maps").string());
    EXPECT_EQ(d.toast->icon, tessel_ui::icons::file_input);

    mb_ui::map_editor::import_map_csv(d.dir.path(), d.toast, d.doc, d.dir / "missing.csv", false);
    EXPECT_EQ(d.toast->title, "Could not import the CSV");
    // The body holds the system's own wording, so it is only checked for not being empty.
    EXPECT_FALSE(d.toast->body.empty());
    // A lone 0xE9 byte is an accented e in Latin-1 but not valid UTF-8, so the file is refused
    // instead of bringing in a broken name.
    hvx_test::write_text(d.dir / "latin1.csv", "address,name\n1,caf\xE9\n");
    mb_ui::map_editor::import_map_csv(d.dir.path(), d.toast, d.doc, d.dir / "latin1.csv", false);
    EXPECT_EQ(d.toast->title, "Could not import the CSV");
    EXPECT_EQ(d.doc.map->registers, before);
}

TEST(MapCsvFile, ExportWritesAndNeverReplacesAFixedPathFile) {
    Doc d;
    // Makes the temporary folder the home folder, so the toast shows a short "~/" path that can be
    // compared.
    hvx_test::ScopedEnv home("HOME", d.dir.path().string());
    mb_ui::map_editor::export_map_csv(d.toast, d.doc, d.dir / "boiler.csv", true);
    EXPECT_EQ(d.toast->title, "Map exported");
    EXPECT_EQ(d.toast->body, "~/boiler.csv \u00B7 4 rows");
    EXPECT_EQ(d.toast->icon, tessel_ui::icons::download);
    EXPECT_EQ(hvx_test::read_text(d.dir / "boiler.csv"), mb_ui::map_editor::map_csv_text(d.doc.map->registers));

    // A second export to the fixed path keeps the first file.
    d.doc.map->registers.pop_back();
    // boiler.csv is taken, so the export moves on to boiler-2.csv. One register was removed first,
    // which lets the two files be told apart.
    mb_ui::map_editor::export_map_csv(d.toast, d.doc, d.dir / "boiler.csv", true);
    EXPECT_EQ(d.toast->body, "~/boiler-2.csv \u00B7 3 rows");
    EXPECT_EQ(hvx_test::read_text(d.dir / "boiler-2.csv"), mb_ui::map_editor::map_csv_text(d.doc.map->registers));
    EXPECT_NE(hvx_test::read_text(d.dir / "boiler.csv"), hvx_test::read_text(d.dir / "boiler-2.csv"));

    // A path chosen in the save dialog (which asked before replacing) is written as chosen.
    mb_ui::map_editor::export_map_csv(d.toast, d.doc, d.dir / "boiler.csv", false);
    // The file held four rows until now, so equality with the three-row map proves that it was
    // replaced.
    EXPECT_EQ(hvx_test::read_text(d.dir / "boiler.csv"), mb_ui::map_editor::map_csv_text(d.doc.map->registers));

    // A missing folder makes the map export fail and is not created, unlike in the text export of
    // the file dialogs.
    mb_ui::map_editor::export_map_csv(d.toast, d.doc, d.dir / "no-such-folder" / "x.csv", false);
    EXPECT_EQ(d.toast->title, "Could not export");
    EXPECT_FALSE(d.toast->body.empty());
    EXPECT_EQ(d.toast->icon, tessel_ui::icons::x_circle);
    EXPECT_FALSE(fs::exists(d.dir / "no-such-folder"));

    // Cleared so that the toast of the failed export cannot be taken for a new one. Without a map
    // the export does nothing: no toast and no file.
    d.toast.reset();
    d.doc.map.reset();
    mb_ui::map_editor::export_map_csv(d.toast, d.doc, d.dir / "none.csv", false);
    EXPECT_FALSE(d.toast);
    EXPECT_FALSE(fs::exists(d.dir / "none.csv"));
}

TEST(MapCsvFile, CsvNameOfAMap) {
    // The whole ".mbmap.json" ending goes; dropping only ".json" would leave boiler.mbmap.csv.
    EXPECT_EQ(mb_ui::map_editor::csv_name_of_map("boiler.mbmap.json"), "boiler.csv");
    EXPECT_EQ(mb_ui::map_editor::csv_name_of_map("plant.json"), "plant.csv");
}

}  // namespace
