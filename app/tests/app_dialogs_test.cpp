// The new-connection chooser and the site dialog driven like a user through the headless harness:
// the rows and their counts, Cancel, Escape under the palette, the discovery menu, a narrow window,
// and the site name's blank check.
#include "frame/app.hpp"
#include "frame/dialogs/protocol_picker.hpp"
#include "shell_fixture.hpp"

#include <hvx_core/channel.hpp>
#include <hvx_test/support.hpp>
#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

namespace halvex_test {
namespace {

using namespace halvex;
using ::testing::_;
using ::testing::Return;

struct Chooser : ::testing::Test {
    ShellFixture shell{{{ProtocolKind::Modbus, {summary("a"), summary("b")}},
                        {ProtocolKind::OpcUa, {}},
                        {ProtocolKind::Mqtt, {summary("line", ProtocolKind::Mqtt)}}}};
    Pointer pointer{shell};

    Chooser() {
        AppProbe::registry(*shell.app).merge_connections();
        shell.frame();
    }
    tessel_ui::testing::Harness& h() { return shell.harness(); }
    void frames(int n = 2) {
        for (int i = 0; i < n; ++i) shell.frame();
    }
    void open() {
        shell.app->queue(frame::act::NewConnection{});
        frames(3);
        ASSERT_TRUE(shell.app->picker().is_open());
    }
    void press(tessel_ui::Key key, tessel_ui::Mods mods = tessel_ui::mods::none) {
        h().press_key(key, mods);
        frames();
    }
};

TEST_F(Chooser, RowsCountTheSavedConnectionsOfEachProtocolInRegistryOrder) {
    const std::vector<frame::ProtocolChoice> rows = frame::protocol_choices(shell.app->registry());
    ASSERT_EQ(rows.size(), 3u);
    const std::pair<std::string_view, std::string_view> expected[] = {{"Modbus", "2 saved"}, {"OPC UA", "0 saved"},
                                                                      {"MQTT", "1 saved"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, expected[i].first);
        EXPECT_EQ(rows[i].count, expected[i].second) << rows[i].name;
        EXPECT_EQ(rows[i].index, i);
    }

    // What the user reads in the dialog: each row with its name and count ("2 saved" without its
    // blank, which paints nothing).
    open();
    for (const auto& [name, count] : expected) {
        ASSERT_TRUE(h().item(name)) << name;
        std::string words(count);
        std::erase(words, ' ');
        EXPECT_NE(h().text_in(h().rect(name)).find(words), std::string::npos) << h().text_in(h().rect(name));
    }
    EXPECT_TRUE(h().item("Cancel"));
    EXPECT_TRUE(h().item("Discover"));
}

TEST_F(Chooser, CancelClosesAndForgetsTheSiteItWasOpenedFor) {
    shell.app->queue(frame::act::NewConnectionInSite{"cold"});
    frames(3);
    ASSERT_TRUE(shell.app->picker().is_open());
    pointer.click("Cancel");
    frames();
    EXPECT_FALSE(shell.app->picker().is_open());
    EXPECT_EQ(AppProbe::picker(*shell.app).close(), std::nullopt) << "the site is gone with the chooser";

    // Opened again, Escape closes it as well, and a choice after that starts a fresh connection.
    open();
    press(tessel_ui::Key::Escape);
    EXPECT_FALSE(shell.app->picker().is_open());
    EXPECT_CALL(*shell.mocks[2], open_connection(_, std::optional<std::string_view>())).Times(1);
    open();
    pointer.click("MQTT");
    EXPECT_FALSE(shell.app->picker().is_open());
}

TEST_F(Chooser, EscapeWithThePaletteOverItClosesOnlyThePalette) {
    open();
    shell.app->queue(frame::act::TogglePalette{});
    frames(3);
    ASSERT_TRUE(shell.app->palette().open);
    press(tessel_ui::Key::Escape);
    EXPECT_FALSE(shell.app->palette().open);
    EXPECT_TRUE(shell.app->picker().is_open()) << "the chooser lies under the palette";
    press(tessel_ui::Key::Escape);
    EXPECT_FALSE(shell.app->picker().is_open());
}

TEST_F(Chooser, ADiscoveryChoiceClosesTheChooserAndRunsThePlugInsAction) {
    ProtocolAction scan;
    scan.title = "Scan for brokers";
    scan.command = nav::Command{"brokers"};
    scan.icon = tessel_ui::icons::radar;
    ON_CALL(*shell.mocks[2], discover_action()).WillByDefault(Return(scan));
    EXPECT_CALL(*shell.mocks[2], run_command(_, std::string_view("brokers"))).Times(1);
    EXPECT_CALL(*shell.mocks[2], open_connection(_, _)).Times(0);
    open();
    pointer.click("Discover");
    frames();
    ASSERT_TRUE(h().item("Scan for brokers"));
    pointer.click("Scan for brokers");
    frames();
    EXPECT_FALSE(shell.app->picker().is_open());
}

TEST(ChooserWidth, ANarrowWindowShrinksItToTheWindowLess32Points) {
    struct Case {
        float window;
        float row;  // the body: the dialog less 44 points
    } cases[] = {{1280, 460 - 44}, {492, 460 - 44}, {400, 400 - 32 - 44}};
    for (const Case& c : cases) {
        tessel_ui::testing::HarnessOptions options;
        options.display = {c.window, 700};
        ShellFixture shell{{{ProtocolKind::Modbus, {}}, {ProtocolKind::Mqtt, {}}}, options};
        shell.frame();
        shell.app->queue(frame::act::NewConnection{});
        for (int i = 0; i < 3; ++i) shell.frame();
        ASSERT_TRUE(shell.harness().item("MQTT")) << c.window;
        EXPECT_FLOAT_EQ(shell.harness().rect("MQTT").width(), c.row) << c.window;
    }
}

// The site dialog's button follows the same trimming as its name check.
TEST(SiteDialogBlank, ANameOfBlanksOfAnyKindCannotBeCreated) {
    ShellFixture shell{{{ProtocolKind::Modbus, {}}}};
    Pointer pointer{shell};
    shell.frame();
    shell.app->queue(frame::act::SitePrompt{std::nullopt});
    pointer.settle();
    struct Case {
        std::string_view name;
        bool enabled;
    } cases[] = {{"", false}, {"   ", false}, {"\xe3\x80\x80", false}, {"\xc2\xa0 \xe2\x80\x83", false}, {" a ", true}};
    for (const Case& c : cases) {
        shell.harness().press_key(tessel_ui::Key::A, tessel_ui::mods::ctrl);
        shell.frame();
        shell.harness().press_key(tessel_ui::Key::Backspace);
        shell.frame();
        shell.harness().type_text(c.name);
        pointer.settle(2);
        ASSERT_EQ(shell.app->dialogs().site->name, c.name);
        const auto button = shell.harness().item("Create site");
        ASSERT_TRUE(button);
        EXPECT_EQ(button->sense == tessel_ui::Sense::Click, c.enabled) << c.name;
    }
}

// The one toast, read where the user reads it: the bottom-right corner, line by line.
struct ToastCorner : ::testing::Test {
    ShellFixture shell{{{ProtocolKind::Modbus, {}}}};

    ToastCorner() { shell.frame(); }
    void after(double seconds) {
        shell.harness().advance(seconds);
        shell.frame();
    }
    std::vector<std::string> lines() {
        return shell.harness().text_lines_in(tessel_ui::Rect({1280 - 16 - 356, 800 - 36 - 80}, {1280 - 16, 800 - 36}));
    }
    void toast(std::string title) {
        shell.app->queue(frame::act::Toast{std::move(title), "", std::string(tessel_ui::icons::check), Tone::Good});
    }
};

TEST_F(ToastCorner, ALaterToastReplacesALeavingOneAtOnceAndEntersFromTheStart) {
    toast("First");
    toast("Second");
    after(1.0 / 60);  // applied
    after(1.0 / 60);  // shown, entering
    after(0.5);
    EXPECT_EQ(lines(), (std::vector<std::string>{std::string(tessel_ui::icons::check) + "Second"}))
        << "of two toasts in one frame only the second shows";

    after(3.6);  // 4.1 s old: leaving
    toast("Third");
    after(1.0 / 60);
    after(1.0 / 60);
    EXPECT_TRUE(lines().empty()) << "the new toast starts below its place, entering";
    after(0.5);
    EXPECT_EQ(lines(), (std::vector<std::string>{std::string(tessel_ui::icons::check) + "Third"}));
    after(3.0);
    EXPECT_FALSE(lines().empty()) << "3.5 s after it appeared it still shows";
    after(1.0);
    after(1.0 / 60);
    EXPECT_TRUE(lines().empty()) << "gone 4.2 s after it appeared";
}

// A quiet window draws only the frames asked for: the test runs the frames a window without input
// would draw until `end`, each at the moment it was asked for. What a user sees at `end` is the
// last of them.
void idle_until(ShellFixture& shell, tessel_ui::RepaintScheduler::Clock::time_point end) {
    auto& h = shell.harness();
    for (;;) {
        const auto budget = h.scheduler().sleep_budget(h.now());
        if (!budget) return;  // it sleeps until input
        const auto step = std::max<std::chrono::steady_clock::duration>(*budget, std::chrono::milliseconds(16));
        if (h.now() + step > end) return;
        h.advance(std::chrono::duration<double>(step).count());
        shell.frame();
    }
}

// Without a space: the harness reads the glyphs a user sees, and a space paints none.
std::string unspaced(std::string_view text) {
    std::string out;
    for (const char c : text)
        if (c != ' ') out += c;
    return out;
}

TEST_F(ToastCorner, AFileDialogsAnswerShowsItsToastWithoutInput) {
    ::hvx_test::TempDir dir;
    const auto tabbed = dir / "tabbed.hvx.yaml";
    ::hvx_test::write_text(tabbed, "# Halvex project\nversion: 1\nsites:\n\t- { id: a, name: A }\n");
    ::hvx_test::write_text(dir / "file", "x");
    struct Case {
        frame::JobKind kind;
        frame::JobResult answer;
        std::string title;
        std::string detail;  // empty: not checked (the system's words)
    };
    const Case cases[] = {
        {frame::JobKind::OpenProject, frame::JobResult{tabbed}, "The project could not be opened",
         "line 4: a tab is used for indentation; use spaces"},
        {frame::JobKind::SaveProject, frame::JobResult{dir / "file" / "p.hvx.yaml"}, "The project could not be saved", ""},
        {frame::JobKind::ExportTags, frame::JobResult(hvx_core::fail("The file dialog failed")), "No file dialog",
         "The file dialog failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto [tx, rx] = hvx_core::channel<frame::JobResult>();
        AppProbe::file_dialog(*shell.app).start(c.kind, std::move(rx));
        idle_until(shell, shell.harness().now() + std::chrono::seconds(1));  // the dialog is up
        ASSERT_TRUE(shell.app->file_dialog_busy());

        tx.send(c.answer);
        shell.harness().advance(1.0 / 60);
        shell.frame();  // the dialog's thread woke the window: this frame takes the answer
        ASSERT_FALSE(shell.app->file_dialog_busy());
        const auto answered = shell.harness().now();
        const auto at = [&](double seconds) {
            idle_until(shell, answered + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double>(seconds)));
            std::string shown;
            for (const std::string& line : lines()) shown += line;
            return shown;
        };
        const std::string title = unspaced(c.title) + std::string(tessel_ui::icons::alert_triangle);
        const std::string toast = title + unspaced(c.detail);
        const std::string shown = at(0.5);
        EXPECT_EQ(c.detail.empty() ? shown.substr(0, title.size()) : shown, toast)
            << "shown in the frames after the answer, with no input";
        // Its 4.2 s count from the frame after the answer: 4 s in place, then 0.2 s leaving.
        EXPECT_EQ(at(3.9), shown);
        EXPECT_EQ(at(4.3), "");
    }
}

}  // namespace
}  // namespace halvex_test
