/*
 * Puts the answer into a new channel before handing out its receiving end.
 */
#include "ready_answer.hpp"

namespace halvex::secrets {

hvx_core::Receiver<hvx_core::Status> ready_answer(hvx_core::Status answer) {
    auto [tx, rx] = hvx_core::channel<hvx_core::Status>();
    tx.send(std::move(answer));
    return std::move(rx);
}

}  // namespace halvex::secrets
