// What the operations keep for writing a node: the facts of its write target, the open write
// dialog's request and the history of finished writes.
#pragma once

namespace opc_ui::ops {

struct WriteTargetFacts {};
struct WriteDialogState {};
struct WriteRecord {};

}  // namespace opc_ui::ops
