/*
 * Runs the certificate export and the watch list load and save on real files in temporary folders,
 * partly by direct calls and partly as background jobs. A job gets a starter, a waker and its
 * request; its answer comes back through a channel, and the waker asks for a new frame. The tests
 * block on recv() before they look at the files a job wrote, so they need no sleeps. The starter
 * is either the detached one or refuse(), which runs nothing and so leaves a closed channel.
 */
#include <opc_ui/trust/export_dialog.hpp>
#include <opc_ui/watch_list/flow.hpp>

#include <halvex_testing/frames.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/thread.hpp>
#include <hvx_test/log_capture.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <thread>

namespace {

namespace fs = std::filesystem;
namespace outcome = opc_ui::trust::export_outcome;
namespace job = opc_ui::job;
namespace watch_list = opc_ui::watch_list;
namespace wl = opc_core::watchlist;

// The function keeps its own handle, not the reference to `frames`, and a job calls it from its
// own thread.
std::function<void()> waker(halvex_test::Frames& frames) {
    return [handle = frames.handle()] { handle.request(); };
}

// Starts nothing, as when the system refuses a thread.
hvx_core::Status refuse(std::string, std::function<void()>) { return hvx_core::fail(std::string("Resource temporarily unavailable")); }

// Byte i is i * 7 + 3 modulo 256: 3, 10, 17 and so on, with byte 37 wrapping from 262 to 6. As 7
// is odd, the pattern repeats only after 256 bytes, so shifted or lost bytes show in a comparison.
std::vector<std::uint8_t> counting(std::size_t n) {
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t(i * 7 + 3);
    return out;
}

// Sorted because a directory iterator gives no fixed order. Folders are listed as well as files,
// without descending into them, so a leftover of either kind fails a comparison.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Expects text whose lines end in '\n' and drops that character. "a\n\nb\n" gives "a", "" and "b";
// an empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = text.find('\n', at);
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Base64 turns each started group of 3 bytes into 4 characters: 1000 bytes are 334 groups, so
// 1,336 characters. That is 20 lines of 64 (1,280) and a rest of 56, and the two armour lines make
// it 23.
TEST(CertificatePem, SixtyFourColumnsBetweenTheArmourLines) {
    const std::string pem = opc_ui::trust::pem_text(counting(1000));
    EXPECT_TRUE(pem.ends_with("-----END CERTIFICATE-----\n"));
    EXPECT_EQ(pem.find('\r'), std::string::npos);
    const auto lines = lines_of(pem);
    ASSERT_EQ(lines.size(), 23u) << "20 full lines and one of 56 characters: 1,336 in all";
    EXPECT_EQ(lines.front(), "-----BEGIN CERTIFICATE-----");
    for (std::size_t i = 1; i <= 20; ++i) EXPECT_EQ(lines[i].size(), 64u) << i;
    EXPECT_EQ(lines[21].size(), 56u);
    EXPECT_EQ(lines.back(), "-----END CERTIFICATE-----");
}

// Needs the openssl program. The key is new on each run, so the two texts are compared with each
// other and not with a stored one.
TEST(CertificatePem, ReadsBackWithOpenSsl) {
    hvx_test::TempDir dir;
    // The steps are joined with &&, so "made" is printed only when the folder change and the
    // certificate both succeeded.
    const auto out = hvx_test::command_output(
        "cd " + dir.path().string() +
        " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout k.pem -subj /CN=halvex-test -days 1 -outform DER"
        " -out c.der 2>/dev/null && echo made");
    ASSERT_EQ(out, "made\n") << "openssl makes a certificate";
    const std::string der = hvx_core::read_file(dir / "c.der").value();
    const std::vector<std::uint8_t> bytes(der.begin(), der.end());
    hvx_test::write_text(dir / "ours.pem", opc_ui::trust::pem_text(bytes));
    // OpenSSL parses the PEM and encodes it again. Equal text therefore covers the line width, the
    // armour lines and the final newline as well as the bytes.
    EXPECT_EQ(hvx_test::command_output("openssl x509 -in " + (dir / "ours.pem").string() + " -outform PEM"),
              opc_ui::trust::pem_text(bytes))
        << "OpenSSL reads our PEM and writes the same text back";
}

// The sequence builds on the files the earlier steps left: a first export, one stopped by existing
// files, one allowed to replace them, and one where half of the pair is gone.
TEST(CertificateExport, WritesBothFilesThenAsksBeforeReplacing) {
    hvx_test::TempDir dir;
    const std::string base = (dir / "ours").string();
    const auto der = counting(300);
    halvex_test::Frames frames;
    // Starts one export as a job and waits for its answer. If the channel closes without one, a
    // Failed outcome stands in, so the comparison fails instead of reading a value that is not
    // there.
    const auto run = [&](std::vector<std::uint8_t> bytes, bool replace) {
        // The path is given with ".pem" at its end, yet the outcomes name base.der and base.pem:
        // the ending is not doubled.
        auto rx = opc_ui::trust::start_certificate_export(job::detached_starter(), waker(frames),
                                                   {base + ".pem", std::move(bytes), replace});
        auto got = rx.recv();
        EXPECT_TRUE(got);
        return got ? *got.value : opc_ui::trust::ExportOutcome{outcome::Failed{"no answer"}};
    };
    EXPECT_EQ(run(der, false), opc_ui::trust::ExportOutcome(outcome::Written{base + ".der", base + ".pem"}));
    EXPECT_TRUE(frames.wait_for(1)) << "the answer asks for a frame";
    EXPECT_EQ(hvx_core::read_file(base + ".der").value(), std::string(der.begin(), der.end())) << "DER as it is";
    EXPECT_EQ(hvx_core::read_file(base + ".pem").value(), opc_ui::trust::pem_text(der));

    // Five bytes instead of 300, so an unwanted overwrite would show in the check of the DER file
    // below.
    EXPECT_EQ(run(counting(5), false), opc_ui::trust::ExportOutcome(outcome::Exists{{base + ".der", base + ".pem"}}));
    EXPECT_EQ(hvx_core::read_file(base + ".der").value(), std::string(der.begin(), der.end())) << "nothing changed";
    EXPECT_EQ(run(counting(5), true), opc_ui::trust::ExportOutcome(outcome::Written{base + ".der", base + ".pem"}));
    EXPECT_EQ(hvx_core::read_file(base + ".der").value().size(), 5u);

    fs::remove(base + ".der");
    // One file of the pair is enough to stop the export, and the answer names just that one. The
    // folder listing then shows that the missing DER file was not written either.
    EXPECT_EQ(run(der, false), opc_ui::trust::ExportOutcome(outcome::Exists{{base + ".pem"}}));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"ours.pem"}));
}

TEST(CertificateExport, PathMessagesAndSystemErrorsLeaveNoTemporaryFile) {
    hvx_test::TempDir dir;
    const std::string base = (dir / "c").string();
    // Called directly, without a thread or channel: the request is the same as for the job.
    EXPECT_EQ(opc_ui::trust::export_certificate({"relative/c", counting(3), false}),
              opc_ui::trust::ExportOutcome(outcome::Failed{"Type the full path, from the root of the disk."}));
    // A folder where the PEM file goes: its rename fails once the DER file is in place.
    fs::create_directories(base + ".pem");
    // `replace` is true, so the folder at c.pem does not end the export with Exists and the write
    // is really tried.
    const auto failed = opc_ui::trust::export_certificate({base, counting(3), true});
    ASSERT_TRUE(std::holds_alternative<outcome::Failed>(failed));
    EXPECT_TRUE(std::get<outcome::Failed>(failed).text.starts_with("Could not write the files: "))
        << std::get<outcome::Failed>(failed).text;
    // c.der stays because its rename came first; c.pem is the folder made above.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"c.der", "c.pem"})) << "no temporary file is left";
    EXPECT_TRUE(fs::is_directory(base + ".pem"));
}

// Writing in place, or through a temporary name anyone can guess, lets a link planted beside the
// export send its bytes into another file.
TEST(CertificateExport, ALinkPlantedBesideTheTargetsRedirectsNothing) {
    hvx_test::TempDir dir;
    const fs::path victim = dir / "victim";
    hvx_test::write_text(victim, "keep me");
    const std::string base = (dir / "c").string();
    // Three links to the same file: two at plain temporary names and one at the DER target itself.
    for (const char* planted : {".der.tmp", ".pem.tmp", ".der"}) fs::create_symlink(victim, base + planted);
    // With `replace` set, the link at c.der counts as something to replace and does not stop the
    // export.
    const auto written = opc_ui::trust::export_certificate({base, counting(3), true});
    EXPECT_TRUE(std::holds_alternative<outcome::Written>(written));
    EXPECT_EQ(hvx_test::read_text(victim), "keep me");
    EXPECT_FALSE(fs::is_symlink(base + ".der")) << "the link itself is replaced";
    EXPECT_EQ(hvx_core::read_file(base + ".der").value().size(), 3u);
}

// The item names its namespace by the alias "plant", so `namespaces` has to declare that alias for
// the list to be written. A test clears it to get a failing save.
wl::WatchList tanks() {
    wl::WatchList list;
    list.application_uri = "urn:plant:server";
    list.namespaces = {{"plant", "urn:plant"}};
    list.subscription_name = "Tanks";
    list.publishing_interval_ms = 500;
    list.items = {wl::WatchItem{wl::NodeRef{wl::NodeRef::Alias{"plant", std::string("Tank1.Level")}}, "Tank 1 level",
                                250, 5, std::nullopt}};
    return list;
}

TEST(WatchListJobs, SaveThenLoadInStartOrder) {
    hvx_test::TempDir dir;
    const fs::path target = dir / "plant.uawatch.yaml";
    // A link at the temporary name a fixed rule would give: the save must not write through it.
    hvx_test::write_text(dir / "victim", "keep me");
    fs::create_symlink(dir / "victim", dir / "plant.uawatch.yaml.tmp");
    halvex_test::Frames frames;
    watch_list::WatchJobs jobs;
    watch_list::save_watch_list(jobs, job::detached_starter(), waker(frames), {target, tanks()});
    ASSERT_EQ(jobs.size(), 1u);
    // A save is the first job, so it sits at index 0. Its reply has two layers: whether an answer
    // came at all, and in it either the written text or an error.
    auto saved = std::get<watch_list::WatchSave>(jobs[0]).reply.recv();
    ASSERT_TRUE(saved && *saved.value) << (saved ? saved.value->error() : "no answer");
    EXPECT_EQ(hvx_test::read_text(target), **saved.value) << "the reply is the text written";
    EXPECT_EQ(hvx_test::read_text(dir / "victim"), "keep me");

    watch_list::load_watch_list(jobs, job::detached_starter(), waker(frames), target.string());
    watch_list::load_watch_list(jobs, job::detached_starter(), waker(frames), (dir / "missing.uawatch.yaml").string());
    // The finished save is still in the list, so the loads are at 1 and 2.
    ASSERT_EQ(jobs.size(), 3u);
    auto& found = std::get<watch_list::WatchLoad>(jobs[1]);
    auto& missing = std::get<watch_list::WatchLoad>(jobs[2]);
    EXPECT_EQ(missing.path, (dir / "missing.uawatch.yaml").string());
    // The two loads run on threads of their own and may finish in either order. Each has its own
    // reply, so waiting for this one first works in both cases.
    auto loaded = found.reply.recv();
    ASSERT_TRUE(loaded && *loaded.value);
    EXPECT_EQ((*loaded.value)->list, tanks());
    auto failed = missing.reply.recv();
    // A failed load still sends an answer, with the error inside. A closed channel would instead
    // mean that the job never answered.
    ASSERT_TRUE(failed && !*failed.value);
    EXPECT_TRUE(failed.value->error().starts_with((dir / "missing.uawatch.yaml").string() + ": ")) << failed.value->error();
    // One request from the save and two from the loads, the failed one included.
    EXPECT_TRUE(frames.wait_for(3)) << "every job asks for a frame when it is done";
}

TEST(WatchListJobs, AFailedSaveNamesTheTargetAndLeavesNothingBehind) {
    hvx_test::TempDir dir;
    auto undeclared = tanks();
    undeclared.namespaces.clear();
    hvx_test::write_text(dir / "old.uawatch.yaml", "old");
    struct Case {
        fs::path target;
        wl::WatchList list;
    };
    // The first target lies in a folder that does not exist; the second list uses an alias it does
    // not declare, while its target already holds a file.
    const Case cases[] = {
        {dir / "no-folder" / "plant.uawatch.yaml", tanks()},
        {dir / "old.uawatch.yaml", undeclared},
    };
    for (const auto& c : cases) {
        const auto reply = watch_list::write_watch_list({c.target, c.list});
        ASSERT_FALSE(reply) << c.target;
        EXPECT_TRUE(reply.error().starts_with(c.target.string() + ": ")) << reply.error();
    }
    // Neither the missing folder nor a temporary file was created, and the old file keeps its
    // text.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"old.uawatch.yaml"});
    EXPECT_EQ(hvx_test::read_text(dir / "old.uawatch.yaml"), "old");
}

// A job that cannot start must not leave its page waiting: refuse() drops the work, the sender
// goes with it, and the receiver reads Disconnected. The entry is still added to the list with its
// path.
TEST(BackgroundJobs, AThreadThatDoesNotStartGivesOneWarningAndAClosedChannel) {
    hvx_test::LogCapture log("warn");
    watch_list::WatchJobs jobs;
    watch_list::load_watch_list(jobs, refuse, {}, "/somewhere/plant.uawatch.yaml");
    ASSERT_EQ(jobs.size(), 1u);
    auto& entry = std::get<watch_list::WatchLoad>(jobs[0]);
    EXPECT_EQ(entry.path, "/somewhere/plant.uawatch.yaml");
    EXPECT_EQ(entry.reply.try_recv().status, hvx_core::RecvStatus::Disconnected);
    // Read before the certificate export below is refused too, so the count of one covers the load
    // alone.
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u) << log.all();
    EXPECT_NE(lines[0].find("opc_ui::job: a background job did not start: Resource temporarily unavailable"),
              std::string::npos)
        << lines[0];

    auto cert = opc_ui::trust::start_certificate_export(refuse, {}, {"/x/c", counting(1), false});
    EXPECT_EQ(cert.try_recv().status, hvx_core::RecvStatus::Disconnected);
}

// The job returns the name of the thread it runs on, so the answer itself shows where the work was
// done.
TEST(BackgroundJobs, JobsRunOnNamedThreads) {
    halvex_test::Frames frames;
    auto rx = job::spawn<std::string>(job::detached_starter(), waker(frames), [] { return hvx_core::current_thread_name(); });
    EXPECT_EQ(rx.recv().value, "opc-job");
    EXPECT_EQ(rx.recv().status, hvx_core::RecvStatus::Disconnected) << "one result, then the sender is gone";
    EXPECT_TRUE(frames.wait_for(1));
}

}  // namespace
