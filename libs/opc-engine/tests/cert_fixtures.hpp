// Certificates made for the tests with the openssl command line, in a fresh folder per fixture.
#pragma once

#include <hvx_test/support.hpp>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace opc_engine_test {

class OpensslFixtures {
public:
    // Runs the openssl program with these arguments in the folder; fails the test on a non-zero exit.
    void openssl(std::initializer_list<std::string> args) const { openssl(std::vector<std::string>(args)); }
    void openssl(const std::vector<std::string>& args) const;
    // The DER bytes of a PEM certificate file in the folder.
    std::vector<std::uint8_t> der_of(const std::string& pem_name) const;
    void write(const std::string& name, const std::string& text) const;
    std::filesystem::path path(const std::string& name) const { return dir_ / name; }

private:
    hvx_test::TempDir dir_;
};

}  // namespace opc_engine_test
