// Edits of the project's tags and pairs made through the shell's commit actions, one after another
// on the same large project, with the tags page drawn after each: the gateway check's results, what
// the plug-ins hear of them and the page's tag rows must be what checking and listing the whole
// project again gives, whether the edit was mended into them or made a round run whole.
#include "shell_fixture.hpp"

#include "app_helpers/rows.hpp"
#include "fusion/gateway.hpp"
#include "fusion/page_rows.hpp"
#include "fusion/value_text.hpp"
#include "project/project_file.hpp"

#include <hvx_test/support.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace halvex;
using ::testing::_;
namespace act = frame::act;
namespace gateway = fusion::gateway;

constexpr std::size_t pair_count = 300;

std::string optional_text(std::optional<double> v) { return v ? fmt::format("{}", *v) : "none"; }

// Everything a result shows or hands on, as one line.
std::string describe(const fusion::tags::PairCheck& c) {
    const auto end = [](const registry::TagDetail& d) {
        return fmt::format("{} {} {} {} {} {}", d.tag.id, d.tag.label, d.tag.connection, d.tag.eu, d.address,
                           display::value_text(d.reading));
    };
    return fmt::format("{} '{}' status {} '{}' delta {} lag {} tolerance {} via '{}' {}→{} [{}] [{}]", c.id, c.label,
                       int(c.status), gateway::verdict_text(c.outcome).value_or(""), optional_text(c.delta),
                       c.lag ? fmt::format("{}", *c.lag) : "none", optional_text(c.tolerance), c.via, c.source_id,
                       c.published_id, end(c.source), end(c.published));
}

std::string describe(const GatewayPairRow& r) {
    return fmt::format("{} '{}' {}→{} via '{}' plug-ins {}/{} '{}'", r.id, r.label, r.source, r.published, r.via,
                       r.source_tag.plugin.value_or(99), r.published_tag.plugin.value_or(99),
                       gateway::verdict_text(r.comparison.outcome).value_or(""));
}

std::string describe(const fusion::tags::TagValueRow& r) {
    return fmt::format("{} '{}' {} {} {} {} {:08x} {} {}", r.id, r.label, r.eu, r.connection, r.address, r.protocol,
                       r.colour, r.has_source, display::value_text(r.reading));
}

template <class Item>
std::vector<std::string> described(std::span<const Item> items) {
    std::vector<std::string> out;
    for (const Item& item : items) out.push_back(describe(item));
    return out;
}

class TagsPageEdits : public ::testing::Test, public halvex_test::ShellDriver {
protected:
    TagsPageEdits()
        : ShellDriver({{ProtocolKind::Modbus, {halvex_test::connected_summary("linea", "Line A", ProtocolKind::Modbus)}},
                       {ProtocolKind::Mqtt, {halvex_test::connected_summary("mq", "Plant broker", ProtocolKind::Mqtt)}}}) {
        shell.harness_options.display = {1600, 1000};
        for (auto* mock : shell.mocks) {
            ON_CALL(*mock, read_tag(_)).WillByDefault([this](const project::ProjectTag& tag) -> hvx_core::Result<Reading> {
                ++reads;
                Reading r;
                const auto address = std::get_if<project::ModbusAddress>(&tag.address);
                // A source's value follows its register, so that an address edit changes a verdict,
                // unless the test sets it.
                const auto set = published.find(tag.id);
                r.value = set != published.end() ? set->second : double(address->reg % 7);
                r.read_at = std::int64_t(shell.wall_ms) - 500;
                return r;
            });
            ON_CALL(*mock, address_text(_)).WillByDefault([](const project::ProjectTag& tag) {
                if (const auto* m = std::get_if<project::ModbusAddress>(&tag.address)) return fmt::format("HR {}", m->reg);
                return std::get<project::MqttAddress>(tag.address).topic;
            });
        }
        project::Project& project = halvex_test::AppProbe::project(*shell.app);
        for (std::size_t i = 0; i < pair_count; ++i) {
            const std::string n = std::to_string(i);
            project.tags.push_back({"s" + n, "source " + n, "linea", "rpm", project::ModbusAddress{1, std::uint16_t(i)}});
            project.tags.push_back({"c" + n, "copy " + n, "mq", "rpm", project::MqttAddress{"gw/" + n, {}, {}}});
            // Every 5th copy is wrong.
            published["c" + n] = double(i % 7) + (i % 5 == 0 ? 1 : 0);
            project.pairs.push_back({"p" + n, "pair " + n, "s" + n, "c" + n, "gateway", std::nullopt});
        }
        // Pairs that wait for tags the project does not have yet.
        project.pairs.push_back({"waiting", "waiting", "s3", "ghost", "", std::nullopt});
        project.pairs.push_back({"waits-late", "waits late", "s4", "late", "", std::nullopt});
        published["ghost"] = 3;
        published["late"] = 4;
    }

    const project::Project& project() { return shell.app->project(); }
    const frame::FusionState& fusion() { return shell.app->fusion(); }

    // What checking and listing the whole project again gives, beside what the shell holds now.
    void expect_as_if_checked_whole() {
        const Registry& registry = shell.app->registry();
        const std::vector<fusion::tags::PairCheck> whole =
            gateway::check_pairs(project().pairs, project().tags, registry, fusion().tag_history, std::int64_t(shell.wall_ms));
        EXPECT_EQ(described<fusion::tags::PairCheck>(fusion().pair_checks), described<fusion::tags::PairCheck>(whole));
        ASSERT_TRUE(fusion().pair_results.has_value());
        EXPECT_TRUE(std::ranges::equal(*fusion().pair_results, gateway::verdict_summaries(whole)));
        const std::vector<GatewayPairRow> rows = gateway::pair_outcomes(whole, registry);
        for (std::size_t plugin = 0; plugin < registry.plugins().size(); ++plugin)
            EXPECT_EQ(described(fusion().round.rows_of(plugin)),
                      described<GatewayPairRow>(registry.pairs_for_plugin(rows, plugin)))
                << "plug-in " << plugin;

        const fusion::tags::TagRowCache& cache = fusion().page_cache->tags;
        std::vector<fusion::tags::TagValueRow> shown;
        for (std::size_t i = 0; i < cache.size(); ++i) shown.push_back(cache.at(i));
        const std::vector<fusion::tags::TagValueRow> listed =
            fusion::tags::tag_rows(registry, tag_plugins(registry, project().tags));
        EXPECT_EQ(described<fusion::tags::TagValueRow>(shown), described<fusion::tags::TagValueRow>(listed));
    }

    std::map<std::string, double> published;
    int reads = 0;
};

project::ProjectTag source_tag(std::size_t i) {
    const std::string n = std::to_string(i);
    return {"s" + n, "source " + n, "linea", "rpm", project::ModbusAddress{1, std::uint16_t(i)}};
}
project::ProjectPair pair_of(std::size_t i) {
    const std::string n = std::to_string(i);
    return {"p" + n, "pair " + n, "s" + n, "c" + n, "gateway", std::nullopt};
}

TEST_F(TagsPageEdits, EveryEditLeavesWhatCheckingTheWholeProjectGives) {
    struct Edit {
        std::string what;
        AppAction action;
        bool touches_few;  // only the pairs and tag rows it touched are read again
    };
    std::vector<Edit> edits;
    {
        project::ProjectTag tag = source_tag(5);
        tag.address = project::ModbusAddress{1, 12};  // 12 % 7 = 5: the copy's 0 + 1 disagrees still
        edits.push_back({"a tag's address", act::CommitTag{"s5", tag}, true});
        tag = source_tag(6);
        tag.address = project::ModbusAddress{1, 7};  // 0, where its copy holds 6: now a mismatch
        edits.push_back({"an address that changes a verdict", act::CommitTag{"s6", tag}, true});
        tag = source_tag(8);
        tag.label = "renamed source";
        edits.push_back({"a tag's label", act::CommitTag{"s8", tag}, true});
    }
    {
        project::ProjectPair pair = pair_of(10);  // its copy is 1 off
        pair.tolerance = 2.0;
        edits.push_back({"a tolerance that turns a mismatch into a match", act::CommitPair{"p10", pair}, true});
        pair = pair_of(11);
        pair.label = "pair eleven";
        pair.via = "edge";
        edits.push_back({"a pair's label and via", act::CommitPair{"p11", pair}, true});
        pair = pair_of(12);
        pair.source = "s13";
        edits.push_back({"a pair given another source", act::CommitPair{"p12", pair}, true});
    }
    {
        project::ProjectTag tag = source_tag(14);
        tag.id = "s14-renamed";
        edits.push_back({"a tag's id, carried into its pair", act::CommitTag{"s14", tag}, true});
        project::ProjectTag copy{"ghost", "copy 15", "mq", "rpm", project::MqttAddress{"gw/15", {}, {}}};
        edits.push_back({"a rename that makes the waiting pair", act::CommitTag{"c15", copy}, false});
        tag = source_tag(16);
        tag.connection = "nowhere";
        edits.push_back({"a tag moved off every connection breaks its pair", act::CommitTag{"s16", tag}, false});
        tag = source_tag(17);
        tag.connection = "mq";
        tag.address = project::MqttAddress{"gw/17", {}, {}};
        published["s17"] = 3;
        edits.push_back({"a tag moved to the other plug-in", act::CommitTag{"s17", tag}, false});
    }
    edits.push_back({"a new tag", act::CommitTag{std::nullopt, project::ProjectTag{"extra", "extra", "linea", "", project::ModbusAddress{1, 4}}}, true});
    edits.push_back({"a new pair", act::CommitPair{std::nullopt, project::ProjectPair{"p-extra", "extra", "extra", "c4", "", std::nullopt}}, true});
    edits.push_back({"a new pair whose tag is missing", act::CommitPair{std::nullopt, project::ProjectPair{"p-none", "none", "s2", "nobody", "", std::nullopt}}, true});
    edits.push_back({"a new tag a waiting pair names", act::CommitTag{std::nullopt, project::ProjectTag{"late", "late", "mq", "", project::MqttAddress{"late", {}, {}}}}, false});
    edits.push_back({"a deleted pair", act::DeletePair{"p20"}, true});
    edits.push_back({"a deleted tag with its pair", act::DeleteTag{"c21"}, true});
    edits.push_back({"a deleted tag two pairs use", act::DeleteTag{"c4"}, true});
    edits.push_back({"a deleted tag no pair uses", act::DeleteTag{"s12"}, true});

    // Both segments drawn once: the tag rows are built the first time the Tags segment shows.
    act(act::OpenTags{std::nullopt, act::TagsView::Tags});
    act(act::OpenTags{std::nullopt, act::TagsView::Pairs});
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        reads = 0;
        act(edit.action);
        // Both segments drawn, so that the tag rows follow the edit too.
        act(act::OpenTags{std::nullopt, act::TagsView::Tags});
        if (edit.touches_few) {
            EXPECT_LT(reads, int(pair_count)) << "a whole round reads every pair's two tags, the tag rows every tag";
        }
        expect_as_if_checked_whole();
        act(act::OpenTags{std::nullopt, act::TagsView::Pairs});
    }
}

// A gateway lagging behind its source matches through the source's samples; a project opened in
// place of the last starts without them, so its pairs are all checked again, also those that equal
// the last project's.
TEST_F(TagsPageEdits, AProjectOpenedInPlaceOfTheLastIsCheckedWhole) {
    published["s9"] = 1;
    published["c9"] = 1;
    // A project file names only tags it has.
    act(act::DeletePair{"waiting"});
    act(act::DeletePair{"waits-late"});
    published["s9"] = 2;  // the gateway still publishes the value before
    shell.advance(std::chrono::milliseconds(250));
    for (int turn = 0; turn < 8; ++turn) {
        frames(1);
        shell.advance(std::chrono::milliseconds(16));
    }
    const auto p9 = [&] { return *std::ranges::find(fusion().pair_checks, std::string("p9"), &fusion::tags::PairCheck::id); };
    ASSERT_EQ(p9().status, fusion::tags::PairStatus::Match) << describe(p9());

    ::hvx_test::TempDir dir;
    const auto path = dir / "plant.hvx.yaml";
    project::Project next = project();
    next.pairs[7].tolerance = 0.5;
    ::hvx_test::write_text(path, project::yaml::write(next));
    const hvx_core::Result<project::Project> readable = project::Project::load(path);
    ASSERT_TRUE(readable) << readable.error();
    auto [tx, rx] = hvx_core::channel<frame::JobResult>();
    halvex_test::AppProbe::file_dialog(*shell.app).start(frame::JobKind::OpenProject, std::move(rx));
    tx.send(frame::JobResult{path});
    frames();
    ASSERT_EQ(project().pairs[7].tolerance, 0.5) << "the project was opened";
    EXPECT_NE(p9().status, fusion::tags::PairStatus::Match) << "the source's earlier value went with the last project";
    act(act::OpenTags{std::nullopt, act::TagsView::Tags});
    expect_as_if_checked_whole();
}

}  // namespace
