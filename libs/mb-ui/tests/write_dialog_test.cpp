// The write dialog's host logic against a hand-built engine state: what a frame works out, when a
// write goes out, Enter, the live-plant name, the link-lost road and the one toast per write.
#include <mb_ui/writes/write_dialog.hpp>

#include <mb_core/examples.hpp>

#include <gtest/gtest.h>

namespace {

using mb_engine::conn::ConnState;
using mb_engine::engine::Command;
using mb_engine::model::WriteEntry;
using mb_engine::model::WriteResult;
namespace writes = mb_ui::writes;

// Serves both as the key of the seeded reading and as the register index every dialog opens with,
// so the two always agree.
constexpr std::size_t defrost_interval = 7;  // index in the cold-room map, limits 1..24

// Plays the engine's side of a write: the tests run host frames against `live`, look at what
// landed in `commands`, then call finish() to deliver a verdict for the next frame to find.
struct Rig {
    mb_engine::shared::EngineState live;
    std::vector<Command> commands;
    // Starts at 0 and outlives each dialog, so the first write gets id 1 and a later dialog's
    // write gets id 2.
    std::uint64_t seq = 0;
    // Holds titles only; the other two strings of a toast are dropped.
    std::vector<std::string> toasts;

    Rig() {
        mb_engine::model::ConnectionModel c;
        c.profile.id = "plant";
        c.profile.name = "Plant A";
        c.profile.color = "#1E9AA6";
        c.profile.readback = true;
        // Relies on the cold-room map being the first example, with defrost_interval at index 7.
        auto map = std::make_shared<const mb_core::Map>(mb_core::examples::example_maps().front().second);
        auto unit = mb_engine::model::UnitModel::make("Cold room", "cold-room-controller.mbmap.json", true, 10, 1000, map);
        // The seeded word 8 is what a dialog shows as the current value and remembers in `was`
        // when it sends.
        unit.readings[defrost_interval] = mb_engine::model::Reading{{8}, 1};
        c.units.push_back(std::move(unit));
        c.state = ConnState{ConnState::Connected{}};
        live.connections.push_back(std::move(c));
        // A non-zero start lets a test tell a recorded `sent_version` of 5 from a default.
        live.version = 5;
    }
    // Dereferenced without a check, so "plant" has to stay in `live` for the whole test.
    mb_engine::model::ConnectionModel& conn() { return *live.connection("plant"); }
    // Built anew for each frame, yet it works on the rig's own queue and counter, so commands and
    // ids carry over between frames and dialogs.
    writes::WriteEnv env() {
        return writes::WriteEnv{commands, seq, mb_core::Notation::ZeroBased,
                                [this](std::string title, std::string, std::string) { toasts.push_back(std::move(title)); }};
    }
    // One frame of the host without drawing.
    bool frame(writes::WriteConfirm& d, writes::WriteRequests r = {}) {
        // Resolving comes first because a vanished connection, unit or register leaves nothing to
        // apply requests to. The false returned then means the dialog closes.
        auto view = writes::resolve_write(d, live);
        if (!view) return false;
        auto e = env();
        return writes::apply_write_requests(d, *view, r, e);
    }
    // Files a verdict under a write's id, which is how the dialog that sent it recognises its own
    // result. A frame has to have sent the write first, since callers take the id from
    // `pending_write`.
    void finish(std::uint64_t id, WriteResult result) {
        conn().writes.push_back(WriteEntry{{12}, std::move(result), id, 2, 7, 0, 10});
        ++live.version;
    }
};

// Opens on the unit and register the rig provides, with the value already typed and no write
// pending.
writes::WriteConfirm dialog(std::string value) {
    writes::WriteConfirm d;
    d.connection = "plant";
    d.unit = 10;
    d.register_index = defrost_interval;
    d.value_text = std::move(value);
    return d;
}

TEST(WriteDialogHost, ResolvesTheRegisterItsWordsAndTheParsedValue) {
    Rig rig;
    auto d = dialog("12");
    const auto view = writes::resolve_write(d, rig.live);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->reg.name, "defrost_interval");
    EXPECT_EQ(view->map_label, "Cold room");
    EXPECT_EQ(view->current_words, std::vector<std::uint16_t>{8});
    ASSERT_TRUE(view->parsed);
    EXPECT_EQ(view->parsed->words, std::vector<std::uint16_t>{12});
    EXPECT_TRUE(view->sendable());

    d.register_index = 999;
    EXPECT_FALSE(writes::resolve_write(d, rig.live)) << "a register past the map's end closes the dialog";
    // Starting from a fresh dialog keeps each case down to one fault; otherwise register 999 would
    // still close this one.
    d = dialog("12");
    d.unit = 11;
    EXPECT_FALSE(writes::resolve_write(d, rig.live)) << "a unit without a device closes the dialog";
    d = dialog("12");
    d.connection = "gone";
    EXPECT_FALSE(rig.frame(d)) << "a removed connection closes the dialog";
}

TEST(WriteDialogHost, SendsOnceWithTheNextIdAndAnnouncesTheVerdictOnce) {
    Rig rig;
    auto d = dialog("12");
    EXPECT_TRUE(rig.frame(d, {.send = true}));
    ASSERT_EQ(rig.commands.size(), 1u);
    // Refers into the `commands` vector, so it must be read before another command is appended.
    const auto& w = std::get<Command::Write>(rig.commands[0].value);
    EXPECT_EQ(w.request_id, 1u);
    EXPECT_EQ(w.unit, 10);
    EXPECT_EQ(w.register_index, defrost_interval);
    EXPECT_EQ(w.values, std::vector<std::uint16_t>{12});
    EXPECT_EQ(d.pending_write, 1u);
    EXPECT_EQ(d.was, std::vector<std::uint16_t>{8});
    EXPECT_EQ(d.sent_version, 5u);

    // A second send or Enter while pending sends nothing.
    EXPECT_TRUE(rig.frame(d, {.send = true, .enter = true}));
    EXPECT_EQ(rig.commands.size(), 1u);

    // The words read back equal the 12 that was sent, which makes the verdict "verified" rather
    // than "diverges".
    rig.finish(1, WriteResult{WriteResult::ReadBack{{12}, 1500}});
    const auto view = writes::resolve_write(d, rig.live);
    EXPECT_EQ(view->state.kind, writes::WriteState::Kind::Written);
    EXPECT_EQ(view->state.ms, 2u) << "1500 µs is 2 ms, rounded up";
    EXPECT_TRUE(rig.frame(d));
    EXPECT_TRUE(rig.frame(d));
    EXPECT_EQ(rig.toasts, std::vector<std::string>{"defrost_interval written and verified"}) << "once, not every frame";
    // Finished: Enter closes instead of writing again.
    EXPECT_FALSE(rig.frame(d, {.enter = true}));
    EXPECT_EQ(rig.commands.size(), 1u);

    // The next dialog takes the next id from the shared counter.
    auto next = dialog("13");
    rig.frame(next, {.enter = true});
    ASSERT_EQ(rig.commands.size(), 2u);
    EXPECT_EQ(std::get<Command::Write>(rig.commands[1].value).request_id, 2u);
}

TEST(WriteDialogHost, ToastsTellWrittenDivergedAndFailed) {
    struct Case {
        WriteResult result;
        const char* toast;
    };
    // Sending 12 each time, the cases cover a write with no read-back, a read-back of 24 that
    // differs, and a refusal.
    const Case cases[] = {
        {WriteResult{WriteResult::Written{900}}, "defrost_interval written"},
        {WriteResult{WriteResult::ReadBack{{24}, 900}}, "defrost_interval written, read back diverges"},
        {WriteResult{WriteResult::Error{"exception 2: illegal data address"}}, "defrost_interval not written"},
    };
    for (const auto& c : cases) {
        // A fresh rig per case leaves exactly one toast to compare.
        Rig rig;
        auto d = dialog("12");
        rig.frame(d, {.send = true});
        rig.finish(*d.pending_write, c.result);
        rig.frame(d);
        EXPECT_EQ(rig.toasts, std::vector<std::string>{c.toast});
    }
}

TEST(WriteDialogHost, NothingGoesOutThatTheGuardsOrTheTypedNameRefuse) {
    Rig rig;
    // 30 is a valid number but lies above the register's limit of 24, so parsing yields an error
    // instead of words.
    auto outside = dialog("30");
    auto view = writes::resolve_write(outside, rig.live);
    // The map's limits stop the value before the engine's guards are asked.
    EXPECT_EQ(view->parsed.error(), "Above the map maximum 24 h");
    rig.frame(outside, {.send = true, .enter = true});
    EXPECT_TRUE(rig.commands.empty());

    auto not_a_number = dialog("twelve");
    rig.frame(not_a_number, {.send = true, .enter = true});
    EXPECT_TRUE(rig.commands.empty());

    rig.conn().profile.read_only = true;
    auto read_only = dialog("12");
    EXPECT_EQ(writes::resolve_write(read_only, rig.live)->refusal, "Plant A is read-only: writes are refused");
    rig.frame(read_only, {.send = true});
    EXPECT_TRUE(rig.commands.empty());
    // Lifted again so that only the typed name can hold back the writes below.
    rig.conn().profile.read_only = false;

    rig.conn().profile.live_plant = true;
    auto guarded = dialog("12");
    // Empty, wrong case and a mere prefix: the name has to match in full, including case.
    for (const char* typed : {"", "Defrost_interval", "defrost"}) {
        guarded.confirm_text = typed;
        rig.frame(guarded, {.send = true, .enter = true});
        EXPECT_TRUE(rig.commands.empty()) << typed;
    }
    guarded.confirm_text = "  defrost_interval ";
    rig.frame(guarded, {.enter = true});
    EXPECT_EQ(rig.commands.size(), 1u) << "the trimmed name matches";
}

TEST(WriteDialogHost, ALostLinkOffersConnectAndNeverToasts) {
    Rig rig;
    auto d = dialog("12");
    rig.frame(d, {.send = true});
    // Both halves are needed for a lost link: the connection is down and the write's error says it
    // was not connected.
    rig.conn().state = ConnState{ConnState::Failed{"connection lost: reset by peer", std::nullopt, 3}};
    rig.finish(*d.pending_write, WriteResult{WriteResult::Error{"not connected: Connection refused"}});
    auto view = writes::resolve_write(d, rig.live);
    EXPECT_TRUE(view->link_lost);
    rig.frame(d);
    EXPECT_TRUE(rig.toasts.empty()) << "the dialog shows the banner instead";

    // "Connect" connects and forgets the write; nothing is sent again by itself.
    EXPECT_TRUE(rig.frame(d, {.close = true, .connect = true})) << "a connect request keeps the dialog open";
    ASSERT_EQ(rig.commands.size(), 2u);
    EXPECT_EQ(std::get<Command::Start>(rig.commands[1].value).id, "plant");
    // With the id forgotten, the failed entry still listed in the connection's writes no longer
    // belongs to this dialog.
    EXPECT_FALSE(d.pending_write);
    EXPECT_FALSE(d.was);
    rig.frame(d);
    EXPECT_EQ(rig.commands.size(), 2u);

    // A device's refusal is not a lost link, even while the link is down.
    Rig other;
    auto e = dialog("12");
    other.frame(e, {.send = true});
    other.conn().state = ConnState{ConnState::Disconnected{}};
    // An exception reply means the device did answer, so the error text outweighs the Disconnected
    // state.
    other.finish(*e.pending_write, WriteResult{WriteResult::Error{"exception 3: illegal data value"}});
    EXPECT_FALSE(writes::resolve_write(e, other.live)->link_lost);
}

TEST(WriteDialogHost, AnAddressOfItsOwnIsWrittenByAddress) {
    Rig rig;
    auto d = dialog("7");
    mb_core::Register own;
    own.name = "hr_200";
    own.address = 200;
    own.kind = mb_core::RegisterKind::Holding;
    own.writable = true;
    // Takes the place of the map lookup; the register index set by dialog() plays no part in the
    // address written.
    d.own_register = own;
    // A mapped register on an unknown unit would close the dialog, as unit 11 does above, but an
    // own register resolves without a device.
    d.unit = 3;  // no device of the connection
    const auto view = writes::resolve_write(d, rig.live);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->map_label, "any address");
    rig.frame(d, {.send = true});
    ASSERT_EQ(rig.commands.size(), 1u);
    // Goes out as a general request carrying start address 200, not as a Write, which names a
    // register by its map index.
    const auto& r = std::get<Command::Request>(rig.commands[0].value);
    const auto& write = std::get<mb_engine::engine::RequestWrite>(r.operation.value);
    EXPECT_EQ(write.start, 200);
    EXPECT_EQ(write.values, std::vector<std::uint16_t>{7});
    EXPECT_EQ(r.unit, 3);
}

}  // namespace
