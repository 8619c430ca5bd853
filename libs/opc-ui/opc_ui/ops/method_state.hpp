// What the operations keep for calling a method: its facts, its call form and the open call dialog.
#pragma once

namespace opc_ui::ops {

struct MethodFacts {};
struct CallForm {};
struct CallDialogState {};

}  // namespace opc_ui::ops
