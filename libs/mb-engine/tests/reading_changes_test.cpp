// The record of which readings each change wrote: what a reader that saw some of the changes is
// told, and when it is told to compare everything instead.
#include <mb_engine/reading_changes.hpp>

#include <gtest/gtest.h>

#include <numeric>

namespace {

using mb_engine::model::ReadingChanges;
using Registers = std::vector<std::uint32_t>;

// Keeps two answers apart: nullopt when written_since returns false and the reader must compare
// everything, and an empty list when nothing new was written.
std::optional<Registers> since(const ReadingChanges& r, const ReadingChanges::Seen& seen) {
    Registers out;
    if (!r.written_since(seen, out)) return std::nullopt;
    return out;
}

TEST(ReadingChanges, AReaderIsToldTheRegistersOfTheChangesItHasNotSeen) {
    ReadingChanges r;
    const auto start = r.now();
    EXPECT_EQ(since(r, start), Registers{}) << "nothing written yet";
    r.note(Registers{0, 1, 2});
    const auto after_first = r.now();
    r.note(Registers{7});
    r.note(Registers{1});
    // Registers come back in the order of the changes and are not merged, so 1 appears twice: once
    // from the first change and once from the third.
    EXPECT_EQ(since(r, start), (Registers{0, 1, 2, 7, 1}));
    EXPECT_EQ(since(r, after_first), (Registers{7, 1}));
    EXPECT_EQ(since(r, r.now()), Registers{});
}

TEST(ReadingChanges, WhatCannotBeToldSendsTheReaderToCompareEverything) {
    ReadingChanges r;
    r.note(Registers{3});
    const auto seen = r.now();

    ReadingChanges other;  // the unit's model made again, its counts alike
    other.note(Registers{3});
    EXPECT_EQ(other.now().count, seen.count);
    EXPECT_FALSE(since(other, seen)) << "another record";
    EXPECT_FALSE(since(r, ReadingChanges::Seen{})) << "a reader that saw no record";
    EXPECT_FALSE(since(r, {seen.origin, seen.count + 1})) << "a count the record never reached";

    // The whole-record change goes into a copy, so r still holds its single change for the copy
    // check at the end.
    ReadingChanges all = r;
    all.note_all();
    all.note(Registers{4});
    // The later note of register 4 does not help this reader, because the note_all before it is
    // also among the changes it missed.
    EXPECT_FALSE(since(all, seen)) << "a change that wrote any reading";
    EXPECT_EQ(since(all, all.now()), Registers{}) << "after it, told again";

    ReadingChanges copy = r;  // a copy is the same record
    EXPECT_EQ(since(copy, seen), Registers{});
}

TEST(ReadingChanges, OnlyTheLatestChangesAreKept) {
    ReadingChanges r;
    const auto start = r.now();
    for (std::uint32_t i = 0; i < ReadingChanges::kept; ++i) r.note(Registers{i});
    Registers all(ReadingChanges::kept);
    std::iota(all.begin(), all.end(), 0u);
    EXPECT_EQ(since(r, start), all) << "exactly as many as are kept";
    const auto full = r.now();
    r.note(Registers{500});
    EXPECT_FALSE(since(r, start)) << "the first change has gone round";
    EXPECT_EQ(since(r, full), Registers{500});
    Registers latest(all.begin() + 1, all.end());
    latest.push_back(500);
    // This position is one change past start, so the reader has missed changes 1 to kept - 1 and
    // the 500. That is exactly kept changes, the most that can still be told.
    EXPECT_EQ(since(r, {full.origin, full.count - ReadingChanges::kept + 1}), latest) << "the oldest one kept";
}

}  // namespace
