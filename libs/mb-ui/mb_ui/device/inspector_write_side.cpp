// The inspector's write side and the register write's opening: the places where the coil switch,
// the value entry, the session's write list and the write dialog join the register table. The
// read side draws nothing here and opens nothing.
#include <mb_ui/device/inspector.hpp>

namespace mb_ui::device {

void write_side(tessel_ui::Ui&, const PageCtx&, const DeviceRef&, DeviceTab&, mb_core::RegisterKind, const RegisterRow&,
                InspectorOutcome&) {}

void open_register_write(const PageCtx&, const DeviceRef&, DeviceTab&, std::size_t) {}

}  // namespace mb_ui::device
