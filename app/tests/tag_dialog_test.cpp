// The tag editor: its id rules and Save checks as tables, and the dialog driven like a user through
// the headless harness, from "Add tag…" on a register and a topic to the saved project file; and the
// road of a whole project through its dialogs.
#include "frame/app.hpp"
#include "fusion/tag_edit.hpp"
#include "project/project_file.hpp"
#include "frame/jobs.hpp"
#include "shell_fixture.hpp"

#include <hvx_core/file_write.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace halvex_test {
namespace {

using namespace halvex;
using fusion::edit::TagForm;
using ::testing::_;
using ::testing::Return;

// The id is copied into the tag before it is moved into the label; the other way round, the id
// would be taken from a moved-from string. Register 40 is the address the tests get unless they
// set another.
project::ProjectTag tag_named(std::string id, std::string connection = "boiler") {
    project::ProjectTag tag;
    tag.id = id;
    tag.label = std::move(id);
    tag.connection = std::move(connection);
    tag.address = project::ModbusAddress{1, 40};
    return tag;
}

// The refusal quotes the offending character in full. "é" is two bytes in UTF-8, and quoting just
// the first would put invalid text on the screen.
TEST(TagId, KeepsToTheIdAlphabet) {
    struct Case {
        std::string_view id;
        std::optional<std::string> refusal;
    } cases[] = {
        {"a", std::nullopt},
        {"A-1.b_2", std::nullopt},
        {"-", std::nullopt},
        {"", "A tag needs an id"},
        {"a b", "An id holds letters, digits, '.', '_' and '-', not ' '"},
        {"x/y", "An id holds letters, digits, '.', '_' and '-', not '/'"},
        {"caf\xc3\xa9", "An id holds letters, digits, '.', '_' and '-', not '\xc3\xa9'"},
    };
    for (const Case& c : cases) EXPECT_EQ(fusion::edit::check_id(c.id), c.refusal) << c.id;
}

TEST(TagId, IsProposedFromTheLabel) {
    struct Case {
        std::string_view label;
        std::vector<std::string> taken;
        std::optional<std::string> editing;
        std::string_view proposal;
    } cases[] = {
        {"Cold room 1 temperature", {}, std::nullopt, "cold_room_1_temperature"},
        {"  Pump-2 / Flow (m\xc2\xb3/h)  ", {}, std::nullopt, "pump-2_flow_m_h"},
        {"Zone.A", {}, std::nullopt, "zone.a"},
        {"---", {}, std::nullopt, "tag"},
        {"!?", {"tag"}, std::nullopt, "tag_2"},
        {"Flow", {"flow", "flow_2"}, std::nullopt, "flow_3"},
        {"Flow", {"flow", "flow_2"}, "flow", "flow"},
        {"Cold room 1 / Temp", {"cold_room_1_temp"}, std::nullopt, "cold_room_1_temp_2"},
    };
    for (const Case& c : cases) {
        std::vector<project::ProjectTag> tags;
        for (const std::string& id : c.taken) tags.push_back(tag_named(id));
        TagForm form;
        form.label = c.label;
        form.editing = c.editing;
        fusion::edit::suggest_tag_id(tags, form);
        EXPECT_EQ(form.id, c.proposal) << c.label;
    }
}

TEST(TagId, TypedByHandIsNeverReplaced) {
    TagForm form;
    form.label = "Flow";
    form.id = "mine";
    // This flag, not the filled field, marks the id as the user's; without it the label "Flow"
    // would propose "flow".
    form.id_edited = true;
    fusion::edit::suggest_tag_id({}, form);
    EXPECT_EQ(form.id, "mine");
}

// Runs the form's functions against a real app with two mock plug-ins. The base class that builds
// the shell is initialised before the references, which follow the order of the constructor's
// list: Modbus first, MQTT second.
struct TagForms : ::testing::Test, ShellDriver {
    NiceMock<ShellMock>& modbus = *shell.mocks[0];
    NiceMock<ShellMock>& mqtt = *shell.mocks[1];

    TagForms()
        : ShellDriver({{ProtocolKind::Modbus, {summary("boiler")}},
                       {ProtocolKind::Mqtt, {summary("line", ProtocolKind::Mqtt)}}}) {
        AppProbe::registry(*shell.app).merge_connections();
        // Address texts are "4" followed by the register number without padding: register 40 reads
        // "440" and register 3 reads "43".
        ON_CALL(modbus, address_text(_)).WillByDefault([](const project::ProjectTag& t) {
            return "4" + std::to_string(std::get<project::ModbusAddress>(t.address).reg);
        });
        // Accepts exactly one text, "40007", so the texts made by address_text cannot be parsed
        // back. Tests rely on this to tell a stored address from a parsed one.
        ON_CALL(modbus, parse_address(_, _, _))
            .WillByDefault([](PluginCtx&, std::string_view, std::string_view text) -> hvx_core::Result<project::ProjectTag> {
                if (text != "40007") return hvx_core::fail("not a register: " + std::string(text));
                project::ProjectTag parsed;
                parsed.address = project::ModbusAddress{1, 7};
                return parsed;
            });
        ON_CALL(mqtt, address_text(_)).WillByDefault([](const project::ProjectTag& t) {
            return std::get<project::MqttAddress>(t.address).topic;
        });
    }
    // Calls the form's check-and-build step directly with the app's registry and current tags, so
    // a refusal can be read without opening the dialog.
    hvx_core::Result<project::ProjectTag> save(const TagForm& form) {
        PluginCtx ctx = shell.app->shell_ctx();
        return fusion::edit::save_tag_form(shell.app->registry(), ctx, form, shell.app->project().tags);
    }
};

TEST_F(TagForms, SaveChecksInOrder) {
    AppProbe::project(*shell.app).tags = {tag_named("t1"), tag_named("t2")};
    // Valid as it stands, so each case below breaks one thing and its message can come from
    // nothing else.
    TagForm base;
    base.connection = "boiler";
    base.address = "40007";
    base.id = "t3";
    struct Case {
        std::string_view what;
        std::function<void(TagForm&)> change;
        std::string refusal;
    } cases[] = {
        {"no connection", [](TagForm& f) { f.connection.reset(); }, "Choose a connection"},
        {"unknown connection", [](TagForm& f) { f.connection = "gone"; }, "The connection is not in this build"},
        {"blank address", [](TagForm& f) { f.address = "   "; }, "Pick or type an address"},
        {"address the plug-in refuses", [](TagForm& f) { f.address = " 4x "; }, "not a register: 4x"},
        {"empty id", [](TagForm& f) { f.id = "  "; }, "A tag needs an id"},
        {"id with a blank", [](TagForm& f) { f.id = "cold room"; }, "An id holds letters, digits, '.', '_' and '-', not ' '"},
        {"id taken", [](TagForm& f) { f.id = "t2"; }, "The project has a tag t2 already"},
        {"renamed onto another tag", [](TagForm& f) { f.editing = "t1"; f.id = "t2"; }, "The project has a tag t2 already"},
    };
    for (const Case& c : cases) {
        TagForm form = base;
        c.change(form);
        const auto tag = save(form);
        ASSERT_FALSE(tag) << c.what;
        EXPECT_EQ(tag.error(), c.refusal) << c.what;
    }
    TagForm kept = base;
    kept.editing = "t1";
    kept.id = "t1";
    EXPECT_TRUE(save(kept)) << "an edited tag keeps its own id";
}

TEST_F(TagForms, APickIsUsedUnparsedUntilTheAddressIsChanged) {
    TagForm form;
    form.connection = "boiler";
    form.id = "t";
    // A pick stores the address together with the text shown for it. The mock's parser would
    // refuse "412", so a successful save shows that the stored address was used; parsing could not
    // have given back unit 3 either.
    form.picked = std::pair{project::TagAddress{project::ModbusAddress{3, 12}}, std::string("412")};
    form.address = "412";
    const auto picked = save(form);
    ASSERT_TRUE(picked) << picked.error();
    EXPECT_EQ(picked->address, project::TagAddress(project::ModbusAddress{3, 12}));
    EXPECT_EQ(picked->label, "t") << "an empty label is saved as the id";
    EXPECT_EQ(picked->eu, "");
    // The text no longer equals the one stored with the pick, so the pick is ignored and the new
    // text goes to the parser, which refuses it.
    form.address = "4120";
    const auto typed = save(form);
    ASSERT_FALSE(typed);
    EXPECT_EQ(typed.error(), "not a register: 4120");
}

TEST_F(TagForms, APickedItemFillsTheBlankFields) {
    project::ProjectTag item = tag_named("", "boiler");
    item.label = "Supply temp";
    item.eu = "°C";
    TagForm form;
    form.label = "Mine";
    form.label_edited = true;
    form.eu = "K";
    form.eu_edited = true;
    // The address text is always taken from the item, register 40 giving "440". The id is then
    // proposed from the label left in the form, here "Mine", not from the item's label.
    fusion::edit::fill_from_item(shell.app->registry(), {}, form, item);
    EXPECT_EQ(form.address, "440");
    EXPECT_EQ(form.label, "Mine") << "a label typed by hand stays";
    EXPECT_EQ(form.eu, "K") << "a unit typed by hand stays";
    EXPECT_EQ(form.id, "mine");
    // The edited flags are still set, so what is tested is that a blank field counts as free in
    // spite of them. The id follows the new label because it was never typed by hand.
    form.label = "  ";
    form.eu = "";
    fusion::edit::fill_from_item(shell.app->registry(), {}, form, item);
    EXPECT_EQ(form.label, "Supply temp") << "a blank label is replaced";
    EXPECT_EQ(form.eu, "°C");
    EXPECT_EQ(form.id, "supply_temp");
}

// The editor in the window.
struct TagDialog : TagForms {
    void add_from(project::ProjectTag item) { act(frame::act::AddTag{std::move(item)}); }
    // "Add tag…" on a Modbus register, then on an MQTT topic with a JSON path, each saved as proposed.
    void add_register_and_topic() {
        // ASSERT macros return from the function they stand in, so this helper has to return void.
        // It leaves two tags whose ids the pair test below builds on.
        shell.frame();
        project::ProjectTag reg = tag_named("", "boiler");
        reg.label = "Supply temp";
        reg.eu = "°C";
        reg.address = project::ModbusAddress{1, 7};
        add_from(reg);
        ASSERT_TRUE(shell.app->dialogs().tag);
        click("Add tag");
        EXPECT_FALSE(shell.app->dialogs().tag);
        ASSERT_EQ(shell.app->project().tags.size(), 1u);
        const project::ProjectTag& first = shell.app->project().tags[0];
        EXPECT_EQ(first.id, "supply_temp");
        EXPECT_EQ(first.connection, "boiler");
        EXPECT_EQ(first.eu, "°C");
        EXPECT_EQ(first.address, project::TagAddress(project::ModbusAddress{1, 7}));
        EXPECT_TRUE(shell.app->project().dirty);
        EXPECT_EQ(shell.app->fusion().selected, "supply_temp");

        project::ProjectTag topic;
        topic.connection = "line";
        // The same label as the register's on purpose, so that the second proposal has to avoid
        // supply_temp.
        topic.label = "Supply temp";
        topic.address = project::MqttAddress{"plant/boiler/temp", std::nullopt, std::string("$.value")};
        add_from(topic);
        click("Add tag");
        ASSERT_EQ(shell.app->project().tags.size(), 2u);
        EXPECT_EQ(shell.app->project().tags[1].id, "supply_temp_2") << "the id another tag has is not proposed";
        EXPECT_EQ(shell.app->project().tags[1].address, topic.address);
    }
};

TEST_F(TagDialog, AddTagOnARegisterAndATopicMakesProjectTags) {
    add_register_and_topic();

    // The project written and read back holds the same tags, and writes the same bytes again.
    const std::string text = project::yaml::write(shell.app->project());
    auto reopened = project::yaml::parse(text);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->tags, shell.app->project().tags);
    EXPECT_EQ(project::yaml::write(*reopened), text);
}

// The whole road of a project: a site, a Modbus tag and an MQTT tag, two pairs between them, one
// deleted after its confirmation, the project saved to a file and reopened byte for byte.
TEST_F(TagDialog, AProjectMadeThroughItsDialogsSavesAndReopensByteForByte) {
    hvx_test::TempDir dir;
    shell.frame();
    // Actions are queued here and take effect in the frames that follow, so frames have to run
    // before the dialog is checked.
    shell.app->queue(frame::act::SitePrompt{std::nullopt});
    frames(3);  // the empty field takes the keyboard
    ASSERT_TRUE(shell.app->dialogs().site);
    h().type_text("Boiler house");
    frames();
    click("Create site");
    ASSERT_EQ(shell.app->project().sites.size(), 1u);
    EXPECT_EQ(shell.app->project().sites[0].name, "Boiler house");

    add_register_and_topic();

    // Without a tag named, the pair starts from the first tag as its source and takes the other as
    // published. Naming supply_temp_2 in the next request swaps the roles.
    shell.app->queue(frame::act::AddPair{std::nullopt});
    frames();
    ASSERT_TRUE(shell.app->dialogs().pair);
    AppProbe::dialogs(*shell.app).pair->via = "edge gateway · Modbus → MQTT";
    // The tolerance is typed as text and reaches the pair as the number 0.25.
    AppProbe::dialogs(*shell.app).pair->tolerance_text = "0.25";
    click("Add pair");
    shell.app->queue(frame::act::AddPair{std::string("supply_temp_2")});
    frames();
    click("Add pair");
    ASSERT_EQ(shell.app->project().pairs.size(), 2u);
    // Compares the complete pair: id and label are both the source's id with ".pair" added.
    EXPECT_EQ(shell.app->project().pairs[0],
              (project::ProjectPair{"supply_temp.pair", "supply_temp.pair", "supply_temp", "supply_temp_2",
                                    "edge gateway · Modbus → MQTT", 0.25}));
    EXPECT_EQ(shell.app->project().pairs[1].id, "supply_temp_2.pair");
    EXPECT_EQ(shell.app->project().pairs[1].published, "supply_temp");

    // This just asks for confirmation; the pair goes when the button in the confirmation is
    // clicked.
    shell.app->queue(frame::act::ConfirmDeletePair{"supply_temp_2.pair"});
    frames();
    ASSERT_TRUE(h().item("Delete pair"));
    click("Delete pair");
    ASSERT_EQ(shell.app->project().pairs.size(), 1u);
    EXPECT_EQ(shell.app->project().pairs[0].id, "supply_temp.pair");
    EXPECT_EQ(shell.app->project().tags.size(), 2u) << "the pair's tags stay";

    const auto path = dir / "boiler.hvx.yaml";
    // With a path already set, saving writes straight to that file and clears the dirty mark.
    AppProbe::project(*shell.app).file_path = path;
    shell.app->queue(frame::act::SaveProject{});
    frames();
    EXPECT_FALSE(shell.app->project().dirty);
    const hvx_core::Result<std::string> saved = hvx_core::read_file(path);
    ASSERT_TRUE(saved) << saved.error();
    // A copy, because the app's project is replaced by an empty one next. Without that reset the
    // comparison could pass even if opening did nothing.
    const project::Project made = shell.app->project();

    AppProbe::project(*shell.app) = project::Project{};
    // The outcome of an open job is handed over directly with the path, so the test does not
    // depend on a file chooser. The second save below uses the same way.
    shell.app->finish_job(h().ctx(), frame::JobKind::OpenProject, frame::JobResult{path});
    EXPECT_EQ(shell.app->project().sites, made.sites);
    EXPECT_EQ(shell.app->project().tags, made.tags);
    EXPECT_EQ(shell.app->project().pairs, made.pairs);
    shell.app->finish_job(h().ctx(), frame::JobKind::SaveProject, frame::JobResult{dir / "again.hvx.yaml"});
    const hvx_core::Result<std::string> again = hvx_core::read_file(dir / "again.hvx.yaml");
    ASSERT_TRUE(again) << again.error();
    // The second file is written from the reopened project, so equal bytes cover the whole trip
    // through writing, reading and writing again.
    EXPECT_EQ(*again, *saved);
    EXPECT_NE(saved->find("supply_temp.pair"), std::string::npos);
    EXPECT_EQ(saved->find("supply_temp_2.pair"), std::string::npos) << "the deleted pair is not in the file";
}

TEST_F(TagDialog, RefusedSaveKeepsTheEditorOpenWithTheReason) {
    shell.frame();
    AppProbe::project(*shell.app).tags = {tag_named("t1")};
    project::ProjectTag reg = tag_named("", "boiler");
    // The label would give the id "t1", which is taken, so the editor proposes "t1_2". The clash
    // is then forced by setting the id by hand, with the flag set so that no later proposal
    // replaces it.
    reg.label = "t1";
    add_from(reg);
    EXPECT_EQ(shell.app->dialogs().tag->id, "t1_2");
    AppProbe::dialogs(*shell.app).tag->id = "t1";
    AppProbe::dialogs(*shell.app).tag->id_edited = true;
    click("Add tag");
    ASSERT_TRUE(shell.app->dialogs().tag);
    EXPECT_EQ(shell.app->dialogs().tag->error, "The project has a tag t1 already");
    EXPECT_EQ(shell.app->project().tags.size(), 1u);
    // A refused save must leave the project as it was, including its dirty mark.
    EXPECT_FALSE(shell.app->project().dirty);
    click("Cancel");
    EXPECT_FALSE(shell.app->dialogs().tag);
    EXPECT_EQ(shell.app->project().tags.size(), 1u);
}

TEST_F(TagDialog, RenamingATagCarriesTheNewIdIntoItsPairs) {
    shell.frame();
    AppProbe::project(*shell.app).tags = {tag_named("t1"), tag_named("other")};
    // t1 is the source of one pair and the published side of the other, so a rename that followed
    // just one of the two fields would be noticed.
    AppProbe::project(*shell.app).pairs = {{"p1", "p1", "t1", "other", "", std::nullopt},
                                {"p2", "p2", "other", "t1", "", std::nullopt}};
    shell.app->queue(frame::act::EditTag{"t1"});
    frames();
    ASSERT_TRUE(shell.app->dialogs().tag);
    EXPECT_TRUE(h().item("Save tag"));
    AppProbe::dialogs(*shell.app).tag->id = "t9";
    AppProbe::dialogs(*shell.app).tag->id_edited = true;
    click("Save tag");
    EXPECT_FALSE(shell.app->dialogs().tag);
    ASSERT_EQ(shell.app->project().tags.size(), 2u);
    EXPECT_EQ(shell.app->project().tags[0].id, "t9") << "replaced in place";
    // The stored address survives the rename. Its text is "440", which the mock's parser refuses,
    // so the save can succeed here only because an unchanged address is not parsed again.
    EXPECT_EQ(shell.app->project().tags[0].address, project::TagAddress(project::ModbusAddress{1, 40}));
    EXPECT_EQ(shell.app->project().pairs[0].source, "t9");
    EXPECT_EQ(shell.app->project().pairs[1].published, "t9");
    EXPECT_EQ(shell.app->project().pairs[0].published, "other");
}

TEST_F(TagDialog, CandidatesAreListedAndAPickFillsTheForm) {
    project::ProjectTag pump = tag_named("", "boiler");
    pump.label = "Pump speed";
    pump.eu = "rpm";
    pump.address = project::ModbusAddress{1, 3};
    project::ProjectTag valve = tag_named("", "boiler");
    valve.label = "Valve";
    valve.address = project::ModbusAddress{1, 5};
    // Candidates are listed as the label, a dot and the address text, so register 5 shows up as
    // "Valve · 45" and register 3 as "Pump speed · 43".
    ON_CALL(modbus, address_candidates(_)).WillByDefault(Return(std::vector{pump, valve}));
    shell.frame();
    shell.app->queue(frame::act::AddTag{std::nullopt});
    frames(3);
    ASSERT_TRUE(shell.app->dialogs().tag);
    EXPECT_EQ(shell.app->dialogs().tag->connection, "boiler") << "the first connection is taken without a click";
    EXPECT_TRUE(h().item("Valve · 45"));
    click("Pump speed · 43");
    // A reference into the open dialog, not a copy, so the checks after the second click read the
    // updated form. It must not be used once the dialog has closed.
    const TagForm& form = *shell.app->dialogs().tag;
    EXPECT_EQ(form.address, "43");
    EXPECT_EQ(form.label, "Pump speed");
    EXPECT_EQ(form.eu, "rpm");
    EXPECT_EQ(form.id, "pump_speed");
    // Values filled in by a pick do not count as typed by hand, so the next pick may overwrite
    // them, even with an empty unit.
    click("Valve · 45");
    EXPECT_EQ(form.label, "Valve") << "a second pick replaces what the first one filled";
    EXPECT_EQ(form.eu, "") << "the valve has no unit: the pump's rpm does not stay";
    AppProbe::dialogs(*shell.app).tag->address = "VAL";
    // The form is changed behind the text field's back, so the earlier pick is dropped by hand to
    // leave a form that holds typed text alone.
    AppProbe::dialogs(*shell.app).tag->picked.reset();
    frames();
    EXPECT_TRUE(h().item("Valve · 45"));
    EXPECT_FALSE(h().item("Pump speed · 43")) << "the typed text filters in any ASCII case";
    // Text that matches no candidate leaves the list empty and does not fall back to showing
    // everything.
    AppProbe::dialogs(*shell.app).tag->address = "nothing like it";
    frames();
    EXPECT_FALSE(h().item("Valve · 45"));
}

}  // namespace
}  // namespace halvex_test
