// The project tags page in the whole shell over mock plug-ins, drawn frame by frame in the headless
// harness: the tags with their live values, the gateway check with its callout and the pair
// inspector, the File segment, and the buttons and rows that reach the shell's dialogs.
#include "shell_fixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace halvex;
using ::testing::_;
namespace act = frame::act;

ConnectionSummary summary(std::string id, std::string name, ProtocolKind kind) {
    ConnectionSummary s = halvex_test::connected_summary(std::move(id), std::move(name), kind);
    s.initials = "LA";
    return s;
}

class TagsPage : public ::testing::Test, public halvex_test::ShellDriver {
protected:
    TagsPage()
        : ShellDriver({{ProtocolKind::Modbus, {summary("linea", "Line A", ProtocolKind::Modbus)}},
                       {ProtocolKind::Mqtt, {summary("mq", "Plant broker", ProtocolKind::Mqtt)}}}) {
        // Wide and tall enough for every column of the pairs grid beside the inspector, and its hint.
        shell.harness_options.display = {1800, 1100};
        for (auto* mock : shell.mocks) {
            ON_CALL(*mock, read_tag(_)).WillByDefault([this](const project::ProjectTag& tag) -> hvx_core::Result<Reading> {
                const auto found = values.find(tag.id);
                if (found == values.end()) return hvx_core::fail("");  // no value yet
                return found->second;
            });
            ON_CALL(*mock, address_text(_)).WillByDefault([](const project::ProjectTag& tag) { return "@" + tag.id; });
        }
    }

    void tag(std::string id, std::string connection) {
        project::ProjectTag t;
        t.id = id;
        t.label = id;
        t.connection = std::move(connection);
        t.eu = "°C";
        t.address = project::ModbusAddress{1, 100};
        halvex_test::AppProbe::project(*shell.app).tags.push_back(std::move(t));
    }
    void pair(std::string id, std::string source, std::string published, std::string via = {}) {
        halvex_test::AppProbe::project(*shell.app).pairs.push_back(project::ProjectPair{id, id + " label", std::move(source), std::move(published),
                                                                std::move(via), std::nullopt});
    }
    void value(const std::string& id, double v, std::vector<Decoding> decodings = {}) {
        Reading r;
        r.value = v;
        r.read_at = std::int64_t(shell.wall_ms) - 2000;
        r.decodings = std::move(decodings);
        values[id] = std::move(r);
    }
    void open(act::TagsView view) { act(act::OpenTags{std::nullopt, view}); }
    // What the page shows in `area` (default: the whole page), line by line. Spaces paint nothing, so
    // `shows` looks for a text without its spaces.
    std::string text(std::optional<tessel_ui::Rect> area = std::nullopt) {
        const tessel_ui::Rect page = area.value_or(tessel_ui::Rect(h().rect("tags-page-toolbar").min, {1800, 1100}));
        std::string out;
        for (const std::string& line : h().text_lines_in(page)) out += line + "\n";
        return out;
    }
    // Wrapped texts are looked for across their line breaks.
    static bool shows(const std::string& text, std::string_view wanted) {
        const auto squeezed = [](std::string_view t) {
            std::string out;
            for (char ch : t)
                if (ch != ' ' && ch != '\n') out += ch;
            return out;
        };
        return squeezed(text).find(squeezed(wanted)) != std::string::npos;
    }
    tessel_ui::Rect inspector_area() {
        const tessel_ui::Rect header = h().rect("page-header");
        return tessel_ui::Rect({header.max.x - 380, header.min.y}, {1800, 1100});
    }
    // The centre of a row of the page's grid, 100 points inside its left edge.
    ImVec2 row(std::size_t i) {
        const tessel_ui::Rect header = h().rect("page-header");
        return {header.min.x + 100, header.max.y + 30 + 24 * float(i) + 12};
    }

    std::map<std::string, Reading> values;
};

TEST_F(TagsPage, ListsTheTagsWithTheirLiveValuesAndCountsTheProtocols) {
    tag("cr.temp", "linea");
    tag("cr.setpoint", "linea");
    tag("mq.temp", "mq");
    tag("elsewhere", "no-such-connection");
    value("cr.temp", 21.5);
    value("mq.temp", 3.25);
    open(act::TagsView::Tags);
    const std::string page = text();
    EXPECT_TRUE(shows(page, "3 tags across 2 protocols · test.hvx.yaml")) << page;
    EXPECT_TRUE(shows(page, "values update live from each connection"));
    EXPECT_TRUE(shows(page, "21.5"));
    EXPECT_TRUE(shows(page, "No value yet")) << "cr.setpoint has none";
    EXPECT_FALSE(shows(page, "elsewhere")) << "a tag on no listed connection has no row";

    value("cr.temp", 22.75);
    frames(1);
    EXPECT_TRUE(shows(text(), "22.75")) << "the value follows its plug-in frame by frame";

    pointer.click(row(2));
    frames(1);
    EXPECT_EQ(shell.app->fusion().selected, "mq.temp");
}

// The side panel's Tags tree opens the page on a tag: a row far down the list comes into view.
TEST_F(TagsPage, ATagChosenElsewhereIsBroughtIntoView) {
    for (int i = 0; i < 200; ++i) tag(fmt::format("t{:03}", i), "linea");
    open(act::TagsView::Tags);
    EXPECT_FALSE(shows(text(), "t150"));
    act(act::OpenTags{"t150", act::TagsView::Tags});
    EXPECT_TRUE(shows(text(), "t150"));
    EXPECT_EQ(shell.app->fusion().selected, "t150");
}

TEST_F(TagsPage, EmptyStatesSayWhyAndOfferToAddATag) {
    open(act::TagsView::Tags);
    EXPECT_TRUE(shows(text(), "No tags yet"));
    EXPECT_FALSE(h().item("page-header")) << "no header strip without rows";
    click("Add tag");
    ASSERT_TRUE(h().item("Add tag"));
    EXPECT_TRUE(shell.app->dialogs().tag) << "the tag editor opened";

    halvex_test::AppProbe::dialogs(*shell.app).tag.reset();
    tag("elsewhere", "no-such-connection");
    frames();
    EXPECT_TRUE(shows(text(), "No tags in this build"));
    EXPECT_TRUE(shows(text(), "The project's tags name connections"));
}

// Three pairs: one whose published value is the source in another word order, one never published,
// one that matches. The callout is the disagreement's, and the inspector shows that pair.
TEST_F(TagsPage, TheGatewayCheckShowsItsCalloutAndInspectsTheFirstDisagreeingPair) {
    tag("src", "linea");
    tag("pub", "mq");
    tag("pub2", "mq");
    tag("same", "mq");
    value("src", 21.5, {{"ABCD", 21.5}, {"CDAB", 340000.0}, {"BADC", -1.5}});
    value("pub", 340000.0);
    value("same", 21.5);
    pair("p1", "src", "pub", "edge gateway · Modbus → MQTT");
    pair("p2", "src", "pub2");
    pair("p3", "src", "same");
    pair("p4", "src", "no-such-tag");
    open(act::TagsView::Pairs);
    frames();
    const std::string page = text();
    EXPECT_TRUE(shows(page, "1 of 3 pairs disagree."));
    EXPECT_TRUE(shows(page, "1 published tag has not been updated: Nothing published lately."));
    EXPECT_TRUE(shows(page, "source → published pairs"));
    EXPECT_TRUE(shows(page, "mismatch"));
    EXPECT_TRUE(shows(page, "stale"));
    EXPECT_TRUE(shows(page, "match"));
    ASSERT_TRUE(h().item("callout-band"));

    // The inspector, right of the grid.
    const std::string inspector = text(inspector_area());
    EXPECT_TRUE(shows(inspector, "edge gateway · Modbus → MQTT")) << inspector;
    EXPECT_TRUE(shows(inspector, "The published value is the source decoded as CDAB"));
    EXPECT_TRUE(shows(inspector, "Other decodings of the source"));
    EXPECT_TRUE(shows(inspector, "= published"));
    EXPECT_TRUE(shows(inspector, "340,000.0"));
    EXPECT_TRUE(shows(inspector, "word order CDAB → ABCD"));
    EXPECT_TRUE(shows(inspector, "Plant broker")) << "the published end's connection";

    // A click selects the matching pair; the inspector follows it and has no verdict band.
    pointer.click(row(2));
    frames();
    EXPECT_EQ(shell.app->fusion().selected_pair, "p3");
    const std::string matched = text(inspector_area());
    EXPECT_TRUE(shows(matched, "p3 label")) << matched;
    EXPECT_FALSE(shows(matched, "Other decodings of the source"));
}

// The page draws the pump's last round and checks again, each frame, only the pairs it shows.
TEST_F(TagsPage, ThePairsGridChecksAgainOnlyTheRowsInView) {
    int reads = 0;
    for (auto* mock : shell.mocks)
        ON_CALL(*mock, read_tag(_)).WillByDefault([&](const project::ProjectTag& t) -> hvx_core::Result<Reading> {
            ++reads;
            return values.at(t.id);
        });
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        tag("s" + n, "linea");
        tag("c" + n, "mq");
        value("s" + n, 1);
        value("c" + n, 1);
        pair(fmt::format("p{:03}", i), "s" + n, "c" + n);
    }
    open(act::TagsView::Pairs);
    EXPECT_FALSE(shows(text(), "disagree"));
    value("c0", 5);  // the first row, in view
    value("c299", 5);  // the last, out of view
    reads = 0;
    frames(1);  // the clock stands: no round is due
    EXPECT_GT(reads, 0);
    EXPECT_LT(reads, 2 * 60) << "about two reads for each row in view";
    EXPECT_TRUE(shows(text(), "1 of 300 pairs disagree.")) << "the row in view is checked again";
}

TEST_F(TagsPage, AddPairProposesTheSelectedTagAndARowOpensItsPair) {
    tag("src", "linea");
    tag("pub", "mq");
    value("src", 1);
    value("pub", 1);
    pair("p1", "src", "pub");
    halvex_test::AppProbe::fusion(*shell.app).selected = "pub";
    open(act::TagsView::Pairs);
    click("Add pair");
    ASSERT_TRUE(shell.app->dialogs().pair);
    EXPECT_EQ(shell.app->dialogs().pair->source, "pub");
    EXPECT_FALSE(shell.app->dialogs().pair->editing);

    halvex_test::AppProbe::dialogs(*shell.app).pair.reset();
    frames();
    pointer.click(row(0));
    pointer.click(row(0));
    frames();
    ASSERT_TRUE(shell.app->dialogs().pair) << "a double click opens the pair's editor";
    EXPECT_EQ(shell.app->dialogs().pair->editing, "p1");
}

TEST_F(TagsPage, TheRowMenusReachTheShellsDialogs) {
    tag("src", "linea");
    tag("pub", "mq");
    pair("p1", "src", "pub");
    open(act::TagsView::Tags);
    halvex_test::AppProbe::fusion(*shell.app).pending_menu = "t:src";
    frames(3);
    click("Delete…");
    ASSERT_TRUE(shell.app->dialogs().deleting);
    EXPECT_EQ(std::get<fusion::edit::DeleteTag>(*shell.app->dialogs().deleting).id, "src");
    halvex_test::AppProbe::dialogs(*shell.app).deleting.reset();

    open(act::TagsView::Pairs);
    halvex_test::AppProbe::fusion(*shell.app).pending_menu = "p:p1";
    frames(3);
    click("Edit…");
    ASSERT_TRUE(shell.app->dialogs().pair);
    EXPECT_EQ(shell.app->dialogs().pair->editing, "p1");
}

TEST_F(TagsPage, NoPairsToCheckWithoutBothConnections) {
    tag("src", "linea");
    tag("pub", "gone");
    pair("p1", "src", "pub");
    open(act::TagsView::Pairs);
    EXPECT_TRUE(shows(text(), "No pairs to check"));
    EXPECT_FALSE(h().item("callout-band"));
}

TEST_F(TagsPage, TheFileSegmentShowsTheProjectFileAndExportsTheTags) {
    tag("src", "linea");
    open(act::TagsView::File);
    const std::string page = text();
    EXPECT_TRUE(shows(page, "test.hvx.yaml")) << "a project never saved shows its name";
    EXPECT_TRUE(shows(page, "NodeIds by namespace URI · secrets never in this file"));
    EXPECT_TRUE(shows(page, "# Halvex project")) << page;
    EXPECT_TRUE(shows(page, "src"));
    ASSERT_TRUE(h().item("Export CSV"));
    EXPECT_FALSE(h().item("Add pair"));
    EXPECT_TRUE(h().item("Add tag"));
}

}  // namespace
