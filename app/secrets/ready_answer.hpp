// A receiving end that already holds the answer of the secret-service check, so that an answer known
// without probing arrives the same way a worker's answer would.
#pragma once

#include <hvx_core/channel.hpp>
#include <hvx_core/result.hpp>

namespace halvex::secrets {

// The first receive yields `answer`; every later one reports that the sender is gone.
hvx_core::Receiver<hvx_core::Status> ready_answer(hvx_core::Status answer);

}  // namespace halvex::secrets
