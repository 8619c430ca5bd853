// The device page's copy of its unit: after a change the engine names, the named readings alone
// are copied and handed on to the row model; any other change of the readings stamp copies all.
#include <mb_ui/device/page_state.hpp>

#include <gtest/gtest.h>

namespace {

using mb_engine::model::Reading;
using mb_engine::model::UnitModel;
using Registers = std::vector<std::uint32_t>;

struct Engine {
    mb_engine::shared::EngineState state;
    Engine() {
        auto map = std::make_shared<mb_core::Map>();
        for (std::uint16_t a = 0; a < 6; ++a) {
            mb_core::Register r;
            r.address = a;
            r.name = "r" + std::to_string(a);
            map->registers.push_back(r);
        }
        mb_engine::model::ConnectionModel c;
        c.profile.id = "plant";
        c.units.push_back(UnitModel::make("pump", "pump.json", true, 1, 1000, mb_engine::model::MapPtr(map)));
        for (std::size_t i = 0; i < 6; ++i) c.units[0].readings[i] = Reading{{std::uint16_t(i)}, 1};
        state.connections.push_back(std::move(c));
    }
    UnitModel& unit() { return state.connections[0].units[0]; }
    // As a poll's answer: the words, the count of answered blocks, the record.
    void answer(std::uint32_t reg, std::uint16_t word, std::uint64_t at) {
        unit().readings[reg] = Reading{{word}, at};
        ++unit().reads;
        unit().changes.note(std::span(&reg, 1));
    }
};

std::vector<std::uint16_t> words(const mb_ui::device::Snapshot& s, std::size_t i) {
    return s.model.readings.at(i) ? s.model.readings[i]->words : std::vector<std::uint16_t>{};
}

TEST(DeviceSnapshot, TheReadingsTheEngineNamesAreTheOnesCopied) {
    Engine engine;
    mb_ui::device::Snapshot snap;
    mb_ui::device::take_snapshot(snap, engine.state, "plant", 1);
    EXPECT_TRUE(snap.written.all()) << "the first copy takes everything";
    EXPECT_EQ(words(snap, 3), (std::vector<std::uint16_t>{3}));
    snap.written.clear();

    engine.answer(2, 99, 2);
    engine.unit().readings[3]->words = {55};  // written by a hand that names nothing
    mb_ui::device::take_snapshot(snap, engine.state, "plant", 1);
    EXPECT_EQ(words(snap, 2), (std::vector<std::uint16_t>{99}));
    EXPECT_EQ(words(snap, 3), (std::vector<std::uint16_t>{3})) << "only the named reading is copied";
    EXPECT_FALSE(snap.written.all());
    EXPECT_EQ(Registers(snap.written.registers().begin(), snap.written.registers().end()), Registers{2});

    engine.answer(4, 77, 3);  // the row model has not looked in between: the names add up
    mb_ui::device::take_snapshot(snap, engine.state, "plant", 1);
    EXPECT_EQ(Registers(snap.written.registers().begin(), snap.written.registers().end()), (Registers{2, 4}));
    snap.written.clear();

    ++engine.unit().errors;  // a failed block: the stamp moves, the record does not
    mb_ui::device::take_snapshot(snap, engine.state, "plant", 1);
    EXPECT_TRUE(snap.written.all());
    EXPECT_EQ(words(snap, 3), (std::vector<std::uint16_t>{55}));
    snap.written.clear();

    auto remade = UnitModel::make("pump", "pump.json", true, 1, 1000, engine.unit().map);  // a map reload
    remade.readings = engine.unit().readings;
    remade.reads = engine.unit().reads + 1;
    remade.readings[0]->words = {11};
    const std::uint32_t first = 0;
    for (int i = 0; i < 5; ++i) remade.changes.note(std::span(&first, 1));
    engine.unit() = std::move(remade);
    mb_ui::device::take_snapshot(snap, engine.state, "plant", 1);
    EXPECT_TRUE(snap.written.all()) << "another record tells nothing of what this copy holds";
    EXPECT_EQ(words(snap, 0), (std::vector<std::uint16_t>{11}));
}

}  // namespace
