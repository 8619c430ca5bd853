// The connection dialog's secret jobs on the real "opc-secrets" worker, against a store that
// answers, refuses and hangs.
#include "held_secrets.hpp"

#include <opc_ui/connection_dialog/secret_jobs.hpp>

#include <halvex_testing/frames.hpp>

#include <hvx_test/log_capture.hpp>

#include <gtest/gtest.h>

#include <chrono>

namespace {

namespace secrets = opc_ui::secrets;
namespace store = opc_ui::store;
namespace nc = opc_ui::connection_dialog;
using store::SecretUpdate;
using opc_ui_test::HeldSecrets;

// An upper limit for a worker that does not answer, so that a hang becomes a failed check. An
// answer that comes sooner ends the wait at once.
constexpr auto answer_wait = std::chrono::seconds(10);

// An update with a value is a write, and one without a value is a removal; these two helpers keep
// the tables below readable.
SecretUpdate write(store::SecretKind kind, std::string value) { return {kind, hvx_core::Secret(std::move(value))}; }
SecretUpdate remove(store::SecretKind kind) { return {kind, std::nullopt}; }

struct Worker {
    // The same object is given to the service, so a test can hold it, make it refuse calls and
    // read its entries while the worker uses it.
    std::shared_ptr<HeldSecrets> store = std::make_shared<HeldSecrets>();
    std::shared_ptr<secrets::SecretService> service = std::make_shared<secrets::SecretService>();
    halvex_test::Frames frames;

    // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    Worker() { EXPECT_TRUE(service->store().set(store)); }
    std::function<void()> wake() {
        // The callback holds its own frame handle and no reference to this struct, as it is handed
        // over to the job.
        return [handle = frames.handle()] { handle.request(); };
    }
};

template <class T>
std::optional<T> secret_job_answer(hvx_core::Receiver<T>& reply) {
    // A timeout or a job that went without answering fails the check here and leaves the caller
    // without a value, so callers assert on the result before they read it.
    auto got = reply.recv_for(answer_wait);
    EXPECT_EQ(got.status, hvx_core::RecvStatus::Value);
    return std::move(got.value);
}

// Calls apply_secret_ops directly, without a queued job. In the second case the write is refused,
// so the job ends with an error, the passphrase's erase is not called and both states stay
// Unchecked. In the third the erase is refused, yet the write after it still runs and the job
// succeeds.
TEST(SecretOps, EachOperationInOrderAndWhatAFailureStops) {
    struct Case {
        const char* name;
        // Calls the store is to refuse, spelled the way calls() lists them.
        std::vector<std::string> refused;
        std::vector<SecretUpdate> ops;
        // None stands for success.
        std::optional<std::string> error;
        std::vector<std::string> calls;
        // What the service remembers afterwards: Present after a write, Absent after a removal,
        // and Unchecked where the operation was refused or not reached.
        secrets::SecretState password;
        secrets::SecretState passphrase;
    };
    const Case cases[] = {
        {"a typed password is written, the unused passphrase removed",
         {},
         {write(store::SecretKind::Password, "pw"), remove(store::SecretKind::KeyPassphrase)},
         std::nullopt,
         {"write opcua/pump-3/password", "erase opcua/pump-3/key-passphrase"},
         secrets::SecretState::Present,
         secrets::SecretState::Absent},
        {"a refused write ends the job before the removal after it",
         {"write opcua/pump-3/password"},
         {write(store::SecretKind::Password, "pw"), remove(store::SecretKind::KeyPassphrase)},
         "Could not save the secret: the keyring is locked",
         {"write opcua/pump-3/password"},
         secrets::SecretState::Unchecked,
         secrets::SecretState::Unchecked},
        {"a refused removal is only a warning",
         {"erase opcua/pump-3/password"},
         {remove(store::SecretKind::Password), write(store::SecretKind::KeyPassphrase, "kp")},
         std::nullopt,
         {"erase opcua/pump-3/password", "write opcua/pump-3/key-passphrase"},
         secrets::SecretState::Unchecked,
         secrets::SecretState::Present},
    };
    for (const Case& c : cases) {
        Worker w;
        for (const auto& call : c.refused) w.store->refuse(call);
        // Has to exist before the operations run, or the warning would not be caught.
        hvx_test::LogCapture log("warn");
        const auto applied = store::apply_secret_ops(*w.service, "pump-3", c.ops);
        EXPECT_EQ(applied ? std::nullopt : std::optional(applied.error()), c.error) << c.name;
        EXPECT_EQ(w.store->calls(), c.calls) << c.name;
        EXPECT_EQ(secrets::cached_state(*w.service, "pump-3", secrets::SecretKind::Password), c.password) << c.name;
        EXPECT_EQ(secrets::cached_state(*w.service, "pump-3", secrets::SecretKind::KeyPassphrase), c.passphrase)
            << c.name;
        const bool warned = !log.matching("could not remove a secret: cannot erase opcua/pump-3/password").empty();
        // Checked in both directions: the refused removal must warn, and the other cases, the
        // refused write among them, must not.
        EXPECT_EQ(warned, c.refused == std::vector<std::string>{"erase opcua/pump-3/password"}) << c.name;
    }
}

TEST(SecretOps, AnIdThatIsNoPlainSlugNamesNoEntry) {
    // The id becomes the middle part of an entry's name, as in "opcua/pump-3/password". A slash or
    // ".." would change which entry is meant, an empty id would leave the part out, and a capital
    // letter is refused as well.
    for (const char* id : {"../other/password", "a/b", "", "Pump"}) {
        Worker w;
        const auto applied = store::apply_secret_ops(*w.service, id, std::vector{write(store::SecretKind::Password, "pw")});
        ASSERT_FALSE(applied) << id;
        EXPECT_EQ(applied.error(), fmt::format("Could not save the secret: \"{}\" is not a connection id", id));
        // The id is judged before the store is touched, so not even a failed call shows up.
        EXPECT_TRUE(w.store->calls().empty()) << id;
    }
}

TEST(SecretSave, TheWorkerWritesAnswersThenAsksForAFrame) {
    Worker w;
    // Two operations go in as one job and get one answer between them.
    auto reply = nc::save_secrets(w.service, "pump-3",
                                  {write(store::SecretKind::Password, "pw"), remove(store::SecretKind::KeyPassphrase)}, w.wake());
    const auto saved = secret_job_answer(reply);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(*saved);
    // The answer is sent before the frame is asked for, so the frame that is woken finds it
    // waiting.
    EXPECT_TRUE(w.frames.wait_for(1));
    EXPECT_EQ(w.store->value("opcua/pump-3/password"), "pw");
    EXPECT_EQ(reply.try_recv().status, hvx_core::RecvStatus::Disconnected) << "one answer, then the job is gone";

    w.store->refuse("write opcua/pump-3/password");
    auto refused = nc::save_secrets(w.service, "pump-3", {write(store::SecretKind::Password, "other")}, w.wake());
    const auto second = secret_job_answer(refused);
    ASSERT_TRUE(second);
    ASSERT_FALSE(*second);
    EXPECT_EQ(second->error(), "Could not save the secret: the keyring is locked");
    // The count runs on from the first save, so 2 means one more frame for this job.
    EXPECT_TRUE(w.frames.wait_for(2)) << "a failure asks for its frame too";
    // The refused write leaves the earlier value in place.
    EXPECT_EQ(w.store->value("opcua/pump-3/password"), "pw");

    // Removals alone are not waited for, and still run.
    w.store->save("opcua/pump-3/key-passphrase", "old");
    // Gives nothing back to wait on. The save queued behind it serves as the marker: once that is
    // answered, the removal has run.
    nc::remove_secrets(w.service, "pump-3", {remove(store::SecretKind::KeyPassphrase)});
    auto after = nc::save_secrets(w.service, "pump-4", {write(store::SecretKind::Password, "x")}, w.wake());
    ASSERT_TRUE(secret_job_answer(after));
    EXPECT_EQ(w.store->value("opcua/pump-3/key-passphrase"), std::nullopt) << "jobs run in their order";
}

// A save as the dialog holds it: the write job's answer and what to remove should it be given up.
struct HeldSave {
    hvx_core::Receiver<hvx_core::Status> reply;
    // Queues its removal when it is dropped, unless it was dismissed before. Assigning an empty
    // HeldSave replaces the members in their order, so the reply goes first and the removal is
    // queued after it.
    secrets::JobOnGiveUp given_up;
};

HeldSave held_save(Worker& w, std::string id, std::vector<SecretUpdate> ops, const opc_ui::store::Profile* saved = nullptr) {
    // Made before the save because it needs the id and the operations, which are moved away on the
    // next line. A null profile stands for a new connection that has nothing saved yet.
    secrets::JobOnGiveUp given_up = nc::removal_if_given_up(w.service, id, ops, saved);
    return {nc::save_secrets(w.service, std::move(id), std::move(ops), w.wake()), std::move(given_up)};
}

TEST(SecretSave, ASaveWhoseStoreHangsIsCancelledAndLeavesNoSecretBehind) {
    Worker w;
    // Held before the first save, so that its write is sure to get stuck.
    w.store->hold();
    auto first = held_save(w, "pump-3", {write(store::SecretKind::Password, "one")});
    // Fixes the starting point: the first job is in the store and the second can only be queued
    // behind it.
    ASSERT_TRUE(w.store->wait_until_inside()) << "the worker is stuck inside the store";
    auto second = held_save(w, "pump-4", {write(store::SecretKind::Password, "two")});

    // The window never waits: both look empty, then the user cancels and the saves go.
    const auto polled_at = std::chrono::steady_clock::now();
    EXPECT_EQ(first.reply.try_recv().status, hvx_core::RecvStatus::Empty);
    EXPECT_EQ(second.reply.try_recv().status, hvx_core::RecvStatus::Empty);
    // A generous limit that still tells a poll from a wait, since the store is held all this time
    // and a waiting call would not come back.
    EXPECT_LT(std::chrono::steady_clock::now() - polled_at, std::chrono::seconds(1));
    first = {};
    // Both saves are given up while the store is still held, so the worker cannot get to the
    // second job before its reply is gone.
    second = {};

    w.store->let_go();
    // A later job proves the worker got past both: the stuck write finished and was taken back, the
    // queued one wrote nothing because its save was given up before it ran.
    auto later = nc::save_secrets(w.service, "pump-5", {write(store::SecretKind::Password, "three")}, w.wake());
    const auto saved = secret_job_answer(later);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(*saved);
    EXPECT_EQ(w.store->value("opcua/pump-3/password"), std::nullopt) << "an orphan entry of a connection never saved";
    EXPECT_EQ(w.store->value("opcua/pump-5/password"), "three");
    // The queue held both writes, then the removals of pump-3 and pump-4, then pump-5. The pump-4
    // write is passed over, but its removal still runs, because it was queued without knowing
    // whether the write had taken place.
    EXPECT_EQ(w.store->calls(), (std::vector<std::string>{"write opcua/pump-3/password", "erase opcua/pump-3/password",
                                                          "erase opcua/pump-4/password", "write opcua/pump-5/password"}));
}

// What a save given up in the store takes back depends on the profile saved under its id: only
// the entries that profile does not use.
TEST(SecretSave, AGivenUpSaveRemovesOnlyWhatTheSavedProfileDoesNotUse) {
    // The saved login decides what is kept: a user login uses the password entry, a certificate
    // login the key passphrase.
    opc_ui::store::Profile user_login;
    user_login.login = opc_ui::store::UserName{"operator"};
    opc_ui::store::Profile certificate_login;
    certificate_login.login = opc_ui::store::Certificate{"own.der", "own.pem"};
    struct Case {
        const char* name;
        const opc_ui::store::Profile* saved;
        std::vector<SecretUpdate> ops;
        // The two entries as they should stand at the end, where none means that the entry is
        // gone.
        std::optional<std::string> password;
        std::optional<std::string> passphrase;
    };
    // In the third case "new" overwrites "old-pw" and is then removed, as the certificate login
    // has no use for it. The passphrase stays at "old-kp" because the save was given up during the
    // first operation, so the second was not carried out.
    const Case cases[] = {
        {"a new connection", nullptr, {write(store::SecretKind::Password, "new")}, std::nullopt, "old-kp"},
        {"an edit of the same login keeps its new password", &user_login,
         {write(store::SecretKind::Password, "new")}, "new", "old-kp"},
        {"an edit to a user login keeps the passphrase the saved profile uses", &certificate_login,
         {write(store::SecretKind::Password, "new"), remove(store::SecretKind::KeyPassphrase)}, std::nullopt, "old-kp"},
        {"an edit to a certificate login", &user_login,
         {write(store::SecretKind::KeyPassphrase, "new"), remove(store::SecretKind::Password)}, "old-pw", std::nullopt},
    };
    for (const Case& c : cases) {
        Worker w;
        // Both entries exist beforehand, which makes a kept value, a new one and a removed one
        // distinguishable.
        w.store->save("opcua/pump-3/password", "old-pw");
        w.store->save("opcua/pump-3/key-passphrase", "old-kp");
        w.store->hold();
        auto save = held_save(w, "pump-3", c.ops, c.saved);
        ASSERT_TRUE(w.store->wait_until_inside()) << c.name;
        // Given up while the write is inside the store, so it still completes and has to be dealt
        // with afterwards.
        save = {};
        w.store->let_go();
        // The removal has no reply of its own, so the flush is what shows that it has run.
        ASSERT_EQ(secrets::flush(w.service), secrets::FlushEnd::Done) << c.name;
        EXPECT_EQ(w.store->value("opcua/pump-3/password"), c.password) << c.name;
        EXPECT_EQ(w.store->value("opcua/pump-3/key-passphrase"), c.passphrase) << c.name;
    }
}

// An answer taken means the dialog goes on with the save: nothing is taken back.
TEST(SecretSave, AnAnsweredSaveTakesNothingBack) {
    Worker w;
    auto save = held_save(w, "pump-3", {write(store::SecretKind::Password, "pw")});
    ASSERT_TRUE(secret_job_answer(save.reply));
    // Without this, dropping the save on the next line would queue the removal of the password
    // just written.
    save.given_up.dismiss();
    save = {};
    ASSERT_EQ(secrets::flush(w.service), secrets::FlushEnd::Done);
    EXPECT_EQ(w.store->value("opcua/pump-3/password"), "pw");
    // The value alone could hide an erase followed by another write; the list of calls shows that
    // there was none.
    EXPECT_EQ(w.store->calls(), std::vector<std::string>{"write opcua/pump-3/password"});
}

TEST(SecretSave, ASaveGivenUpBeforeTheStoreCameWritesNothing) {
    auto service = std::make_shared<secrets::SecretService>();
    halvex_test::Frames frames;
    // The service has no store yet, so the job cannot run and stays pending until one is set.
    auto reply = nc::save_secrets(service, "pump-3", {write(store::SecretKind::Password, "pw")},
                                  [handle = frames.handle()] { handle.request(); });
    EXPECT_EQ(reply.try_recv().status, hvx_core::RecvStatus::Empty) << "no store yet: nothing answers";
    // Only the reply is dropped. No removal was prepared for this save, so no erase is expected in
    // the calls below either.
    reply = {};

    auto store = std::make_shared<HeldSecrets>();
    ASSERT_TRUE(service->store().set(store));
    // Queued behind the save given up, so its answer shows that the worker has passed that one. It
    // gives no wake callback, as the test waits on the reply itself.
    auto later = nc::save_secrets(service, "pump-4", {write(store::SecretKind::Password, "x")}, nullptr);
    ASSERT_TRUE(secret_job_answer(later));
    EXPECT_EQ(store->calls(), (std::vector<std::string>{"write opcua/pump-4/password"}));
}

TEST(SecretRead, TheFlaggedSecretsComeFromTheStoreTheOthersAsTyped) {
    struct Case {
        const char* name;
        nc::SavedSecretsRead read;
        // None and an empty text differ: a flagged secret that cannot be read gives none, while
        // one that is not flagged comes back as typed, even when that is "".
        std::optional<std::string> password;
        std::optional<std::string> passphrase;
        std::vector<std::string> calls;
    };
    // The two flags say which secrets to fetch from the store; the typed text is used for the
    // others.
    const auto typed = [](std::string id, std::string pw, std::string kp, bool read_pw, bool read_kp) {
        return nc::SavedSecretsRead{std::move(id), hvx_core::Secret(std::move(pw)), hvx_core::Secret(std::move(kp)),
                                    read_pw, read_kp};
    };
    const Case cases[] = {
        {"the saved password, the typed passphrase",
         typed("pump-3", "", "typed-kp", true, false),
         "saved-pw",
         "typed-kp",
         {"read opcua/pump-3/password"}},
        {"the saved passphrase, the typed password",
         typed("pump-3", "typed-pw", "", false, true),
         "typed-pw",
         "saved-kp",
         {"read opcua/pump-3/key-passphrase"}},
        {"nothing saved", typed("pump-9", "", "", true, false), std::nullopt, "", {"read opcua/pump-9/password"}},
        {"a read the store refuses", typed("locked", "", "", true, false), std::nullopt, "",
         {"read opcua/locked/password"}},
        {"both typed: the store is not asked", typed("pump-3", "a", "b", false, false), "a", "b", {}},
        {"an id that is no plain slug is not read", typed("../pump-3", "", "", true, true), std::nullopt, std::nullopt,
         {}},
    };
    for (const Case& c : cases) {
        Worker w;
        w.store->save("opcua/pump-3/password", "saved-pw");
        w.store->save("opcua/pump-3/key-passphrase", "saved-kp");
        w.store->save("opcua/locked/password", "never-read");
        // The entry exists, so the missing password in that case comes from the refusal and not
        // from an empty store.
        w.store->refuse("read opcua/locked/password");
        // Built anew from the constant table, as the call takes the request over.
        nc::SavedSecretsRead read{c.read.profile_id, c.read.typed_password, c.read.typed_key_passphrase,
                                  c.read.read_password, c.read.read_key_passphrase};
        auto reply = nc::read_saved_secrets(w.service, w.wake(), std::move(read));
        const auto use = secret_job_answer(reply);
        ASSERT_TRUE(use) << c.name;
        // Reveals the text for the comparison and keeps a missing secret apart from an empty one.
        const auto text = [](const std::optional<hvx_core::Secret>& s) {
            return s ? std::optional(s->reveal()) : std::nullopt;
        };
        EXPECT_EQ(text(use->password), c.password) << c.name;
        EXPECT_EQ(text(use->key_passphrase), c.passphrase) << c.name;
        // The entries saved above are not listed as calls, so an empty list means that the read
        // did not touch the store.
        EXPECT_EQ(w.store->calls(), c.calls) << c.name;
        // A frame is asked for in each case, also when the read fails or needs nothing from the
        // store.
        EXPECT_TRUE(w.frames.wait_for(1)) << c.name;
    }
}

}  // namespace
