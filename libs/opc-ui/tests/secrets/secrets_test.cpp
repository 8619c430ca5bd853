/*
 * Checks how jobs queued with submit are run by a background worker once the service has a store,
 * and how their answers return through channels. Stores that record, refuse or block calls let a
 * test compare two results of one job: the reply it sends and the state it leaves in the cache for
 * a profile and secret kind. Tests about threading, order or shutdown hold the service in a
 * shared_ptr and go through submit or flush. Others call a job directly on a local service, which
 * runs it on the test's own thread, so its effects can be checked without waiting.
 */
#include "fixtures.hpp"
#include "held_secrets.hpp"

#include <opc_ui/secrets/secrets.hpp>

#include <halvex_testing/frames.hpp>

#include <hvx_core/thread.hpp>
#include <hvx_test/blocking_secrets.hpp>
#include <hvx_test/log_capture.hpp>

#include <gtest/gtest.h>

#include <thread>

namespace {

namespace secrets = opc_ui::secrets;
using secrets::SecretKind;
using opc_engine::UserIdentity;

using opc_ui_test::login_profile;

// The callback owns its copy of the handle, so it can travel into a job and be run from the
// worker's thread.
std::function<void()> secrets_waker(halvex_test::Frames& frames) {
    return [handle = frames.handle()] { handle.request(); };
}

// Submits a connect of `p` and waits for its reply.
opc_ui::live::ConnectReply connect(const std::shared_ptr<secrets::SecretService>& service, opc_ui::store::Profile p,
                                   halvex_test::Frames& frames) {
    // The job owns the only sender, so the wait below ends either with a reply or, if the job is
    // dropped unrun, with a closed channel. The service needs its store before this is called: a
    // connect job waits for one, and this thread would wait with it.
    auto [tx, rx] = hvx_core::oneshot<opc_ui::live::ConnectReply>();
    secrets::submit(service, secrets::connect_job(std::move(tx), std::move(p), secrets_waker(frames)));
    auto got = rx.recv();
    EXPECT_TRUE(got) << "the worker answers";
    // A closed channel yields a Refused with a text of its own, so there is no empty value to
    // dereference and the caller's comparison shows what happened.
    return got ? std::move(*got.value) : opc_ui::live::Refused{"no answer"};
}

// These names are where saved secrets are found again, so a changed format would leave existing
// entries unread. The other tests spell the names out as literals and depend on the same format.
TEST(SecretEntries, OneNamePerProfileAndKind) {
    EXPECT_EQ(secrets::entry_name("boiler-house", SecretKind::Password), "opcua/boiler-house/password");
    EXPECT_EQ(secrets::entry_name("boiler-house", SecretKind::KeyPassphrase), "opcua/boiler-house/key-passphrase");
}

// The kind of login decides which one entry is read: a user name needs the password, a certificate
// the key's passphrase. Found, missing and unreadable secrets each lead to a different reply or
// cached state.
TEST(SecretWorker, ConnectReadsTheLoginsSecretAndRecordsWhatItFound) {
    opc_ui_test::HeldSecrets store;
    store.save("opcua/u-saved/password", "s3cret");
    store.save("opcua/c-saved/key-passphrase", "k");
    // A refusal is keyed by the text of the call, verb and entry name, the same form in which
    // calls() lists them.
    store.refuse("read opcua/u-locked/password");
    auto service = std::make_shared<secrets::SecretService>();
    ASSERT_TRUE(service->store().set(&store));
    halvex_test::Frames frames;

    // The cached field is the state expected for the login's own kind after the connect.
    struct Case {
        const char* id;
        opc_ui::store::Login login;
        SecretKind kind;
        secrets::SecretState cached;
    };
    // The order matters: the checks after the loop pick replies by index, so replies[1] is u-none
    // and replies[4] is u-locked.
    const Case cases[] = {
        {"u-saved", opc_ui::store::UserName{"op"}, SecretKind::Password, secrets::SecretState::Present},
        {"u-none", opc_ui::store::UserName{"op"}, SecretKind::Password, secrets::SecretState::Absent},
        {"c-saved", opc_ui::store::Certificate{"/c.der", "/k.pem"}, SecretKind::KeyPassphrase, secrets::SecretState::Present},
        {"c-none", opc_ui::store::Certificate{"/c.der", "/k.pem"}, SecretKind::KeyPassphrase, secrets::SecretState::Absent},
        {"u-locked", opc_ui::store::UserName{"op"}, SecretKind::Password, secrets::SecretState::Unchecked},
    };
    std::vector<opc_ui::live::ConnectReply> replies;
    for (const auto& c : cases) {
        replies.push_back(connect(service, login_profile(c.login, c.id), frames));
        // Read right after the reply without further waiting, so the job has to record the state
        // before it answers.
        EXPECT_EQ(secrets::cached_state(*service, c.id, c.kind), c.cached) << c.id;
        // The kind this login does not use must stay Unchecked; recording it as Absent would claim
        // a read that was not made.
        const SecretKind other = c.kind == SecretKind::Password ? SecretKind::KeyPassphrase : SecretKind::Password;
        EXPECT_EQ(secrets::cached_state(*service, c.id, other), secrets::SecretState::Unchecked) << c.id << ": only one read";
    }
    // Five cases make five jobs, and each wakes once. This waits because the wake-up may come
    // after the reply that connect() returned on.
    EXPECT_TRUE(frames.wait_for(5)) << "each answer asks for a frame";

    EXPECT_EQ(std::get<UserIdentity::UserName>(std::get<opc_ui::live::Ready>(replies[0]).profile.identity.value).password,
              "s3cret");
    ASSERT_TRUE(std::holds_alternative<opc_ui::live::AskCredentials>(replies[1]))
        << "no stored password: the dialog opens, nothing is sent";
    EXPECT_EQ(std::get<opc_ui::live::AskCredentials>(replies[1]).profile_id, "u-none");
    EXPECT_EQ(std::get<UserIdentity::Certificate>(std::get<opc_ui::live::Ready>(replies[2]).profile.identity.value)
                  .passphrase,
              "k");
    // Unlike a missing password, a missing passphrase does not stop the connect: the profile is
    // Ready with an empty one.
    EXPECT_EQ(std::get<UserIdentity::Certificate>(std::get<opc_ui::live::Ready>(replies[3]).profile.identity.value)
                  .passphrase,
              "");
    // A failed read is neither present nor absent: the connect is refused with the store's reason,
    // and the cache stays Unchecked as the table expects.
    EXPECT_EQ(std::get<opc_ui::live::Refused>(replies[4]).text,
              "The saved secret could not be read: the keyring is locked");
}

TEST(SecretWorker, OneNamedThreadRunsEveryJob) {
    auto service = std::make_shared<secrets::SecretService>();
    hvx_core::MemorySecrets store;
    ASSERT_TRUE(service->store().set(&store));
    // A channel with a copyable sender, since both jobs report through it; a oneshot would carry
    // only one answer.
    auto [tx, rx] = hvx_core::channel<std::pair<std::string, std::thread::id>>();
    for (int i = 0; i < 2; ++i)
        secrets::submit(service, [tx](secrets::SecretService&) {
            tx.send({hvx_core::current_thread_name(), std::this_thread::get_id()});
        });
    const auto first = rx.recv().value;
    const auto second = rx.recv().value;
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->first, "opc-secrets");
    // Equal thread ids for two separate submits show that the second one reused the running
    // worker.
    EXPECT_EQ(first->second, second->second) << "the worker is started once";
    EXPECT_NE(first->second, std::this_thread::get_id());
}

// Submitting does not need a store. The worker holds the queue until one is set, then runs the
// jobs first in, first out.
TEST(SecretWorker, JobsWaitForTheStoreAndRunInTheirOrder) {
    opc_ui_test::HeldSecrets store;
    auto service = std::make_shared<secrets::SecretService>();
    halvex_test::Frames frames;
    auto [first_tx, first] = hvx_core::oneshot<secrets::Probe>();
    auto [second_tx, second] = hvx_core::oneshot<secrets::Probe>();
    secrets::submit(service, secrets::probe_job(std::move(first_tx), "a", secrets_waker(frames)));
    secrets::submit(service, secrets::probe_job(std::move(second_tx), "b", secrets_waker(frames)));
    // Nothing can answer before the store is there, and this thread was not held up.
    EXPECT_EQ(first.try_recv().status, hvx_core::RecvStatus::Empty);
    EXPECT_TRUE(store.calls().empty());

    // Saved before the store is handed over, because the waiting probes may start reading as soon
    // as set() returns or even earlier.
    store.save("opcua/b/key-passphrase", "pp");
    ASSERT_TRUE(service->store().set(&store));
    // A default Probe has both flags false: nothing is stored for a. For b the flags are password,
    // then passphrase, hence {false, true}.
    EXPECT_EQ(first.recv().value, secrets::Probe{});
    EXPECT_EQ(second.recv().value, (secrets::Probe{false, true}));
    // Each probe reads the password and then the passphrase, and both reads for a come before
    // those for b.
    EXPECT_EQ(store.calls(), (std::vector<std::string>{"read opcua/a/password", "read opcua/a/key-passphrase",
                                                        "read opcua/b/password", "read opcua/b/key-passphrase"}));
    EXPECT_EQ(secrets::cached_state(*service, "b", SecretKind::KeyPassphrase), secrets::SecretState::Present);
    EXPECT_EQ(secrets::cached_state(*service, "b", SecretKind::Password), secrets::SecretState::Absent);
}

TEST(SecretWorker, AProbeCountsAFailedReadAsAbsentAndKeepsItUnchecked) {
    opc_ui_test::HeldSecrets store;
    store.save("opcua/p/password", "pw");
    store.save("opcua/p/key-passphrase", "pp");
    store.refuse("read opcua/p/key-passphrase");
    secrets::SecretService service;
    ASSERT_TRUE(service.store().set(&store));
    auto [tx, rx] = hvx_core::oneshot<secrets::Probe>();
    // Called directly, the job has finished when this line ends, so try_recv is enough below. The
    // empty waker must be accepted by the job.
    secrets::probe_job(std::move(tx), "p", {})(service);
    EXPECT_EQ(rx.try_recv().value, (secrets::Probe{true, false}));
    EXPECT_EQ(secrets::cached_state(service, "p", SecretKind::Password), secrets::SecretState::Present);
    // The Probe can only say yes or no, so the refused read shows there as false. The cache keeps
    // the difference, so that a later dialog still asks for a probe.
    EXPECT_EQ(secrets::cached_state(service, "p", SecretKind::KeyPassphrase), secrets::SecretState::Unchecked);
}

TEST(SecretWorker, TheEditDialogProbesOnceThenReadsTheCache) {
    opc_ui_test::HeldSecrets store;
    store.save("opcua/e/password", "pw");
    auto service = std::make_shared<secrets::SecretService>();
    ASSERT_TRUE(service->store().set(&store));
    // With nothing cached, both kinds are shown as Absent and the last field asks the caller to
    // submit a probe.
    EXPECT_EQ(secrets::dialog_states(*service, "e"), (secrets::DialogStates{secrets::SecretState::Absent, secrets::SecretState::Absent, true}));
    auto [tx, rx] = hvx_core::oneshot<secrets::Probe>();
    secrets::submit(service, secrets::probe_job(std::move(tx), "e", {}));
    EXPECT_EQ(rx.recv().value, (secrets::Probe{true, false}));
    EXPECT_EQ(secrets::dialog_states(*service, "e"),
              (secrets::DialogStates{secrets::SecretState::Present, secrets::SecretState::Absent, false}));
    // One kind known is not enough.
    secrets::set_cached_state(*service, "half", SecretKind::Password, secrets::SecretState::Present);
    // The password is known but the passphrase is still Unchecked, so the dialog has to probe
    // again.
    EXPECT_TRUE(secrets::dialog_states(*service, "half").probe);
}

TEST(SecretWorker, AHangingStoreNeverHoldsUpTheCache) {
    auto probe = std::make_shared<hvx_test::StoreProbe>();
    auto service = std::make_shared<secrets::SecretService>();
    ASSERT_TRUE(service->store().set(std::make_shared<hvx_test::BlockingSecrets>(probe)));
    // Seeded with Absent so that the change to Present at the end can only come from the read.
    secrets::set_cached_state(*service, "x", SecretKind::Password, secrets::SecretState::Absent);
    auto [tx, rx] = hvx_core::oneshot<opc_ui::live::ConnectReply>();
    secrets::submit(service, secrets::connect_job(std::move(tx), login_profile(opc_ui::store::UserName{"op"}, "x"), {}));
    // Without this wait the cache could be queried before the worker has entered the store, and
    // the check would prove nothing.
    ASSERT_TRUE(probe->wait_until_reading());
    // This would hang if the service kept the cache locked during a store call, and with it any
    // interface code that asks for a state.
    EXPECT_EQ(secrets::cached_state(*service, "x", SecretKind::Password), secrets::SecretState::Absent)
        << "answered while the read waits in the store";
    // The read has to be let go before the blocking recv below, or both threads would wait
    // forever.
    probe->release();
    EXPECT_TRUE(std::holds_alternative<opc_ui::live::Ready>(*rx.recv().value));
    EXPECT_EQ(secrets::cached_state(*service, "x", SecretKind::Password), secrets::SecretState::Present);
}

TEST(RemoveProfileSecrets, EachEntryIsTriedOnItsOwnAndEachFailureLogged) {
    struct Case {
        const char* what;
        std::vector<std::string> refused;
        std::size_t warnings;
    };
    const Case cases[] = {
        {"the password cannot be removed", {"erase opcua/gone/password"}, 1},
        {"the passphrase cannot be removed", {"erase opcua/gone/key-passphrase"}, 1},
        {"neither can", {"erase opcua/gone/password", "erase opcua/gone/key-passphrase"}, 2},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so the count of warnings covers that case alone.
        hvx_test::LogCapture log("warn");
        opc_ui_test::HeldSecrets store;
        store.save("opcua/gone/password", "pw");
        store.save("opcua/gone/key-passphrase", "pp");
        for (const auto& r : c.refused) store.refuse(r);
        secrets::SecretService service;
        ASSERT_TRUE(service.store().set(&store));
        // Run on this thread, so the calls, the cache and the log are complete when it returns.
        opc_ui::store::remove_profile_secrets("gone")(service);

        // Holds in the first case too, where the password's erase fails: the passphrase is still
        // tried.
        EXPECT_EQ(store.calls(), (std::vector<std::string>{"erase opcua/gone/password", "erase opcua/gone/key-passphrase"}))
            << c.what << ": both are tried";
        for (const auto kind : {SecretKind::Password, SecretKind::KeyPassphrase}) {
            const auto name = secrets::entry_name("gone", kind);
            const bool refused = std::find(c.refused.begin(), c.refused.end(), "erase " + name) != c.refused.end();
            // A refused entry keeps its value, an erased one has none, so having a value must
            // equal having been refused.
            EXPECT_EQ(store.value(name).has_value(), refused) << c.what << ": " << name;
            // Only a successful erase proves absence. After a failed one the state falls back to
            // Unchecked, so the next look reads the store again.
            EXPECT_EQ(secrets::cached_state(service, "gone", kind), refused ? secrets::SecretState::Unchecked : secrets::SecretState::Absent)
                << c.what << ": " << name;
        }
        // The searched text stops before the kind, so one pattern counts the warnings for both
        // entries: 1, 1 and 2 over the three cases.
        const auto warnings = log.matching("could not remove the secrets of a deleted profile: cannot erase opcua/gone/");
        EXPECT_EQ(warnings.size(), c.warnings) << c.what << "\n" << log.all();
        for (const auto& w : warnings) {
            EXPECT_NE(w.find("opc_ui::store"), std::string::npos) << w;
            EXPECT_NE(w.find("profile=\"gone\""), std::string::npos) << w;
        }
    }
}

TEST(RemoveProfileSecrets, EntriesThatWereNeverSavedCountAsRemoved) {
    hvx_test::LogCapture log("warn");
    secrets::SecretService service;
    hvx_core::MemorySecrets store;
    ASSERT_TRUE(service.store().set(&store));
    // The store is empty, so both erases meet a missing entry. That has to count as success: no
    // warning, and both kinds recorded as Absent.
    opc_ui::store::remove_profile_secrets("never")(service);
    EXPECT_TRUE(log.lines().empty()) << log.all();
    EXPECT_EQ(secrets::cached_state(service, "never", SecretKind::Password), secrets::SecretState::Absent);
    EXPECT_EQ(secrets::cached_state(service, "never", SecretKind::KeyPassphrase), secrets::SecretState::Absent);
}

TEST(SecretWorker, AWorkerThatDidNotStartDropsEveryJobUnrun) {
    hvx_test::LogCapture log("warn");
    int starts = 0;
    // Replaces the function that starts the thread. It reports a failure and discards the body, so
    // no worker exists to take jobs.
    auto service = std::make_shared<secrets::SecretService>([&](std::string name, std::function<void()>) {
        ++starts;
        EXPECT_EQ(name, "opc-secrets");
        return hvx_core::Status(hvx_core::fail(std::string("Resource temporarily unavailable")));
    });
    opc_ui_test::HeldSecrets store;
    ASSERT_TRUE(service->store().set(&store));
    for (int i = 0; i < 2; ++i) {
        auto [tx, rx] = hvx_core::oneshot<opc_ui::live::ConnectReply>();
        secrets::submit(service, secrets::connect_job(std::move(tx), login_profile(opc_ui::store::UserName{"op"}), {}));
        // The job is destroyed with its sender, which closes the channel. A caller waiting for a
        // reply is thus released instead of hanging.
        EXPECT_EQ(rx.try_recv().status, hvx_core::RecvStatus::Disconnected) << "closed at once";
    }
    // The failure is remembered: the second submit drops its job without another attempt, which is
    // also why the log has a single warning.
    EXPECT_EQ(starts, 1) << "the worker is started once per service";
    EXPECT_TRUE(store.calls().empty());
    EXPECT_EQ(log.matching("the secret worker did not start: Resource temporarily unavailable").size(), 1u) << log.all();
}

TEST(SecretWorker, JobsLeftWhenTheServiceGoesAreDroppedUnrun) {
    std::function<void()> worker;
    // Keeps the worker's body instead of running it, so the job stays queued until the test
    // decides to run the worker.
    auto service = std::make_shared<secrets::SecretService>([&](std::string, std::function<void()> body) {
        worker = std::move(body);
        return hvx_core::ok();
    });
    opc_ui_test::HeldSecrets store;
    ASSERT_TRUE(service->store().set(&store));
    auto [tx, rx] = hvx_core::oneshot<opc_ui::live::ConnectReply>();
    secrets::submit(service, secrets::connect_job(std::move(tx), login_profile(opc_ui::store::UserName{"op"}), {}));
    // Drops the last reference while the job is still queued. The kept body must not own the
    // service, or the job would run later, since a store is set.
    service.reset();
    ASSERT_TRUE(worker);
    // The join returns only if the body ends by itself; one that waited for more jobs would hang
    // here.
    std::thread(std::move(worker)).join();  // the worker finds its service gone and ends
    EXPECT_EQ(rx.try_recv().status, hvx_core::RecvStatus::Disconnected);
    EXPECT_TRUE(store.calls().empty());
}

// The flush at exit answers once every job queued before it has run; it waits for the store only
// through those jobs, so with none queued it answers at once, store or not.
TEST(SecretFlush, AnswersOnceTheJobsQueuedBeforeHaveRun) {
    using namespace std::chrono_literals;
    opc_ui_test::HeldSecrets store;
    auto service = std::make_shared<secrets::SecretService>();
    // No store is set and no job is queued, so the flush has nothing to wait for.
    EXPECT_EQ(secrets::flush(service), secrets::FlushEnd::Done) << "the worker started only to flush";

    auto [tx, rx] = hvx_core::oneshot<secrets::Probe>();
    secrets::submit(service, secrets::probe_job(std::move(tx), "a", {}));
    // Timing out gives up only the wait. The probe stays queued and runs once the store is set, as
    // the next flush shows.
    EXPECT_EQ(secrets::flush(service, 20ms), secrets::FlushEnd::TimedOut) << "the probe before it waits for the store";
    ASSERT_TRUE(service->store().set(&store));
    EXPECT_EQ(secrets::flush(service), secrets::FlushEnd::Done);
    // try_recv does not wait, so a value here means the probe had answered before flush returned.
    EXPECT_EQ(rx.try_recv().status, hvx_core::RecvStatus::Value) << "the probe ran before the flush answered";
}

TEST(SecretFlush, AStoreStuckInACallIsGivenUpAfterTheLimit) {
    using namespace std::chrono_literals;
    auto probe = std::make_shared<hvx_test::StoreProbe>();
    auto service = std::make_shared<secrets::SecretService>();
    ASSERT_TRUE(service->store().set(std::make_shared<hvx_test::BlockingSecrets>(probe)));
    auto [tx, rx] = hvx_core::oneshot<opc_ui::live::ConnectReply>();
    secrets::submit(service, secrets::connect_job(std::move(tx), login_profile(opc_ui::store::UserName{"op"}, "x"), {}));
    // Makes sure the worker is inside the store's read, so the time-out below comes from a stuck
    // call and not from a job yet to start.
    ASSERT_TRUE(probe->wait_until_reading());
    EXPECT_EQ(secrets::flush(service, 20ms), secrets::FlushEnd::TimedOut);
    probe->release();
    // After the release this flush waits behind the connect job, so Done implies that the connect
    // has finished and its reply is there.
    EXPECT_EQ(secrets::flush(service), secrets::FlushEnd::Done);
    EXPECT_TRUE(rx.try_recv()) << "the stuck read had finished";
}

TEST(SecretFlush, AWorkerThatDidNotStartEndsTheWaitAtOnce) {
    using namespace std::chrono_literals;
    hvx_test::LogCapture log("warn");
    // With the start failing, the flush's own job is dropped like any other, and its closed
    // channel ends the wait.
    auto service = std::make_shared<secrets::SecretService>([](std::string, std::function<void()>) {
        return hvx_core::Status(hvx_core::fail(std::string("Resource temporarily unavailable")));
    });
    // A limit no run of the test reaches: the answer is the closed channel, not the clock.
    EXPECT_EQ(secrets::flush(service, 1h), secrets::FlushEnd::WorkerGone);
    EXPECT_EQ(log.matching("the secret worker did not start: Resource temporarily unavailable").size(), 1u) << log.all();
}

}  // namespace
