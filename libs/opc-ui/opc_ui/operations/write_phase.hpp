// Where a write dialog's or a call dialog's request stands: the dialog asks (Requested), the
// operation pass sends it (Sent) and ends it (Finished); the dialog decides what follows.
#pragma once

#include <cstdint>

namespace opc_ui::operations {

enum class WritePhase : std::uint8_t { Editing = 0, Requested = 1, Sent = 2, Finished = 3 };

}  // namespace opc_ui::operations
