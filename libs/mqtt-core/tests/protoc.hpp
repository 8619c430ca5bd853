// protoc (Debian's protobuf-compiler) as an independent reader of protobuf bytes.
#pragma once

#include <hvx_test/support.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace pb_test {

inline bool have_protoc() { return std::system("protoc --version > /dev/null 2>&1") == 0; }

// protoc --decode_raw's text for the bytes, or none when protoc is missing or refuses them.
inline std::optional<std::string> decode_raw(const std::vector<std::uint8_t>& bytes) {
    hvx_test::TempDir dir;
    const auto in = dir / "payload.bin";
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string cmd = "protoc --decode_raw < '" + in.string() + "' 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return std::nullopt;
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    return ::pclose(p) == 0 ? std::optional<std::string>(out) : std::nullopt;
}

}  // namespace pb_test
