// The address page's model: rows of a read in each reading, 32-bit pairs per word order, number
// texts, the register a write edits and the register added to a map; on the page, the words a
// write starts from, and the page of a simulator, which only says that it has no master link.
#include <mb_ui/address/address_page.hpp>
#include <mb_ui/address/model.hpp>
#include <mb_ui/store/connection_store.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/views/write_parse.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui_testing/plugin_probe.hpp>
#include "engine_wakes.hpp"

#include <halvex_testing/mock_protocol.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

using mb_ui_test::PluginProbe;

namespace {

using namespace mb_ui::address;
using mb_core::RegisterKind;
using mb_engine::model::RequestEntry;
using mb_engine::model::RequestResult;

RequestEntry done(RegisterKind table, std::uint16_t start, std::vector<std::uint16_t> words) {
    RequestEntry e;
    e.table = table;
    e.start = start;
    e.count = static_cast<std::uint16_t>(words.size());
    e.unit = 1;
    e.result.value = RequestResult::Done{std::move(words), 12'300};
    return e;
}

mb_core::Register holding(std::string name, std::uint16_t address) {
    mb_core::Register r;
    r.name = std::move(name);
    r.address = address;
    return r;
}

}  // namespace

TEST(AddressModel, ValueRowsOfRegistersAndBits) {
    const auto read = done(RegisterKind::Holding, 100, {65535, 255});
    const auto rows = value_rows(read, mb_core::Notation::Modicon);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Row{"40101", "0xFFFF", "65535", "-1"}));
    EXPECT_EQ(rows[1], (Row{"40102", "0x00FF", "255", "255"}));
    const auto coils = value_rows(done(RegisterKind::Coil, 65535, {7, 0}), mb_core::Notation::ZeroBased);
    ASSERT_EQ(coils.size(), 2u);
    EXPECT_EQ(coils[0], (Row{"65535", "1", "ON"}));
    EXPECT_EQ(coils[1], (Row{"65535", "0", "OFF"})) << "addresses stop at 65535";
    RequestEntry failed = read;
    failed.result.value = RequestResult::Error{"timeout"};
    EXPECT_TRUE(value_rows(failed, mb_core::Notation::ZeroBased).empty());
}

TEST(AddressModel, PairRowsPerWordOrder) {
    const auto pi = done(RegisterKind::Holding, 0, {0x4049, 0x0FDB});
    const std::string orders[4][3] = {{"1078530011", "1078530011", "3.1415927"},
                                      {"266027081", "266027081", "2.1619829e-29"},
                                      {"1228987151", "1228987151", "789936.94"},
                                      {"3675212096", "-619755200", "-4.033146e16"}};
    for (std::size_t order = 0; order < 4; ++order) {
        const auto rows = pair_rows(pi, order, mb_core::Notation::ZeroBased);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], "0–1");
        EXPECT_EQ(rows[0][1], orders[order][0]) << order;
        EXPECT_EQ(rows[0][2], orders[order][1]) << order;
        EXPECT_EQ(rows[0][3], orders[order][2]) << order;
    }
    EXPECT_EQ(pair_rows(pi, 9, mb_core::Notation::ZeroBased), pair_rows(pi, 0, mb_core::Notation::ZeroBased))
        << "an unknown order counts as ABCD";
    std::vector<std::uint16_t> ten(10);
    for (std::size_t i = 0; i < ten.size(); ++i) ten[i] = std::uint16_t(i);
    const auto rows = pair_rows(done(RegisterKind::Input, 0, ten), 0, mb_core::Notation::ZeroBased);
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[3][1], std::to_string((3u << 16) | 4u)) << "each row shares its second word with the next";
    EXPECT_TRUE(pair_rows(done(RegisterKind::Holding, 0, {1}), 0, mb_core::Notation::ZeroBased).empty());
    EXPECT_TRUE(pair_rows(done(RegisterKind::Coil, 0, {1, 1}), 0, mb_core::Notation::ZeroBased).empty());
    EXPECT_EQ(pair_rows(done(RegisterKind::Holding, 65535, {1, 2}), 0, mb_core::Notation::ZeroBased)[0][0], "65535–65535");
}

TEST(AddressModel, NumberTexts) {
    EXPECT_EQ(cell_text(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(cell_text(-std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(cell_text(std::nan("")), "NaN");
    EXPECT_EQ(cell_text(0.1), "0.1");
    EXPECT_EQ(cell_text(-3.5), "-3.5");
    EXPECT_EQ(cell_text(0.0), "0");
    EXPECT_EQ(cell_text(1e9), "1e9");
    EXPECT_EQ(cell_text(999999936.0), "999999940") << "just below 1e9 as a float";
    EXPECT_EQ(cell_text(0.00001), "1e-5");
    EXPECT_EQ(cell_text(std::int64_t(-7)), "-7");
    EXPECT_EQ(cell_text(std::string("x")), "x");
}

TEST(AddressModel, WriteRegisterTakesTheShownWords) {
    const AddressTarget coil{19, 1, 1, RegisterKind::Coil};
    const auto coils = done(RegisterKind::Coil, 19, {1, 0});
    auto w = write_register(coil, 4, 1, mb_core::Notation::Modicon, &coils);
    EXPECT_EQ(w.reg.type, mb_core::ValueType(mb_core::ValueType::Bool));
    EXPECT_EQ(w.reg.name, "00020");
    EXPECT_TRUE(w.reg.writable);
    EXPECT_EQ(w.words, (std::vector<std::uint16_t>{1}));
    EXPECT_TRUE(write_register(coil, 0, 0, mb_core::Notation::Modicon, nullptr).words.empty());
    const auto elsewhere = done(RegisterKind::Coil, 18, {1, 1});
    EXPECT_TRUE(write_register(coil, 0, 0, mb_core::Notation::Modicon, &elsewhere).words.empty()) << "another start";

    const AddressTarget hr{100, 1, 1, RegisterKind::Holding};
    const auto regs = done(RegisterKind::Holding, 100, {0x4049, 0x0FDB, 7});
    w = write_register(hr, 4, 1, mb_core::Notation::ZeroBased, &regs);
    EXPECT_EQ(w.reg.type, mb_core::ValueType(mb_core::ValueType::F32));
    EXPECT_EQ(w.reg.order, mb_core::WordOrder::CDAB);
    EXPECT_EQ(w.words, (std::vector<std::uint16_t>{0x4049, 0x0FDB}));
    EXPECT_EQ(write_register(hr, 7, 0, mb_core::Notation::ZeroBased, nullptr).reg.type, mb_core::ValueType(mb_core::ValueType::F32))
        << "above float32 counts as float32";

    // A one-word value keeps ABCD whatever order the 32-bit views use: the device gets what was typed.
    for (const std::size_t type : {0u, 1u}) {
        const auto one_word = write_register(hr, type, 3, mb_core::Notation::ZeroBased, &regs);
        EXPECT_EQ(one_word.reg.order, mb_core::WordOrder::ABCD);
        const auto parsed = mb_ui::views::parse_write_value(one_word.reg, 1, "1");
        ASSERT_TRUE(parsed) << parsed.error();
        EXPECT_EQ(parsed->words, (std::vector<std::uint16_t>{1}));
    }
}

TEST(AddressModel, AddToMapNamesPlacesAndRefusesDuplicates) {
    mb_core::Map map;
    map.registers = {holding("reg_100", 10), holding("reg_100_2", 20), holding("c", 40)};
    mb_core::Register coil = holding("coil", 30);
    coil.kind = RegisterKind::Coil;
    map.registers.push_back(coil);

    const AddressTarget at30{30, 4, 1, RegisterKind::Holding};
    auto result = add_to_map(map, at30, 4, 3);
    ASSERT_TRUE(std::holds_alternative<Added>(result));
    EXPECT_EQ(std::get<Added>(result).name, "reg_30");
    ASSERT_EQ(map.registers.size(), 5u);
    EXPECT_EQ(map.registers[2].name, "reg_30") << "after the holding register at 20";
    EXPECT_EQ(map.registers[2].order, mb_core::WordOrder::DCBA);
    EXPECT_FALSE(map.registers[2].writable);

    result = add_to_map(map, AddressTarget{100, 1, 1, RegisterKind::Holding}, 0, 3);
    EXPECT_EQ(std::get<Added>(result).name, "reg_100_3");
    EXPECT_EQ(map.registers[4].name, "reg_100_3") << "after the holding register at 40, before the coil";
    EXPECT_EQ(map.registers.back().name, "coil");
    EXPECT_EQ(map.registers[4].order, mb_core::WordOrder::ABCD) << "a 16-bit register keeps ABCD";

    result = add_to_map(map, AddressTarget{5, 1, 1, RegisterKind::Holding}, 0, 0);
    EXPECT_EQ(map.registers.back().name, "reg_5") << "nothing below it: at the end";

    const auto size = map.registers.size();
    result = add_to_map(map, AddressTarget{20, 1, 1, RegisterKind::Holding}, 4, 0);
    ASSERT_TRUE(std::holds_alternative<AlreadyPresent>(result));
    EXPECT_EQ(std::get<AlreadyPresent>(result).name, "reg_100_2");
    EXPECT_EQ(map.registers.size(), size);
    result = add_to_map(map, AddressTarget{30, 1, 1, RegisterKind::Discrete}, 0, 0);
    ASSERT_TRUE(std::holds_alternative<Added>(result)) << "another table at the same address";
    EXPECT_EQ(map.registers.back().type, mb_core::ValueType(mb_core::ValueType::Bool));
}

TEST(AddressPage, ReadTitles) {
    auto one = done(RegisterKind::Holding, 0, {1});
    one.time_us = 5'000'000;
    EXPECT_EQ(read_title(one, mb_core::Notation::ZeroBased, 7'000'000, 45'296),
              "unit 1 · 1 register · FC03 0 · 13 ms · read 12:34:54");
    auto coils = done(RegisterKind::Coil, 10, {1, 0});
    coils.result.value = RequestResult::Pending{};
    EXPECT_EQ(read_title(coils, mb_core::Notation::ZeroBased, 0, 0), "unit 1 · 2 bits · FC01 10–11 · reading…");
    coils.result.value = RequestResult::Error{"timeout"};
    EXPECT_EQ(read_title(coils, mb_core::Notation::OneBased, 0, 0), "unit 1 · 2 bits · FC01 11–12");
    auto exact = done(RegisterKind::Input, 0, {1});
    std::get<RequestResult::Done>(exact.result.value).latency_us = 1000;
    EXPECT_NE(read_title(exact, mb_core::Notation::ZeroBased, 0, 0).find("· 1 ms ·"), std::string::npos);
    std::get<RequestResult::Done>(exact.result.value).latency_us = 1001;
    EXPECT_NE(read_title(exact, mb_core::Notation::ZeroBased, 0, 0).find("· 2 ms ·"), std::string::npos);
}

TEST(AddressModel, TypedTargets) {
    const auto t = parse_target("3", "40101", "2", 0, mb_core::Notation::Modicon);
    ASSERT_TRUE(t.has_value()) << t.error();
    EXPECT_EQ(*t, (AddressTarget{100, 2, 3, RegisterKind::Holding}));
    EXPECT_FALSE(parse_target("1", "0", "126", 0, mb_core::Notation::ZeroBased).has_value());
    EXPECT_TRUE(parse_target("1", "0", "2000", 2, mb_core::Notation::ZeroBased).has_value());
    EXPECT_FALSE(parse_target("1", "65535", "2", 0, mb_core::Notation::ZeroBased).has_value()) << "past 65535";
    EXPECT_FALSE(parse_target("1", "x", "1", 0, mb_core::Notation::ZeroBased).has_value());
}

TEST(AddressModel, TypedUnits) {
    struct Case {
        std::string_view typed;
        std::optional<std::uint8_t> unit;  // when it reads
        std::string_view error;            // when it does not
    };
    const Case cases[] = {
        {"17", 17, ""},
        {" +17 ", 17, ""},
        {"250", 250, ""},
        {"255", 255, ""},
        {"0", std::nullopt, "Unit 0 is the broadcast address: nothing answers a read"},
        {"+0", std::nullopt, "Unit 0 is the broadcast address: nothing answers a read"},
        {"256", std::nullopt, "“256” is not a unit id (1 to 247)"},
        {"-1", std::nullopt, "“-1” is not a unit id (1 to 247)"},
        {" ", std::nullopt, "“” is not a unit id (1 to 247)"},
        {"+", std::nullopt, "“+” is not a unit id (1 to 247)"},
        {"1a", std::nullopt, "“1a” is not a unit id (1 to 247)"},
    };
    for (const auto& c : cases) {
        const auto t = parse_target(c.typed, "0", "1", 0, mb_core::Notation::ZeroBased);
        if (c.unit) {
            ASSERT_TRUE(t) << c.typed << ": " << t.error();
            EXPECT_EQ(t->unit, *c.unit) << c.typed;
        } else {
            ASSERT_FALSE(t) << c.typed;
            EXPECT_EQ(t.error(), c.error) << c.typed;
        }
    }
}

TEST(AddressModel, TypedQuantitiesAndRanges) {
    using mb_core::Notation;
    struct Case {
        std::string_view address;
        std::string_view quantity;
        std::size_t table;  // picker entry: 0 holding registers, 2 coils
        Notation notation;
        std::string_view error;  // empty: it reads
    };
    const Case cases[] = {
        {"0", "125", 0, Notation::ZeroBased, ""},
        {"0", "+2000", 2, Notation::ZeroBased, ""},
        {"65535", "1", 0, Notation::ZeroBased, ""},
        {"0", "126", 0, Notation::ZeroBased, "Quantity is 1 to 125 registers"},
        {"0", "0", 0, Notation::ZeroBased, "Quantity is 1 to 125 registers"},
        {"0", "", 0, Notation::ZeroBased, "Quantity is 1 to 125 registers"},
        {"0", "2001", 2, Notation::ZeroBased, "Quantity is 1 to 2000 bits"},
        {"65530", "10", 0, Notation::ZeroBased, "10 from 65530 pass the last address, 65535"},
        {"465531", "10", 0, Notation::Modicon, "10 from 465531 pass the last address, 465536"},
    };
    for (const auto& c : cases) {
        const auto t = parse_target("1", c.address, c.quantity, c.table, c.notation);
        if (c.error.empty()) {
            EXPECT_TRUE(t) << c.address << " × " << c.quantity << ": " << t.error();
        } else {
            ASSERT_FALSE(t) << c.address << " × " << c.quantity;
            EXPECT_EQ(t.error(), c.error);
        }
    }
}

TEST(AddressModel, TypedAddresses) {
    using mb_core::Notation;
    struct Case {
        std::string_view typed;
        std::size_t table;  // picker entry: 0 holding registers, 2 coils
        Notation notation;
        std::optional<AddressTarget> target;  // unit 1, quantity 1
        std::string_view error;
    };
    const Case cases[] = {
        {"40001-40010", 0, Notation::Modicon, AddressTarget{0, 1, 1, RegisterKind::Holding}, ""},
        {"40005 – 40010", 0, Notation::Modicon, AddressTarget{4, 1, 1, RegisterKind::Holding}, ""},
        {"10-20", 0, Notation::ZeroBased, AddressTarget{10, 1, 1, RegisterKind::Holding}, ""},
        {"30001", 0, Notation::Modicon, AddressTarget{0, 1, 1, RegisterKind::Input}, ""},
        {"00020", 0, Notation::Modicon, AddressTarget{19, 1, 1, RegisterKind::Coil}, ""},
        {"10003-10004", 2, Notation::Modicon, AddressTarget{2, 1, 1, RegisterKind::Discrete}, ""},
        {"30001", 0, Notation::OneBased, AddressTarget{30000, 1, 1, RegisterKind::Holding}, ""},
    };
    for (const auto& c : cases) {
        const auto t = parse_target("1", c.typed, "1", c.table, c.notation);
        if (c.target) {
            ASSERT_TRUE(t) << c.typed << ": " << t.error();
            EXPECT_EQ(*t, *c.target) << c.typed;
        } else {
            ASSERT_FALSE(t) << c.typed;
            EXPECT_EQ(t.error(), c.error) << c.typed;
        }
    }
}

TEST(AddressModel, TheFunctionPickerNamesTheTableItReads) {
    struct Entry {
        std::string_view name;
        RegisterKind table;
    };
    const Entry entries[] = {{"FC03 holding registers", RegisterKind::Holding},
                             {"FC04 input registers", RegisterKind::Input},
                             {"FC01 coils", RegisterKind::Coil},
                             {"FC02 discrete inputs", RegisterKind::Discrete}};
    ASSERT_EQ(table_names.size(), std::size(entries));
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        EXPECT_EQ(table_names[i], entries[i].name) << i;
        const auto t = parse_target("1", "0", "1", i, mb_core::Notation::ZeroBased);
        ASSERT_TRUE(t) << t.error();
        EXPECT_EQ(t->table, entries[i].table) << entries[i].name;
    }
}

TEST(AddressPage, AddToMapWritesTheMapFileOrSaysWhyNot) {
    hvx_test::TempDir dir;
    auto plugin = mb_ui_test::offline_plugin(dir);
    const std::string file = "cold-room-controller.mbmap.json";
    ASSERT_TRUE(mb_ui_test::PluginProbe::store(*plugin).maps.contains(file));
    mb_ui::plugin::AddressViewState state;
    state.write_type = 4;
    state.word_order = 1;
    mb_ui::plugin::ViewCtx view = plugin->page_ctx();

    add_to_map_file(view, "../cold-room-controller.mbmap.json", AddressTarget{500, 1, 10, RegisterKind::Holding}, state);
    ASSERT_TRUE(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast());
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->title, "No map to add to");
    EXPECT_TRUE(mb_ui_test::PluginProbe::engine(*plugin).commands().empty());

    add_to_map_file(view, file, AddressTarget{0, 1, 10, RegisterKind::Holding}, state);
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->title, "Not added");
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->body, file + ": temp_room is already at this address");

    add_to_map_file(view, file, AddressTarget{500, 1, 10, RegisterKind::Holding}, state);
    ASSERT_TRUE(mb_ui_test::PluginProbe::settle_saves(*plugin));
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->title, "reg_500 added to the map");
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->body, file + " · read-only until Access is rw");
    ASSERT_EQ(mb_ui_test::PluginProbe::engine(*plugin).commands().size(), 1u);
    const auto* reload = std::get_if<mb_engine::engine::Command::ReloadMap>(&mb_ui_test::PluginProbe::engine(*plugin).commands()[0].value);
    ASSERT_NE(reload, nullptr) << "the engine rereads the map";
    EXPECT_EQ(reload->file, file);
    const auto text = hvx_test::read_text(mb_ui_test::PluginProbe::store(*plugin).maps_dir / file);
    EXPECT_NE(text.find("\"reg_500\""), std::string::npos) << "the map file on disk holds the new register";
    EXPECT_NE(text.find("CDAB"), std::string::npos) << "a float32 keeps the page's word order";

    const auto& loaded = std::get<std::shared_ptr<const mb_core::Map>>(mb_ui_test::PluginProbe::store(*plugin).maps.at(file));
    EXPECT_FALSE(mb_ui::store::save_map_file(PluginProbe::store(*plugin), "../escaped.json", *loaded).has_value());
    EXPECT_FALSE(mb_ui::store::save_map_file(PluginProbe::store(*plugin), "notes.txt", *loaded).has_value());
    EXPECT_FALSE(std::filesystem::exists(mb_ui_test::PluginProbe::store(*plugin).maps_dir.parent_path() / "escaped.json"));
}

TEST(AddressPage, ASimulatorsPageShowsItsNoteAndReadsNothing) {
    hvx_test::TempDir dir;
    auto plugin = mb_ui_test::offline_plugin(dir);
    const std::string note = "The simulator has no master link.";
    const std::string body = "Read or write its addresses from a connection to it, or edit its values in the Simulator tab.";
    struct Case {
        std::string id;
        mb_engine::TransportProfile transport;
        bool reads;
    };
    const Case cases[] = {
        {"bench", {mb_engine::SimulatorTransport{}}, false},
        {"plant", {mb_engine::TcpTransport{"127.0.0.1", 502, std::nullopt}}, true},
    };
    for (const auto& c : cases) {
        mb_engine::model::ConnectionModel live;
        live.profile.id = c.id;
        live.profile.transport = c.transport;
        live.state = {mb_engine::conn::ConnState::Connected{}};
        PluginProbe::idle_state(*plugin).connections.push_back(std::move(live));
    }
    tessel_ui::testing::Harness harness{{{1000, 700}}};
    halvex_test::CtxFixture f;
    // Spaces are not in the painted text.
    const auto unspaced = [](std::string text) {
        std::erase(text, ' ');
        return text;
    };
    for (const auto& c : cases) {
        const std::uint64_t ids = mb_ui_test::PluginProbe::action_flow(*plugin).outbox().last_write_id();  // a read sent takes the next id
        const auto tab = mb_ui::proto::tab_key(mb_ui::proto::Address{}, c.id);
        const auto draw = [&](tessel_ui::Ui& ui) { plugin->show_tab(f.ctx, tab, ui); };
        harness.frame(draw);
        const std::string shown = harness.text_in(tessel_ui::Rect({0, 0}, {1000, 700}));
        EXPECT_EQ(shown.find(unspaced(note)) != std::string::npos, !c.reads) << c.id << ": " << shown;
        EXPECT_EQ(shown.find(unspaced(body)) != std::string::npos, !c.reads) << c.id << ": " << shown;
        EXPECT_EQ(harness.item("Read").has_value(), c.reads) << c.id;
        if (harness.item("Read")) harness.click(harness.rect("Read").centre(), draw);
        const auto& state = std::get<mb_ui::plugin::AddressViewState>(plugin->view_memory().kept({c.id, mb_ui::proto::Address{}}));
        EXPECT_EQ(state.request_id.has_value(), c.reads) << c.id;
        EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().last_write_id() != ids, c.reads) << c.id;
    }
}

TEST(AddressPage, AWriteShowsTheCurrentWordsOfTheUnitRead) {
    hvx_test::TempDir dir;
    auto plugin = mb_ui_test::offline_plugin(dir);
    const std::string id = "simulator-client";
    ASSERT_TRUE(mb_ui_test::PluginProbe::store(*plugin).saved(id));
    mb_engine::model::ConnectionModel live;
    live.profile = *mb_ui_test::PluginProbe::store(*plugin).saved(id);
    live.state = {mb_engine::conn::ConnState::Connected{}};
    auto read = done(RegisterKind::Holding, 100, {0x1234});  // unit 1
    read.request_id = 7;
    live.requests.push_back(read);
    PluginProbe::idle_state(*plugin).connections.push_back(std::move(live));

    tessel_ui::testing::Harness harness{{{1000, 700}}};
    halvex_test::CtxFixture f;
    const auto tab = mb_ui::proto::tab_key(mb_ui::proto::Address{}, id);
    const auto draw = [&](tessel_ui::Ui& ui) { plugin->show_tab(f.ctx, tab, ui); };
    harness.frame(draw);
    auto& state = std::get<mb_ui::plugin::AddressViewState>(plugin->view_memory().kept({id, mb_ui::proto::Address{}}));
    struct Case {
        std::string unit;
        std::optional<std::vector<std::uint16_t>> was;
    };
    // Unit 1 was read at HR 100; unit 2 is only typed, and nothing is known of its register.
    for (const auto& c : {Case{"1", std::vector<std::uint16_t>{0x1234}}, Case{"2", std::nullopt}}) {
        PluginProbe::dialogs(*plugin).write.reset();
        state.request_id = 7;
        state.unit = c.unit;
        state.address = "100";
        state.table = 0;
        state.value_text = "5";
        harness.frame(draw);
        const std::string write = fmt::format("Write {}…", mb_core::format_address(100, RegisterKind::Holding, mb_ui_test::PluginProbe::settings(*plugin).notation));
        ASSERT_TRUE(harness.item(write)) << write;
        harness.click(harness.rect(write).centre(), draw);
        const auto& dialog = PluginProbe::dialogs(*plugin).write;
        ASSERT_TRUE(dialog) << "unit " << c.unit;
        EXPECT_EQ(dialog->unit, std::stoi(c.unit));
        EXPECT_EQ(dialog->was, c.was) << "unit " << c.unit;
    }
}
