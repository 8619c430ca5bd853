// "Write…" on a project tag: the owning plug-in's own write path gets the tag and its current value
// (its dialog asks before anything is sent); a refusal or a missing plug-in is one toast.
#include "frame/app.hpp"
#include "shell_fixture.hpp"

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace halvex_test {
namespace {

using namespace halvex;
using ::testing::_;
using ::testing::Return;

// Drives the write action through a real app whose Modbus plug-in is a mock, then looks at two
// outcomes: what the plug-in's write_tag received and which notice the app holds. The fixture puts
// two tags in the project, one on a connection the plug-in lists and one on a connection nobody
// has. Each write is queued and drained at once, so its effect can be checked on the next line.
Reading reading(TagValue value, Quality quality) {
    Reading r;
    r.value = std::move(value);
    r.quality = quality;
    return r;
}

struct TagWrites : ::testing::Test {
    // Declared first because the two references below bind into it; members are initialised in
    // declaration order.
    ShellFixture shell{{{ProtocolKind::Modbus, {summary("boiler")}}}};
    NiceMock<ShellMock>& modbus = *shell.mocks[0];
    frame::App& app = *shell.app;

    TagWrites() {
        AppProbe::registry(app).merge_connections();
        project::ProjectTag tag;
        tag.id = "t1";
        tag.label = "Supply temp";
        tag.connection = "boiler";
        tag.address = project::ModbusAddress{1, 7};
        AppProbe::project(app).tags = {tag};
        // The same object is reused, so t2 keeps t1's Modbus address and differs in id, label and
        // connection.
        tag.id = "t2";
        tag.label = "Far away";
        tag.connection = "elsewhere";
        AppProbe::project(app).tags.push_back(tag);
    }
    void write(std::string id) {
        app.queue(frame::act::WriteTag{std::move(id)});
        app.drain_actions();
    }
};

TEST_F(TagWrites, ThePluginsWriteDialogGetsTheTagAndItsCurrentValue) {
    struct Case {
        std::string_view what;
        hvx_core::Result<Reading> reading;
        // What write_tag must receive. An Idle reading that holds false still hands over an empty
        // string, as a failed read does, so a placeholder never passes for a current value.
        TagValue handed;
    } cases[] = {
        {"a good value", reading(std::int64_t{21}, Quality::Good), std::int64_t{21}},
        {"an uncertain value", reading(2.5, Quality::Uncertain), 2.5},
        {"no value yet", reading(false, Quality::Idle), std::string()},
        {"no reading", hvx_core::fail("not polled"), std::string()},
    };
    for (const Case& c : cases) {
        ON_CALL(modbus, read_tag(_)).WillByDefault(Return(c.reading));
        EXPECT_CALL(modbus, write_tag(_, ::testing::Field(&project::ProjectTag::id, "t1"), c.handed))
            .WillOnce(Return(hvx_core::ok()));
        // Cleared for each case, so that a notice found after the write can only come from that
        // write.
        AppProbe::notice(app).reset();
        write("t1");
        ::testing::Mock::VerifyAndClearExpectations(&modbus);
        EXPECT_FALSE(app.notice()) << c.what << ": the plug-in's dialog speaks for itself";
    }
}

TEST_F(TagWrites, ARefusalOrAMissingPluginIsOneToast) {
    ON_CALL(modbus, write_tag(_, _, _)).WillByDefault(Return(hvx_core::fail("the tag's connection is not saved")));
    write("t1");
    ASSERT_TRUE(app.notice());
    EXPECT_EQ(app.notice()->title, "Supply temp cannot be written");
    EXPECT_EQ(app.notice()->body, "the tag's connection is not saved");
    EXPECT_EQ(app.notice()->icon, tessel_ui::icons::alert_triangle);
    EXPECT_EQ(app.notice()->kind, Tone::Warning);

    EXPECT_CALL(modbus, write_tag(_, _, _)).Times(0);
    write("t2");
    ASSERT_TRUE(app.notice());
    // The notice was not reset after t1, so its presence alone proves nothing; the new title shows
    // that t2's toast replaced the earlier one.
    EXPECT_EQ(app.notice()->title, "Far away cannot be written");
    EXPECT_EQ(app.notice()->body, "elsewhere is not in this build");

    AppProbe::notice(app).reset();
    write("nobody");
    EXPECT_FALSE(app.notice()) << "an id that is no tag does nothing";
}

}  // namespace
}  // namespace halvex_test
