// The standard output of a shell command (tshark reading a capture), for tests.
#pragma once

#include <string>

namespace mqtt_engine_test {

std::string command_output(const std::string& command);

}  // namespace mqtt_engine_test
