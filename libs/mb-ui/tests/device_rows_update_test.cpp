// The row model brought up to date after new readings: whatever changed between two refreshes
// (words, a reading that appears or goes, the newest reading moving on, a status bit set in another
// register, the unit going down), the rows read exactly as a model built afresh from the same unit.
#include <mb_ui/device/rows.hpp>

#include <mb_core/examples.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace {

using mb_core::RegisterKind;
using mb_engine::model::Reading;
using mb_engine::model::UnitModel;
using mb_ui::device::RegisterRow;
using mb_ui::device::RegisterRows;

void expect_same_rows(const RegisterRows& kept, const RegisterRows& fresh, const std::string& step) {
    ASSERT_EQ(kept.rows.size(), fresh.rows.size()) << step;
    for (std::size_t k = 0; k < kept.rows.size(); ++k) {
        const RegisterRow& a = kept.rows[k];
        const RegisterRow& b = fresh.rows[k];
        const auto where = step + ", row " + std::to_string(k);
        EXPECT_EQ(a.address, b.address) << where;
        EXPECT_EQ(a.type + a.scale + a.order, b.type + b.scale + b.order) << where;
        EXPECT_EQ(a.raw, b.raw) << where;
        EXPECT_EQ(a.number, b.number) << where;
        EXPECT_EQ(a.value + a.suffix, b.value + b.suffix) << where;
        EXPECT_EQ(a.status, b.status) << where;
        EXPECT_EQ(a.index, b.index) << where;
        EXPECT_EQ(a.on, b.on) << where;
        EXPECT_EQ(a.shown_as, b.shown_as) << where;
    }
    EXPECT_EQ(kept.newest, fresh.newest) << step;
    EXPECT_EQ(kept.widest_address, fresh.widest_address) << step;
}

TEST(DeviceRowsUpdate, AfterEveryChangeTheRowsReadAsAFreshBuild) {
    const mb_core::Map map = mb_core::examples::cold_room_map();  // temp_room is invalid while bit 6 of status is set
    UnitModel unit;
    unit.readings.resize(map.registers.size());
    unit.status = {mb_engine::model::UnitStatus::Answering{}};
    unit.interval_ms = 1000;
    unit.unit = 10;
    for (std::size_t i = 0; i < map.registers.size(); ++i)
        unit.readings[i] = Reading{std::vector<std::uint16_t>(map.registers[i].word_count(), std::uint16_t(i)), 1'000'000};

    const std::pair<std::string, std::function<void()>> steps[] = {
        {"one word changes", [&] { unit.readings[3]->words = {std::uint16_t(-45)}; }},
        {"a sentinel appears", [&] { unit.readings[2]->words = {32767}; }},
        {"the status bit of another register is set", [&] { unit.readings[5]->words = {1 << 6}; }},
        {"the newest reading moves on", [&] { unit.readings[1]->time_us = 10'000'000; }},
        {"the old ones are read again", [&] {
             for (auto& r : unit.readings) r->time_us = 10'000'000;
         }},
        {"the status bit is cleared", [&] { unit.readings[5]->words = {0}; }},
        {"a reading goes", [&] { unit.readings[7].reset(); }},
        {"it comes back", [&] { unit.readings[7] = Reading{{12}, 10'000'000}; }},
        {"the unit stops answering", [&] { unit.status = {mb_engine::model::UnitStatus::NotAnswering{}}; }},
        {"and answers again", [&] { unit.status = {mb_engine::model::UnitStatus::Answering{}}; }},
    };
    for (const auto kind : {RegisterKind::Holding, RegisterKind::Coil}) {
        RegisterRows kept;
        std::uint64_t stamp = 1;
        kept.refresh(stamp, mb_core::Notation::ZeroBased, kind, unit, map);
        for (const auto& [step, change] : steps) {
            change();
            kept.refresh(++stamp, mb_core::Notation::ZeroBased, kind, unit, map);
            RegisterRows fresh;
            fresh.refresh(stamp, mb_core::Notation::ZeroBased, kind, unit, map);
            expect_same_rows(kept, fresh, step);
            if (kind == RegisterKind::Holding && step == "the status bit of another register is set") {
                ASSERT_TRUE(kept.rows[0].status.note()) << "temp_room reads as not valid";
                EXPECT_EQ(*kept.rows[0].status.note(), "status bit 6 of register 5 is set");
            }
        }
        kept.refresh(++stamp, mb_core::Notation::Modicon, kind, unit, map);
        RegisterRows fresh;
        fresh.refresh(stamp, mb_core::Notation::Modicon, kind, unit, map);
        expect_same_rows(kept, fresh, "another notation");
    }
}

}  // namespace

namespace {

using mb_engine::model::ReadingChanges;
using mb_ui::device::WrittenReadings;

// A unit whose readings are written as the engine writes them: each step names the registers it
// wrote, and the row model that is told only those reads as one built afresh.
struct WrittenUnit {
    mb_core::Map map;
    UnitModel unit;
    WrittenReadings written;
    explicit WrittenUnit(mb_core::Map m) : map(std::move(m)) {
        unit.readings.resize(map.registers.size());
        unit.status = {mb_engine::model::UnitStatus::Answering{}};
        unit.interval_ms = 1000;
        for (std::size_t i = 0; i < map.registers.size(); ++i) write(i, std::uint16_t(i), 1'000'000);
        written.clear();
    }
    void write(std::size_t i, std::uint16_t word, std::uint64_t at) {
        unit.readings[i] = Reading{std::vector<std::uint16_t>(map.registers[i].word_count(), word), at};
        const std::uint32_t reg = std::uint32_t(i);
        written.add(std::span(&reg, 1), map.registers.size());
    }
};

TEST(DeviceRowsUpdate, TheRowsOfTheWrittenReadingsAloneReadAsAFreshBuild) {
    for (const auto kind : {RegisterKind::Holding, RegisterKind::Coil}) {
        WrittenUnit u(mb_core::examples::cold_room_map());  // temp_room is invalid while bit 6 of status is set
        const std::size_t n = u.map.registers.size();
        const auto rewrite = [&](std::size_t from, std::size_t to, std::uint64_t at) {
            for (std::size_t i = from; i < to; ++i) u.write(i, u.unit.readings[i]->words[0], at);
        };
        const std::pair<std::string, std::function<void()>> steps[] = {
            {"a block read again with the same words", [&] { rewrite(0, n, 2'000'000); }},
            {"one word changes", [&] { u.write(3, std::uint16_t(-45), 2'500'000); }},
            {"the status bit of another register is set", [&] { u.write(5, 1 << 6, 3'000'000); }},
            {"only the first registers are read, the others fall behind", [&] { rewrite(0, 4, 10'000'000); }},
            {"the others are read again", [&] { rewrite(4, n, 10'500'000); }},
            {"the status bit is cleared", [&] { u.write(5, 0, 11'000'000); }},
            {"a sentinel appears", [&] { u.write(2, 32767, 11'500'000); }},
        };
        RegisterRows kept;
        std::uint64_t stamp = 1;
        kept.refresh(stamp, mb_core::Notation::ZeroBased, kind, u.unit, u.map, &u.written);
        u.written.clear();
        for (const auto& [step, change] : steps) {
            change();
            kept.refresh(++stamp, mb_core::Notation::ZeroBased, kind, u.unit, u.map, &u.written);
            u.written.clear();
            RegisterRows fresh;
            fresh.refresh(stamp, mb_core::Notation::ZeroBased, kind, u.unit, u.map);
            expect_same_rows(kept, fresh, step);
            if (kind == RegisterKind::Holding && step == "the status bit of another register is set") {
                ASSERT_TRUE(kept.rows[0].status.note()) << "temp_room reads as not valid";
                EXPECT_EQ(*kept.rows[0].status.note(), "status bit 6 of register 5 is set");
            }
        }
    }
}

mb_core::Map holding_registers(std::size_t count) {
    mb_core::Map map;
    for (std::size_t i = 0; i < count; ++i) {
        mb_core::Register r;
        r.address = std::uint16_t(i);
        r.name = "r" + std::to_string(i);
        map.registers.push_back(std::move(r));
    }
    return map;
}

TEST(DeviceRowsUpdate, AWrittenBlockIsAllThatIsCompared) {
    WrittenUnit u(holding_registers(10'000));
    RegisterRows rows;
    rows.refresh(1, mb_core::Notation::ZeroBased, RegisterKind::Holding, u.unit, u.map, &u.written);
    u.written.clear();
    // One block of 125 answered a poll interval later, with new words in some.
    std::uint64_t compared = rows.compared;
    for (std::size_t i = 5000; i < 5125; ++i) u.write(i, std::uint16_t(i % 2 == 0 ? 7 : i), 2'000'000);
    rows.refresh(2, mb_core::Notation::ZeroBased, RegisterKind::Holding, u.unit, u.map, &u.written);
    u.written.clear();
    EXPECT_EQ(rows.compared - compared, 125u);
    EXPECT_EQ(rows.rows[5000].raw, "0007");
    EXPECT_EQ(rows.rows[5001].raw, "1389");
    EXPECT_EQ(rows.newest, 2'000'000u);

    // Told nothing of what was written: every row.
    compared = rows.compared;
    u.written.add_all();
    rows.refresh(3, mb_core::Notation::ZeroBased, RegisterKind::Holding, u.unit, u.map, &u.written);
    EXPECT_EQ(rows.compared - compared, 10'000u);
}

}  // namespace
