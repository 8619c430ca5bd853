// The pair editor: how it opens, its Save checks and made ids as tables, and the dialog driven like a
// user through the headless harness.
#include "frame/app.hpp"
#include "fusion/pair_edit.hpp"
#include "shell_fixture.hpp"

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace halvex_test {
namespace {

using namespace halvex;
using fusion::edit::PairForm;

// The id is copied into `tag.id` before the argument is moved into the label; swapping the two
// lines would leave the id unspecified. Every tag gets the same address, so the tests tell tags
// apart by id alone. The "boiler" connection is the one the `PairDialog` fixture registers.
project::ProjectTag project_tag(std::string id) {
    project::ProjectTag tag;
    tag.id = id;
    tag.label = std::move(id);
    tag.connection = "boiler";
    tag.address = project::ModbusAddress{1, 40};
    return tag;
}

// The id doubles as the label, with an empty via and no tolerance. The default tags t1 and t2
// exist in both fixtures, so a test names tags only where it needs another pairing.
project::ProjectPair project_pair(std::string id, std::string source = "t1", std::string published = "t2") {
    return {id, id, std::move(source), std::move(published), "", std::nullopt};
}

// Keeps the order of `ids`, which matters because a new form and the replacement of a lost tag
// both choose by position in the project's tag list.
std::vector<project::ProjectTag> tags_named(const std::vector<std::string>& ids) {
    std::vector<project::ProjectTag> tags;
    for (const std::string& id : ids) tags.push_back(project_tag(id));
    return tags;
}

// A given tag becomes the source as it stands, even when no tag has that id; the published side is
// the first tag that differs from it. With t1, t2, t3 and t2 given, the source is t2 and the
// search from the front stops at t1. A lone tag leaves nothing to publish to, so that side stays
// unset.
TEST(PairForm, OpensOnTheGivenOrFirstTagAndTheFirstOtherOne) {
    struct Case {
        std::vector<std::string> tags;
        std::optional<std::string> given;
        std::optional<std::string> source;
        std::optional<std::string> published;
    } cases[] = {
        {{"t1", "t2", "t3"}, std::nullopt, "t1", "t2"},
        {{"t1", "t2", "t3"}, "t2", "t2", "t1"},
        {{"t1", "t2", "t3"}, "gone", "gone", "t1"},  // the dialog's selects then show the first tag
        {{"t1"}, std::nullopt, "t1", std::nullopt},
        {{}, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const PairForm form = fusion::edit::pair_form_for_new(tags_named(c.tags), c.given);
        EXPECT_EQ(form.source, c.source) << c.tags.size() << " " << c.given.value_or("-");
        EXPECT_EQ(form.published, c.published) << c.tags.size() << " " << c.given.value_or("-");
        // An unset `editing` marks the form as a new pair, and the empty id leaves the naming to
        // the save.
        EXPECT_FALSE(form.editing);
        EXPECT_EQ(form.id, "");
    }
}

TEST(PairForm, OpensFilledFromAnExistingPair) {
    project::ProjectPair pair{"p", "Boiler out", "t1", "t2", "edge gateway", 0.25};
    const PairForm form = fusion::edit::pair_form_for_edit(pair);
    EXPECT_EQ(form.id, "p");
    EXPECT_EQ(form.editing, "p");
    EXPECT_EQ(form.label, "Boiler out");
    EXPECT_EQ(form.via, "edge gateway");
    EXPECT_EQ(form.tolerance_text, "0.25");
    EXPECT_EQ(form.source, "t1");
    EXPECT_EQ(form.published, "t2");
    // Only the tolerance changes on the same pair, so the empty text can come from nothing else.
    pair.tolerance.reset();
    EXPECT_EQ(fusion::edit::pair_form_for_edit(pair).tolerance_text, "") << "no tolerance, an empty field";
}

// `base` is the smallest form that saves: two different existing tags and everything else blank.
// Tests copy it and change one thing, so a refusal comes from that change.
struct PairSaves : ::testing::Test {
    project::Project project;
    PairForm base;

    PairSaves() {
        project.tags = tags_named({"t1", "t2", "t3"});
        base.source = "t1";
        base.published = "t2";
    }
    // Reads the fixture's project at the time of the call, so a test sets `project.pairs` first to
    // decide which ids are taken.
    hvx_core::Result<project::ProjectPair> save(const PairForm& form) { return fusion::edit::save_pair_form(form, project); }
};

// Some rows carry two faults to pin the order: source, published, same tag twice, characters of
// the id, id taken, tolerance. A missing published tag with "bad id" must report the tag, and the
// taken id p2 with tolerance "x" must report the id. Moving a check in the save breaks these rows.
TEST_F(PairSaves, ChecksInOrder) {
    project.pairs = {project_pair("p1"), project_pair("p2", "t2", "t3")};
    // p9 is free and well formed, so rows that leave the id alone cannot fail on it.
    base.id = "p9";
    struct Case {
        std::string_view what;
        std::function<void(PairForm&)> change;
        std::string refusal;
    } cases[] = {
        {"no source", [](PairForm& f) { f.source.reset(); f.published.reset(); }, "Choose the source tag"},
        {"source no tag", [](PairForm& f) { f.source = "gone"; }, "Choose the source tag"},
        {"no published", [](PairForm& f) { f.published.reset(); f.id = "bad id"; }, "Choose the published tag"},
        {"published no tag", [](PairForm& f) { f.published = "gone"; }, "Choose the published tag"},
        {"one tag twice", [](PairForm& f) { f.published = "t1"; f.id = "bad id"; }, "A pair joins two different tags"},
        {"id with a blank", [](PairForm& f) { f.id = " cold room "; }, "An id holds letters, digits, '.', '_' and '-', not ' '"},
        {"id with a slash", [](PairForm& f) { f.id = "a/b"; f.tolerance_text = "x"; }, "An id holds letters, digits, '.', '_' and '-', not '/'"},
        {"id taken", [](PairForm& f) { f.id = "p2"; f.tolerance_text = "x"; }, "The project has a pair p2 already"},
        {"renamed onto another", [](PairForm& f) { f.editing = "p1"; f.id = "p2"; }, "The project has a pair p2 already"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row keeps one row's faults out of the next.
        PairForm form = base;
        c.change(form);
        const auto pair = save(form);
        ASSERT_FALSE(pair) << c.what;
        EXPECT_EQ(pair.error(), c.refusal) << c.what;
    }
    // The id being edited is left out of the duplicate check; otherwise no pair could be saved
    // again under its own name.
    PairForm kept = base;
    kept.editing = "p1";
    kept.id = "p1";
    EXPECT_TRUE(save(kept)) << "an edited pair keeps its own id";
}

// The made id is the source id plus ".pair", then "_2", "_3" and so on until one is free, with the
// edited pair's own id counting as free. Editing t1.pair_2 while t1.pair exists skips the first
// and lands on t1.pair_2 again. The last row shows that clearing the id of "other" gives a new
// made id and does not bring the old one back.
TEST_F(PairSaves, AnEmptyIdIsMadeFromTheSource) {
    struct Case {
        std::vector<std::string> taken;
        std::optional<std::string> editing;
        std::string_view id;
    } cases[] = {
        {{}, std::nullopt, "t1.pair"},
        {{"t1.pair"}, std::nullopt, "t1.pair_2"},
        {{"t1.pair", "t1.pair_2"}, std::nullopt, "t1.pair_3"},
        {{"t1.pair"}, "t1.pair", "t1.pair"},
        {{"t1.pair", "t1.pair_2"}, "t1.pair_2", "t1.pair_2"},
        {{"other"}, "other", "t1.pair"},
    };
    for (const Case& c : cases) {
        project.pairs.clear();
        for (const std::string& id : c.taken) project.pairs.push_back(project_pair(id));
        PairForm form = base;
        // Blanks alone count as empty, since the id is trimmed before it is looked at.
        form.id = "   ";
        form.editing = c.editing;
        const auto pair = save(form);
        ASSERT_TRUE(pair) << pair.error();
        EXPECT_EQ(pair->id, c.id) << c.taken.size() << " " << c.editing.value_or("-");
    }
}

// Blank text means no tolerance, which differs from a tolerance of 0. The refused rows cover
// negatives, infinity, not-a-number, hexadecimal and 1e999, which is too large for a double.
TEST_F(PairSaves, TheToleranceIsANumberZeroOrMore) {
    struct Case {
        std::string_view text;
        std::optional<double> tolerance;
        bool refused;
    } cases[] = {
        {"", std::nullopt, false},     {"   ", std::nullopt, false}, {"0", 0.0, false},
        {"-0", 0.0, false},            {" 0.05 ", 0.05, false},      {"1e-3", 0.001, false},
        {"-1", std::nullopt, true},    {"-0.1", std::nullopt, true}, {"inf", std::nullopt, true},
        {"nan", std::nullopt, true},   {"abc", std::nullopt, true},  {"0x10", std::nullopt, true},
        {"1e999", std::nullopt, true},
    };
    for (const Case& c : cases) {
        PairForm form = base;
        form.tolerance_text = c.text;
        const auto pair = save(form);
        if (c.refused) {
            ASSERT_FALSE(pair) << c.text;
            EXPECT_EQ(pair.error(), "The tolerance is a number, 0 or more") << c.text;
            continue;
        }
        ASSERT_TRUE(pair) << c.text << ": " << pair.error();
        EXPECT_EQ(pair->tolerance, c.tolerance) << c.text;
        // -0.0 compares equal to 0.0, so the comparison above would pass with the sign still
        // there; only `signbit` can tell them apart.
        if (pair->tolerance) {
            EXPECT_FALSE(std::signbit(*pair->tolerance)) << c.text << ": -0 is kept as 0";
        }
    }
}

TEST_F(PairSaves, LabelAndViaAreTrimmedAndAnEmptyLabelIsTheId) {
    PairForm form = base;
    form.id = " p ";
    form.label = "  ";
    form.via = "  edge gateway  ";
    auto pair = save(form);
    ASSERT_TRUE(pair) << pair.error();
    // The label is blank, so it takes the trimmed id "p", not the typed " p ".
    EXPECT_EQ(*pair, (project::ProjectPair{"p", "p", "t1", "t2", "edge gateway", std::nullopt}));
    form.label = " Boiler out ";
    form.via = " ";
    pair = save(form);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->label, "Boiler out");
    EXPECT_EQ(pair->via, "") << "an empty via stays empty";
}

// The editor in the window.
struct PairDialog : ::testing::Test, ShellDriver {
    // Bound after the `ShellDriver` base is constructed, so the shell's application already exists
    // here.
    frame::App& app = *shell.app;

    // The tags go straight into the project through the probe, not through an action, so the
    // project starts out not dirty; the tests of refused and cancelled dialogs rely on that.
    PairDialog() : ShellDriver({{ProtocolKind::Modbus, {summary("boiler")}}}) {
        AppProbe::registry(app).merge_connections();
        AppProbe::project(app).tags = tags_named({"t1", "t2", "t3"});
        shell.frame();
    }
    // The select of a form row: just right of its caption.
    void pick(std::string_view caption, std::string_view option) {
        // The click lands 60 to the right of the caption's right edge, at its middle height, so a
        // change to the form's layout can make it miss the select. The settling between the two
        // clicks gives the option list time to appear before the option is looked up.
        const tessel_ui::Rect row = h().rect("hvx-form-" + std::string(caption) + "-caption");
        pointer.click(ImVec2{row.max.x + 60, row.centre().y});
        pointer.settle(2);
        click(option);
    }
};

// Only the Published select is driven by the pointer; via and tolerance are written into the open
// form, and the button then saves whatever the form holds.
TEST_F(PairDialog, AddPairChoosesTheTagsAndAddsThePair) {
    act(frame::act::AddPair{std::nullopt});
    ASSERT_TRUE(app.dialogs().pair);
    EXPECT_EQ(app.dialogs().pair->source, "t1");
    EXPECT_EQ(app.dialogs().pair->published, "t2");
    pick("Published", "t3");
    ASSERT_TRUE(app.dialogs().pair);
    EXPECT_EQ(app.dialogs().pair->published, "t3") << "the Published select chose t3";
    AppProbe::dialogs(app).pair->via = "edge gateway";
    AppProbe::dialogs(app).pair->tolerance_text = "0.5";
    click("Add pair");

    EXPECT_FALSE(app.dialogs().pair);
    ASSERT_EQ(app.project().pairs.size(), 1u);
    // Id and label were both left blank, so the made id t1.pair fills the two of them.
    EXPECT_EQ(app.project().pairs[0], (project::ProjectPair{"t1.pair", "t1.pair", "t1", "t3", "edge gateway", 0.5}));
    EXPECT_TRUE(app.project().dirty);
    EXPECT_EQ(app.fusion().view, frame::act::TagsView::Pairs);
    EXPECT_EQ(app.fusion().selected_pair, "t1.pair");
    ASSERT_TRUE(app.strip().active());
    EXPECT_EQ(app.strip().active()->key, TabKey::make("tags"));
}

// The pair is found by the id it had when the dialog opened, so changing p1 to p1b keeps it first
// in the list and adds no third pair.
TEST_F(PairDialog, EditPairReplacesItInPlace) {
    AppProbe::project(app).pairs = {project_pair("p1"), project_pair("p2", "t2", "t3")};
    // Puts an empty set of results in place, so the two results found at the end must come from a
    // new check after the save.
    AppProbe::fusion(app).pair_results.emplace();
    act(frame::act::EditPair{"p1"});
    ASSERT_TRUE(app.dialogs().pair);
    EXPECT_TRUE(h().item("Save pair"));
    EXPECT_FALSE(h().item("Add pair"));
    AppProbe::dialogs(app).pair->id = "p1b";
    AppProbe::dialogs(app).pair->label = "Boiler out";
    click("Save pair");

    EXPECT_FALSE(app.dialogs().pair);
    ASSERT_EQ(app.project().pairs.size(), 2u);
    EXPECT_EQ(app.project().pairs[0], (project::ProjectPair{"p1b", "Boiler out", "t1", "t2", "", std::nullopt}));
    EXPECT_EQ(app.project().pairs[1].id, "p2");
    EXPECT_EQ(app.project().tags.size(), 3u) << "renaming a pair changes no tag";
    EXPECT_EQ(app.fusion().selected_pair, "p1b");
    // The cached results were dropped, and the round that the changed pairs start at once has
    // checked the edited pair.
    ASSERT_TRUE(app.fusion().pair_results);
    ASSERT_EQ(app.fusion().pair_results->size(), 2u);
    EXPECT_EQ(app.fusion().pair_results->front().pair, "p1b");

    act(frame::act::EditPair{"nobody"});
    EXPECT_FALSE(app.dialogs().pair) << "an id that is no pair opens nothing";
}

// The rows depend on their order: the first adds p, and the second needs that p in the project to
// replace it. The action is applied directly, without the dialog.
TEST_F(PairDialog, TheToastSaysWhichTagsThePairJoins) {
    struct Case {
        std::optional<std::string> editing;
        std::string_view title;
    } cases[] = {{std::nullopt, "Pair added"}, {"p", "Pair updated"}};
    for (const Case& c : cases) {
        // Clears the previous row's toast, so the one read below was raised by this action.
        AppProbe::notice(app).reset();
        app.apply_action(frame::act::CommitPair{c.editing, project_pair("p", "t1", "t3")});
        ASSERT_TRUE(app.notice()) << c.title;
        EXPECT_EQ(app.notice()->title, c.title);
        EXPECT_EQ(app.notice()->body, "t1 → t3 · Ctrl S saves the project");
        EXPECT_EQ(app.notice()->icon, tessel_ui::icons::git_merge);
        EXPECT_EQ(app.notice()->kind, Tone::Good);
    }
    EXPECT_EQ(app.project().pairs.size(), 1u) << "added, then replaced in place";
}

// Opening on t2 puts t1 on the published side, so choosing t2 there makes both sides the same tag
// and the save is refused.
TEST_F(PairDialog, ARefusedSaveKeepsTheFormOpenUntilCancel) {
    act(frame::act::AddPair{std::string("t2")});
    ASSERT_TRUE(app.dialogs().pair);
    EXPECT_EQ(app.dialogs().pair->published, "t1");
    pick("Published", "t2");
    click("Add pair");
    ASSERT_TRUE(app.dialogs().pair);
    EXPECT_EQ(app.dialogs().pair->error, "A pair joins two different tags");
    EXPECT_TRUE(app.project().pairs.empty());
    EXPECT_FALSE(app.project().dirty);
    // This text would be refused too, but the checks run on a save and not while drawing, so the
    // earlier message stays.
    AppProbe::dialogs(app).pair->tolerance_text = "x";
    frames();
    EXPECT_EQ(app.dialogs().pair->error, "A pair joins two different tags") << "typing keeps the words until the next save";
    click("Cancel");
    EXPECT_FALSE(app.dialogs().pair);
    EXPECT_TRUE(app.project().pairs.empty());

    act(frame::act::AddPair{std::nullopt});
    h().press_key(tessel_ui::Key::Escape);
    frames();
    EXPECT_FALSE(app.dialogs().pair) << "Escape closes it";
    EXPECT_FALSE(app.project().dirty);
}

// One tag can fill the source only, so no valid pair can be made.
TEST_F(PairDialog, WithFewerThanTwoTagsThePrimaryButtonIsDisabled) {
    AppProbe::project(app).tags = tags_named({"t1"});
    act(frame::act::AddPair{std::nullopt});
    ASSERT_TRUE(h().item("Add pair"));
    EXPECT_EQ(h().item("Add pair")->sense, tessel_ui::Sense::Hover) << "a disabled button takes no click";
    click("Add pair");
    EXPECT_TRUE(app.dialogs().pair) << "a click does nothing";
    EXPECT_TRUE(app.project().pairs.empty());

    // The tags vanish while the dialog is open; drawing it again clears a choice that no longer
    // has a tag to fall back on.
    AppProbe::project(app).tags.clear();
    frames();
    ASSERT_TRUE(app.dialogs().pair);
    EXPECT_FALSE(app.dialogs().pair->source) << "no tags: both selects empty";
    EXPECT_FALSE(app.dialogs().pair->published);
}

// `pop_back` removes t3, the tag chosen as source, under the open dialog. The next frames move the
// source to the first remaining tag, whereas opening a form on an unknown id keeps that id until
// the dialog is drawn.
TEST_F(PairDialog, ATagDeletedMeanwhileIsReplacedByTheFirstTag) {
    act(frame::act::AddPair{std::string("t3")});
    ASSERT_TRUE(app.dialogs().pair);
    EXPECT_EQ(app.dialogs().pair->source, "t3");
    AppProbe::project(app).tags.pop_back();
    frames();
    EXPECT_EQ(app.dialogs().pair->source, "t1");
}

}  // namespace
}  // namespace halvex_test
