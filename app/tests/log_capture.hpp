// The app tests' name for the shared log capture.
#pragma once

#include <hvx_test/log_capture.hpp>

namespace halvex_test {

using hvx_test::LogCapture;

}  // namespace halvex_test
