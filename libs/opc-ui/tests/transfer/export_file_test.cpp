/*
 * Pins the export format from both ends: export_text must produce the fixture files byte for byte,
 * and read_export_text must accept or refuse given texts with exact results. The writer tests
 * start from a store filled out of workspace.json, whose profiles stand in the order plant-a,
 * line-2, cert. The later tests add the disk, through read_connections_file, and the reading job,
 * which sends its result into a channel and then calls a wake-up.
 */
#include "fixtures.hpp"

#include <opc_ui/transfer/export_file.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

namespace store = opc_ui::store;
namespace transfer = opc_ui::transfer;
using opc_ui_test::fixture;

store::Store export_store() {
    auto file = store::read_workspace_text(fixture("workspace.json"));
    EXPECT_TRUE(file) << file.error();
    store::Store s;
    s.sites = file->sites;
    s.profiles = file->profiles;
    return s;
}

TEST(ExportFile, WritesTheChosenProfilesInStoreOrderWithTheirSites) {
    const auto s = export_store();
    // The ids are given in reverse, yet the fixture has plant-a first: the selection says which
    // profiles are written, not in what order.
    EXPECT_EQ(transfer::export_text(s, {"cert", "plant-a"}), fixture("export.json"));
    // An empty selection exports no profiles, not all of them, and still gives a complete
    // document.
    EXPECT_EQ(transfer::export_text(s, {}), fixture("empty_export.json"));
}

TEST(ExportFile, PasswordMissingIsWrittenFalse) {
    const auto s = export_store();
    // Without this precondition the check for false below would prove nothing.
    ASSERT_TRUE(s.profiles[1].password_missing);
    auto back = transfer::read_export_text(transfer::export_text(s, {"line-2"}));
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->size(), 1u);
    EXPECT_FALSE(back->front().password_missing);
    auto want = s.profiles[1];
    want.password_missing = false;
    EXPECT_EQ(back->front(), want);
}

TEST(ExportFile, TheFixtureReadsBackToTheSameProfiles) {
    const auto s = export_store();
    auto read = transfer::read_export_text(fixture("export.json"));
    ASSERT_TRUE(read) << read.error();
    // Plain ids such as "plant-a" and "cert" come back unchanged, so whole profiles can be
    // compared, ids included.
    EXPECT_EQ(*read, (std::vector<opc_ui::store::Profile>{s.profiles[0], s.profiles[2]}));
}

TEST(ExportFile, WhatTheReaderAccepts) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    // Only the format is required. Of the three profiles in the third case, those with an empty or
    // absent id are dropped and "b" stays with an empty name. For a repeated key the last value
    // wins, so "x" then "y" gives "y", whereas read_entry refuses a repeated name.
    const Case cases[] = {
        {R"({"format": "opc-ui-connections"})", {}},
        {R"({"format": "opc-ui-connections", "version": 0, "profiles": [{"id": "a", "name": "x"}]})", {"x"}},
        {R"({"format": "opc-ui-connections", "profiles": [{"id": "", "name": "e"}, {"name": "n"}, {"id": "b"}]})", {""}},
        {R"({"format": "opc-ui-connections", "profiles": [{"id": "a", "name": "x", "name": "y"}]})", {"y"}},
        {R"({"format": "opc-ui-connections", "sites": ["Nowhere"], "profiles": [{"id": "a", "id": "a"}]})", {""}},
    };
    for (const Case& c : cases) {
        auto read = transfer::read_export_text(c.text);
        ASSERT_TRUE(read) << c.text << ": " << read.error();
        std::vector<std::string> names;
        for (const auto& p : *read) names.push_back(p.name);
        EXPECT_EQ(names, c.names) << c.text;
    }
}

TEST(ExportFile, EveryRefusalOfTheReaderInItsWords) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string other = "not an Halvex OPC UA connections file";
    // The cases also fix the order of the checks: UTF-8, JSON syntax, format, field types,
    // version. A version 2 file with a numeric profile id therefore reports the id. In the nesting
    // case the brackets start at column 39 and the object is already one level, so the 127th
    // bracket opens level 128 at column 39 + 126 = 165, even under a key the reader does not use.
    const Case cases[] = {
        {"{\"format\": \"opc-ui-connections\"} x", "not a connections file: trailing characters at line 1 column 34"},
        {"{\"format\": \"opc-ui", "not a connections file: EOF while parsing a string at line 1 column 19"},
        {"\xFF{}", "stream did not contain valid UTF-8"},
        {"{\"format\": \"opc-ui-connections\", \"x\": " + std::string(127, '[') + std::string(127, ']') + "}",
         "not a connections file: recursion limit exceeded at line 1 column 165"},
        {"[{\"format\": \"opc-ui-connections\"}]", other},
        {"{}", other},
        {"{\"format\": 1}", other},
        {"{\"format\": \"OPC-UI-CONNECTIONS\"}", other},
        {"{\"format\": \"opc-ui-connections \"}", other},
        {"{\"format\": \"opc-ui-connections\", \"version\": 2}", "the file is version 2, this Halvex reads up to 1"},
        {"{\"format\": \"opc-ui-connections\", \"version\": 1.5}",
         "not a connections file: invalid type: floating point `1.5`, expected u32"},
        {"{\"format\": \"opc-ui-connections\", \"version\": 2, \"profiles\": [{\"id\": 1}]}",
         "not a connections file: invalid type: integer `1`, expected a string"},
        {"{\"format\": \"opc-ui-connections\", \"profiles\": [{\"id\": \"a\", \"login\": {}}]}",
         "not a connections file: missing field `kind`"},
        {"{\"format\": \"opc-ui-connections\", \"sites\": \"North\"}",
         "not a connections file: invalid type: string \"North\", expected a sequence"},
    };
    for (const Case& c : cases) {
        auto read = transfer::read_export_text(c.text);
        ASSERT_FALSE(read) << c.text;
        EXPECT_EQ(read.error(), c.error) << c.text;
    }
}

TEST(ExportFile, AFileOnDisk) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "opc-ui-connections.json", fixture("export.json"));
    auto read = transfer::read_connections_file(dir / "opc-ui-connections.json");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->size(), 2u);
    auto missing = transfer::read_connections_file(dir / "none.json");
    ASSERT_FALSE(missing);
    // Only the system's part of the message is looked for, as the rest may name the temporary
    // path.
    EXPECT_NE(missing.error().find("No such file or directory"), std::string::npos) << missing.error();
}

TEST(ExportFile, TheReadingJobSendsOneResultBeforeItsWakeUp) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "opc-ui-connections.json", fixture("export.json"));
    auto [sender, receiver] = hvx_core::channel<transfer::ConnectionsRead>();
    int wakes = 0;
    bool result_first = false;
    // The job runs on the calling thread here, so its effects can be checked right after the call.
    // The wake-up looks into the channel at the moment it is called, which is what proves the
    // order; a check made afterwards could not tell which came first.
    transfer::read_connections_job(dir / "opc-ui-connections.json", std::move(sender), [&, &r = receiver] {
        ++wakes;
        result_first = r.arm([] {});  // true: a value is already queued
    });
    EXPECT_EQ(wakes, 1);
    EXPECT_TRUE(result_first);
    auto got = receiver.try_recv();
    ASSERT_EQ(got.status, hvx_core::RecvStatus::Value);
    // Two layers: the channel delivered a value, and that value is a successful read, not an
    // error.
    ASSERT_TRUE(got.value->has_value());
    EXPECT_EQ((*got.value)->size(), 2u);
    // Disconnected, not merely empty: the job has given up its sender, so no second result can
    // follow.
    EXPECT_EQ(receiver.try_recv().status, hvx_core::RecvStatus::Disconnected);
}

TEST(ExportFile, TheReadingJobDropsItsResultWhenTheDialogIsGone) {
    auto [sender, receiver] = hvx_core::channel<transfer::ConnectionsRead>();
    // Assigning an empty receiver drops the receiving end, as closing the dialog would. The job
    // must cope with having nobody to send to and still call its wake-up once.
    receiver = {};
    int wakes = 0;
    transfer::read_connections_job("/nonexistent/opc-ui-connections.json", std::move(sender), [&] { ++wakes; });
    EXPECT_EQ(wakes, 1);
}

}  // namespace
