#include "cert_fixtures.hpp"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

namespace opc_engine_test {

void OpensslFixtures::openssl(const std::vector<std::string>& args) const {
    std::vector<std::string> words{HVX_OPENSSL_PROGRAM};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Key generation chatters on stderr; only the exit status matters.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string dir = dir_.path().string();
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, words[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0) << "openssl could not be started";
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "openssl " << args.front() << " failed";
}

std::vector<std::uint8_t> OpensslFixtures::der_of(const std::string& pem_name) const {
    const std::string der_name = pem_name + ".der";
    openssl({"x509", "-in", pem_name, "-outform", "DER", "-out", der_name});
    const std::string bytes = hvx_test::read_text(dir_ / der_name);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void OpensslFixtures::write(const std::string& name, const std::string& text) const { hvx_test::write_text(dir_ / name, text); }

}  // namespace opc_engine_test
