// The file dialog against a real session bus: a private dbus-daemon and the tests' own portal
// service on it, so the match rule, the Request object's Response signal and the URI decoding all
// run for real.
#include "../file_dialog/file_dialog.hpp"
#include "../file_dialog/pick_path.hpp"
#include "desktop/session_bus.hpp"
#include "desktop/test_portal.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <stop_token>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fd = halvex::file_dialog;
using halvex_test::TestPortal;

// Gives each test its own bus with its own portal. The bus is declared before the portal, so the
// portal is destroyed first, while the bus still exists.
class Portal : public testing::Test {
protected:
    void SetUp() override {
        if (bus_.address().empty()) GTEST_SKIP() << "dbus-daemon could not be started: " << bus_.error();
        portal_.emplace(bus_.address());
        ASSERT_EQ(portal_->error(), "");
    }

    // Stands in for the process environment, so the dialog code finds the private bus and not the
    // session bus of the machine. The address is copied into the lookup, which may therefore
    // outlive this call.
    hvx_core::EnvLookup env() const {
        return [address = bus_.address()](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "DBUS_SESSION_BUS_ADDRESS") return address;
            return std::nullopt;
        };
    }

    // A dialog whose answer is lost is closed after 10 s, so the test fails instead of waiting on.
    fd::Answer pick(fd::DialogRequest request) {
        // The save flag is set afterwards because it depends on the request that was just moved
        // in: a suggested file name such as "tags.csv" makes it a save dialog, no name makes it an
        // open dialog.
        fd::PathRequest path_request{std::move(request), false};
        path_request.save = path_request.dialog.file_name.has_value();
        std::stop_source give_up;
        // Watches over the blocking call below. When pick_path returns, the destructor of the
        // jthread requests a stop and joins, which wakes the wait at once. It refers to give_up,
        // so it has to be declared after it.
        std::jthread bound([&give_up](std::stop_token answered) {
            std::mutex mutex;
            std::condition_variable_any never;
            std::unique_lock lock(mutex);
            // The predicate is always false, so only the stop request or the 10 s end the wait.
            // The check after it tells the two apart.
            never.wait_for(lock, answered, 10s, [] { return false; });
            if (!answered.stop_requested()) give_up.request_stop();
        });
        return fd::pick_path(path_request, give_up.get_token(), env());
    }

    halvex_test::TestSessionBus bus_;
    std::optional<TestPortal> portal_;
};

TEST_F(Portal, OpenDialogGivesTheChosenFile) {
    portal_->set_behaviour({.response = 0, .uris = {"file:///home/op/Plant%20floor.hvx.yaml"}});
    // One extension comes without a leading dot and one with it; both must end up as a pattern
    // with a single dot after the star, "*.hvx.yaml" and "*.yml".
    auto answer = pick({"Open a project", {}, {}, {"Halvex projects", {"hvx.yaml", ".yml"}}});
    ASSERT_TRUE(answer) << answer.error();
    // The answer has two layers: the outer one says whether the dialog worked, the inner one
    // whether a file was chosen.
    ASSERT_TRUE(*answer);
    EXPECT_EQ(answer->value(), "/home/op/Plant floor.hvx.yaml");

    auto calls = portal_->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "OpenFile");
    EXPECT_EQ(calls[0].title, "Open a project");
    EXPECT_EQ(calls[0].parent_window, "");
    ASSERT_TRUE(calls[0].handle_token);
    EXPECT_FALSE(calls[0].current_name);
    ASSERT_EQ(calls[0].filters.size(), 1u);
    EXPECT_EQ(calls[0].filters[0].first, "Halvex projects");
    using Pattern = std::pair<std::uint32_t, std::string>;
    // In the portal's filter format the number 0 marks a glob pattern, where 1 would mark a MIME
    // type.
    EXPECT_EQ(calls[0].filters[0].second, (std::vector<Pattern>{{0, "*.hvx.yaml"}, {0, "*.yml"}}));
}

TEST_F(Portal, SaveDialogSuggestsTheNameAndFolder) {
    hvx_test::TempDir folder;
    // The portal answers with another name than the suggested "tags.csv", so the test can tell the
    // user's choice from the suggestion.
    portal_->set_behaviour({.response = 0, .uris = {"file://" + (folder / "export.csv").string()}});
    auto answer = pick({"Export tags", "tags.csv", folder.path(), {"CSV", {}}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->value(), folder / "export.csv");
    auto calls = portal_->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "SaveFile");
    EXPECT_EQ(calls[0].current_name, "tags.csv");
    EXPECT_EQ(calls[0].current_folder, folder.path().string());
    EXPECT_TRUE(calls[0].current_folder_terminated) << "the folder travels NUL-terminated";
    EXPECT_TRUE(calls[0].filters.empty()) << "no extensions, no filter";
}

TEST_F(Portal, CancelledAndFailedDialogs) {
    // The portal defines response 0 as success, 1 as cancelled by the user and 2 as ended in some
    // other way. Cancelling is no error: the outer layer holds and the inner one is empty.
    portal_->set_behaviour({.response = 1});
    auto cancelled = pick({"Open a project", {}, {}, {}});
    ASSERT_TRUE(cancelled) << cancelled.error();
    EXPECT_FALSE(*cancelled) << "a cancelled dialog completes with nothing";

    portal_->set_behaviour({.response = 1});
    auto cancelled_save = pick({"Save the project", "untitled.hvx.yaml", {}, {}});
    ASSERT_TRUE(cancelled_save) << cancelled_save.error();
    EXPECT_FALSE(*cancelled_save);

    portal_->set_behaviour({.response = 2});
    auto failed = pick({"Open a project", {}, {}, {}});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "The file dialog failed");

    // The response reports success, yet the result is an error because a path can only be made
    // from a file address.
    portal_->set_behaviour({.response = 0, .uris = {"sftp://host/x"}});
    auto remote = pick({"Open a project", {}, {}, {}});
    ASSERT_FALSE(remote);
    EXPECT_EQ(remote.error(), "The file dialog chose an address that is not a local file: sftp://host/x");
}

TEST_F(Portal, AnswersThatComeEarlyOrOnAnotherPathArrive) {
    portal_->set_behaviour({.response = 0, .uris = {"file:///tmp/early"}, .response_before_reply = true});
    auto early = pick({"Open", {}, {}, {}});
    ASSERT_TRUE(early) << early.error();
    EXPECT_EQ(early->value(), "/tmp/early") << "subscribed before the call, so an early answer is heard";

    // Here the portal uses a request path of its own instead of the one expected from the handle
    // token, so the dialog code has to listen on that path too.
    portal_->set_behaviour({.response = 0, .uris = {"file:///tmp/legacy"}, .own_request_path = true});
    auto legacy = pick({"Open", {}, {}, {}});
    ASSERT_TRUE(legacy) << legacy.error();
    EXPECT_EQ(legacy->value(), "/tmp/legacy");
}

TEST_F(Portal, SpawnedDialogAnswersOnTheChannelAndDropsABadStartFolder) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "a-file", "not a folder");
    portal_->set_behaviour({.response = 0, .uris = {"file:///tmp/chosen.json"}});
    // The counter is atomic because the handle may be called from the dialog's thread while the
    // test reads it.
    std::atomic<int> repaints{0};
    hvx_core::RepaintHandle repaint([&] { ++repaints; });

    for (const auto& start : {dir / "a-file", dir / "missing"}) {
        auto rx = fd::spawn(repaint, {"Import connections", {}, start, {"JSON", {"json"}}}, env());
        // spawn takes no stop token, so this wait carries the time limit that pick gives the other
        // tests.
        auto answer = rx.recv_for(10s);
        ASSERT_TRUE(answer) << "no answer from the dialog thread";
        ASSERT_TRUE(*answer.value) << answer.value->error();
        EXPECT_EQ(answer.value->value(), "/tmp/chosen.json");
    }
    auto calls = portal_->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[0].current_folder) << "a start folder that names a file is dropped";
    EXPECT_FALSE(calls[1].current_folder) << "a start folder that does not exist is dropped";
    // The shutdown comes before the count because a wake may follow its answer, and because the
    // callback refers to a local variable of this test.
    EXPECT_TRUE(fd::shutdown(5s));
    EXPECT_GE(repaints.load(), 2) << "each answer wakes the window";
}

TEST_F(Portal, ShutdownClosesAnOpenDialogWithinTheBound) {
    portal_->set_behaviour({.answer = false});  // the user leaves the dialog open
    auto rx = fd::spawn(hvx_core::RepaintHandle{}, {"Open a project", {}, {}, {}}, env());
    // Without this wait the shutdown could come before the portal has been called, and there would
    // be no open dialog to close.
    ASSERT_TRUE(portal_->wait_for_calls(1, 10s));
    EXPECT_EQ(rx.try_recv().status, hvx_core::RecvStatus::Empty) << "still waiting for the user";

    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(fd::shutdown(5s));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    ASSERT_TRUE(portal_->wait_for_close(5s)) << "the portal was asked to close the dialog";
    auto calls = portal_->calls();
    // The path of the closed request contains the handle token of the call, which shows that this
    // very dialog was closed.
    EXPECT_NE(portal_->closed()[0].find(*calls[0].handle_token), std::string::npos);
    // No waiting here: the answer must already be on the channel once shutdown has returned true.
    auto answer = rx.try_recv();
    ASSERT_TRUE(answer);
    // A dialog closed by the shutdown gives an error, unlike one cancelled by the user, which
    // gives an empty answer.
    ASSERT_FALSE(*answer.value);
    EXPECT_EQ(answer.value->error(), "The file dialog was closed");
}

// Does not use the fixture, because that would start a portal on the bus. The empty stop token can
// never be stopped, so these calls have to fail by themselves.
TEST(PortalMissing, ABusWithoutAPortal) {
    halvex_test::TestSessionBus bus;
    if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon could not be started: " << bus.error();
    auto answer = fd::pick_path({{"Open a project", {}, {}, {}}, false}, {},
                                [&](const char* name) -> std::optional<std::string> {
                                    if (std::string_view(name) == "DBUS_SESSION_BUS_ADDRESS") return bus.address();
                                    return std::nullopt;
                                });
    ASSERT_FALSE(answer);
    EXPECT_TRUE(answer.error().starts_with("No desktop portal (")) << answer.error();

    // The first call reaches a bus on which no portal answers, this one does not even reach a bus.
    // Both must give an error with the same beginning.
    auto unreachable = fd::pick_path({{"Open a project", {}, {}, {}}, false}, {},
                                     [&](const char* name) -> std::optional<std::string> {
                                         if (std::string_view(name) == "DBUS_SESSION_BUS_ADDRESS")
                                             return "unix:path=" + (bus.dir() / "no-such-socket").string();
                                         return std::nullopt;
                                     });
    ASSERT_FALSE(unreachable);
    EXPECT_TRUE(unreachable.error().starts_with("No desktop portal (")) << unreachable.error();
}

}  // namespace
