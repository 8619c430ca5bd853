// What the Modbus engine reaches of the user-interface side: the window's repaint handle and the
// application's secret store. Both exist only once the first frame has run, while the engine starts
// before it, so each sits in a cell that the plug-in fills once and never empties.
#pragma once

#include <mb_engine/environment.hpp>

#include <hvx_core/repaint.hpp>
#include <hvx_core/secret_store.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace mb_ui::plugin {

using hvx_core::SetOnce;
using hvx_core::RepaintCell;
using hvx_core::SecretCell;
using hvx_core::repaint_waker;

// "modbus/{id}/ssh-password", or "modbus/{id}/ssh-key-passphrase" for a key's passphrase.
std::string ssh_secret_name(std::string_view id, bool key_passphrase);

// The engine's SSH secret lookup over the cell: waits until the cell is filled (the engine's own
// limit bounds how long a connection attempt waits for it), then asks the store, every time anew.
// `limit` keeps a worker from waiting past the engine's interest.
mb_engine::transport::SecretLookup ssh_secret_source(std::shared_ptr<const SecretCell> cell,
                                                     std::chrono::milliseconds limit);

}  // namespace mb_ui::plugin
