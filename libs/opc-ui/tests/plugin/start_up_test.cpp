// What the plug-in's construction reads from the environment and how it starts its two threads:
// the bench variables, the machine's URN, the PKI folder of a run without a configuration folder,
// and the start-up errors when a thread cannot be started.
#include <opc_ui/simulator/bench_connection.hpp>
#include <opc_ui/trust/pki_folder.hpp>
#include <opc_ui/plugin/start_up.hpp>

#include <opc_engine/engine/engine.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using opc_ui::simulator::application_urn;
using opc_ui::simulator::bench_port;
using opc_ui::simulator::bench_security;
using opc_ui::simulator::bench_security_env;
using opc_ui::simulator::certificate_host;
using opc_ui::simulator::NodeName;
using opc_ui::simulator::parse_bench_port;
using opc_ui::simulator::parse_bench_security;
using opc_ui::trust::pki_folder;
using opc_ui::trust::PkiFolder;
using opc_ui::simulator::read_node_name;
using opc_ui::simulator::sim_port_env;
using opc_ui::plugin::Started;
using opc_ui::plugin::Starters;

// The plug-in's engine inputs with the certificate job run here, as the engine's thread runs it.
opc_engine::engine::StartInputs engine_inputs(const PkiFolder& pki, const NodeName& node, std::function<void()> wake) {
    auto inputs = opc_ui::plugin::deferred_engine_inputs(pki, node, std::move(wake));
    // The exchange empties the job in the inputs before it runs, so the inputs returned hold no
    // job and the certificate is made once. Without a job the inputs are returned as they came.
    if (auto job = std::exchange(inputs.own_certificate_job, nullptr))
        opc_engine::engine::take_own_certificate(inputs, job());
    return inputs;
}

TEST(BenchEnvironment, ThePortIsADecimalSixteenBitNumberElse4841) {
    struct Case {
        std::optional<std::string> value;
        std::uint16_t port;
    };
    // The whole text has to be a number with at most one plus sign: "+4850" counts, "++4850" and "
    // 4850" do not. "0" is a valid port and does not become the default, "00080" is read as
    // decimal 80, and 65536 is one above the largest value. "\xff" stands in a literal of its own
    // because the digits after it would otherwise be taken into the escape.
    const std::vector<Case> cases = {
        {std::nullopt, 4841}, {"", 4841},      {"+", 4841},    {"-", 4841},      {"65536", 4841},
        {"48a1", 4841},       {" 4850", 4841}, {"4850 ", 4841}, {"-4850", 4841}, {"++4850", 4841},
        {"\xff" "4850", 4841}, {"99999999999999999999", 4841},
        {"+4850", 4850},      {"4850", 4850},  {"0", 0},       {"65535", 65535}, {"00080", 80},
    };
    for (const Case& c : cases) {
        // Quotes tell an empty value from a missing one in the failure text.
        const auto shown = c.value ? "\"" + *c.value + "\"" : std::string("unset");
        EXPECT_EQ(parse_bench_port(c.value), c.port) << shown;
        // The lookup answers for one variable name only. If bench_port asked for another, it would
        // get nothing, return 4841 and fail the rows that expect a different port.
        EXPECT_EQ(bench_port([&](const char* name) {
                      return std::string_view(name) == sim_port_env ? c.value : std::nullopt;
                  }),
                  c.port)
            << shown << " from the environment";
    }
}

TEST(BenchEnvironment, OnlyTheExactWordEncryptedSecuresTheBenchConnection) {
    struct Case {
        std::optional<std::string> value;
        bool on;
    };
    // Another case, a space on either side or an extra byte at the end all leave security off, and
    // so does a missing value.
    const std::vector<Case> cases = {{"encrypted", true}, {"Encrypted", false}, {"encrypted ", false},
                                     {" encrypted", false}, {"", false},       {std::nullopt, false},
                                     {"ENCRYPTED", false}, {"encrypted\xff", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(parse_bench_security(c.value), c.on) << c.value.value_or("unset");
        // Only the "encrypted" row shows that the right variable is read, since a wrong name would
        // give no value and therefore false.
        EXPECT_EQ(bench_security([&](const char* name) {
                      return std::string_view(name) == bench_security_env ? c.value : std::nullopt;
                  }),
                  c.on);
    }
}

TEST(BenchEnvironment, TheUrnFallsBackToLocalhostWhileTheCertificateKeepsTheNameAsItIs) {
    struct Case {
        NodeName node;
        std::string urn;
        std::string certificate_host;
    };
    // "bad\xff" is not valid UTF-8. It gives the same result as an empty or missing name:
    // localhost in the URN and no host for the certificate.
    const std::vector<Case> cases = {
        {"plant-pc", "urn:plant-pc:halvex", "plant-pc"},
        {"", "urn:localhost:halvex", ""},
        {std::nullopt, "urn:localhost:halvex", ""},
        {"bad\xff", "urn:localhost:halvex", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(application_urn(c.node), c.urn) << c.urn;
        EXPECT_EQ(certificate_host(c.node), c.certificate_host) << c.urn;
    }
    // The real name differs from machine to machine, so the test only asks that there is one.
    ASSERT_TRUE(read_node_name());
}

TEST(PkiFolder, WithAConfigurationFolderItIsPkiInTheBaseFolder) {
    // The second argument is the parent for temporary folders; with a configuration folder given
    // it plays no part in the result.
    const auto folder = pki_folder(fs::path("/cfg"), "/tmp");
    EXPECT_EQ(folder.root, fs::path("/cfg/pki"));
    EXPECT_FALSE(folder.temporary);
    EXPECT_FALSE(folder.error);
}

TEST(PkiFolder, TwoRunsWithoutAConfigurationFolderGetTwoFreshOwnerOnlyFolders) {
    hvx_test::TempDir tmp;
    const auto first = pki_folder(std::nullopt, tmp.path());
    const auto second = pki_folder(std::nullopt, tmp.path());
    ASSERT_FALSE(first.error) << *first.error;
    ASSERT_FALSE(second.error) << *second.error;
    EXPECT_TRUE(first.temporary);
    EXPECT_NE(first.root, second.root);
    EXPECT_EQ(first.root.parent_path(), tmp.path());
    const std::string pid = std::to_string(::getpid());
    const std::string a = first.root.filename().string(), b = second.root.filename().string();
    ASSERT_TRUE(a.starts_with(fmt::format("opc-tessel-pki-{}-", pid))) << a;
    // The sequence numbers are consecutive whatever ran before in this process.
    const auto sequence = [&](const std::string& name) {
        // The prefix is cut off and the digits up to the next hyphen are the sequence number: with
        // process id 123, "opc-tessel-pki-123-7-x" gives 7.
        const std::string rest = name.substr(fmt::format("opc-tessel-pki-{}-", pid).size());
        return std::stoull(rest.substr(0, rest.find('-')));
    };
    EXPECT_EQ(sequence(b), sequence(a) + 1) << a << " " << b;
    for (const fs::path& root : {first.root, second.root}) {
        struct stat st{};
        // lstat does not follow links, so a symbolic link in place of the folder would fail the
        // directory check below.
        ASSERT_EQ(::lstat(root.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // The mask drops the file type bits, leaving the permissions: everything for the owner,
        // nothing for group and others.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << root;
        EXPECT_TRUE(fs::is_empty(root));
    }
}

TEST(PkiFolder, AFolderPlantedUnderTheNextNameIsNeverUsed) {
    hvx_test::TempDir tmp;
    const auto first = pki_folder(std::nullopt, tmp.path());
    ASSERT_FALSE(first.error);
    // Another local user could guess the next name from the process id and the sequence number.
    const std::string name = first.root.filename().string();
    const std::string prefix = fmt::format("opc-tessel-pki-{}-", ::getpid());
    // The search for the hyphen starts after the prefix, because the prefix contains hyphens
    // itself. If the first folder has sequence number 7, the planted one gets 8.
    const auto seq = std::stoull(name.substr(prefix.size(), name.find('-', prefix.size()) - prefix.size()));
    const fs::path planted = tmp / fmt::format("{}{}", prefix, seq + 1);
    // The planted folder has content and, further down, open permissions, so taking it over would
    // show in the checks for an empty folder and for owner-only access, even if the path
    // comparison missed it.
    fs::create_directories(planted / "trusted" / "certs");
    hvx_test::write_text(planted / "trusted" / "certs" / "attacker.der", "x");
    fs::permissions(planted, fs::perms::all);
    const auto second = pki_folder(std::nullopt, tmp.path());
    ASSERT_FALSE(second.error);
    EXPECT_NE(second.root, planted);
    EXPECT_TRUE(fs::is_empty(second.root));
    EXPECT_EQ(fs::status(second.root).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(PkiFolder, ATemporaryFolderThatCannotBeMadeIsReportedAndNeverRemovedLater) {
    hvx_test::TempDir tmp;
    // The parent folder does not exist, so nothing can be created below it. The result then
    // carries an error with the parent's path and is not marked as temporary.
    const auto folder = pki_folder(std::nullopt, tmp / "missing");
    ASSERT_TRUE(folder.error);
    EXPECT_TRUE(folder.error->starts_with("cannot create the PKI folders under " + (tmp / "missing").string()))
        << *folder.error;
    EXPECT_FALSE(folder.temporary);
}

TEST(EngineInputs, TheOwnCertificateIsMadeInThePkiFolderWithTheMachinesUrn) {
    hvx_test::TempDir tmp;
    // The helper has already run the certificate job when it returns, so both the result in the
    // inputs and the file on disk can be checked without an engine thread.
    const auto inputs = engine_inputs(PkiFolder{tmp / "pki", false, std::nullopt}, NodeName{"bench-pc"}, [] {});
    EXPECT_FALSE(inputs.own_certificate_error);
    EXPECT_EQ(inputs.application_uri, "urn:bench-pc:halvex");
    EXPECT_TRUE(inputs.own_certificate);
    EXPECT_FALSE(inputs.prepare_certificate) << "the engine does not make a second one";
    EXPECT_TRUE(fs::exists(tmp / "pki" / "own" / "cert.der"));
}

TEST(EngineInputs, WithoutAPkiFolderTheEngineStartsWithTheReasonQueued) {
    // The folder's error is expected to come through word for word as the certificate error, and
    // no certificate is made.
    const auto inputs = engine_inputs(PkiFolder{"/nowhere", false, "cannot create the PKI folders under /nowhere: x"},
                                      NodeName{"pc"}, [] {});
    EXPECT_EQ(inputs.own_certificate_error, "cannot create the PKI folders under /nowhere: x");
    EXPECT_FALSE(inputs.own_certificate);
    EXPECT_FALSE(inputs.prepare_certificate);
}

// The fixture outlives the locals of a test body, so an engine started there is destroyed before
// the temporary folder that its inputs point to.
struct StartFixture : ::testing::Test {
    hvx_test::TempDir tmp;
    opc_engine::engine::StartInputs inputs() const {
        opc_engine::engine::StartInputs in;
        in.pki_root = tmp / "pki";
        // The start tests are about threads, so the engine is told not to make a certificate.
        in.prepare_certificate = false;
        return in;
    }
};

TEST_F(StartFixture, WhenTheEngineCannotStartNoSimulatorIsStartedAndTheErrorNamesTheEngine) {
    Starters starters;
    // The engine starter reports failure through its result, whereas the bench starter in the next
    // test throws; start_threads has to turn both into a start_error.
    starters.engine = [](opc_engine::engine::StartInputs) -> hvx_core::Result<opc_engine::engine::EngineHandle> {
        return hvx_core::fail("Resource temporarily unavailable");
    };
    bool bench_asked = false;
    // The flag is needed because a null bench alone would not show whether the starter had been
    // called.
    starters.bench = [&](auto, auto, auto) -> std::unique_ptr<opc_engine::sim::BenchThread> {
        bench_asked = true;
        return nullptr;
    };
    // start_threads has no using declaration above; it is found through the namespaces of its
    // arguments' types.
    const Started started = start_threads(inputs(), 0, [] {}, starters);
    EXPECT_FALSE(started.engine);
    EXPECT_FALSE(started.bench);
    EXPECT_FALSE(started.bench_status);
    EXPECT_FALSE(bench_asked);
    EXPECT_EQ(started.start_error, "The engine did not start: Resource temporarily unavailable");
}

TEST_F(StartFixture, WhenTheSimulatorThreadCannotStartTheEngineStillRuns) {
    Starters starters;
    // Only the bench starter is replaced. The engine starter keeps its default, so a real engine
    // runs here.
    starters.bench = [](auto, auto, auto) -> std::unique_ptr<opc_engine::sim::BenchThread> {
        // This is the kind of exception std::thread throws when no thread can be made. Its what()
        // begins with "thread" and goes on with the system's own message, so the check below
        // compares only the start.
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread");
    };
    Started started = start_threads(inputs(), 0, [] {}, starters);
    ASSERT_TRUE(started.engine);
    EXPECT_FALSE(started.bench);
    EXPECT_FALSE(started.bench_status) << "nothing to wait for";
    ASSERT_TRUE(started.start_error);
    EXPECT_TRUE(started.start_error->starts_with(
        "The bench simulator did not start: the simulator's thread did not start: thread"))
        << *started.start_error;
}

TEST_F(StartFixture, TheBenchIsStartedOnLoopbackOnTheBenchPortAndReportsOnItsChannel) {
    // Both stay empty until the fake starter runs, so the assertion on the configuration also
    // proves that it was called.
    std::optional<opc_engine::sim::SimConfig> asked;
    std::optional<hvx_core::Sender<opc_engine::sim::BenchStatus>> status;
    Starters starters;
    starters.bench = [&](opc_engine::sim::SimConfig config, hvx_core::Sender<opc_engine::sim::BenchStatus> tx,
                         std::function<void()>) -> std::unique_ptr<opc_engine::sim::BenchThread> {
        asked = std::move(config);
        // The sender is kept outside the lambda so that the test can still report a status after
        // start_threads has returned.
        status = std::move(tx);
        // A null bench without an exception is not treated as a failed start: the status channel
        // is still there afterwards, unlike in the test above.
        return nullptr;
    };
    Started started = start_threads(inputs(), 4850, [] {}, starters);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->host, "127.0.0.1") << "the bench serves this computer only";
    EXPECT_EQ(asked->port, 4850);
    ASSERT_TRUE(started.bench_status);
    status->send(opc_engine::sim::BenchFailed{"x"});
    // try_recv does not wait, so the value must already be there. That shows the sender given to
    // the starter and the receiver in the result belong to the same channel.
    EXPECT_EQ(started.bench_status->try_recv().status, hvx_core::RecvStatus::Value);
}

TEST_F(StartFixture, AFreshEngineHandsOutRequestAndSubscriptionIdsFromOne) {
    // The default engine starter is taken from a fresh Starters, and the bench starter returns
    // null, so no simulator runs beside the engine.
    Started started = start_threads(inputs(), 0, [] {}, Starters{.engine = Starters{}.engine,
                                                               .bench = [](auto, auto, auto) { return nullptr; }});
    ASSERT_TRUE(started.engine) << started.start_error.value_or("");
    // The three kinds of id are counted separately: each first call gives 1, although the calls
    // follow one another on the same engine.
    EXPECT_EQ(started.engine->next_request_id().value, 1u);
    EXPECT_EQ(started.engine->next_sub_id().value, 1u);
    EXPECT_EQ(started.engine->next_conn_id().value, 1u);
    EXPECT_FALSE(started.start_error);
}

}  // namespace
