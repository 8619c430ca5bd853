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
