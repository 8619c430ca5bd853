// The import half of the connections dialog without drawing: the preview rows of a file's
// profiles, the choices the user made on them, the password look-up before a replace, and the
// apply. The apply works on the store as one step: when the save is refused the store is put back
// as it was, and the secrets of ids replaced by another server are dropped only once the save
// went through.
#pragma once

#include <opc_ui/transfer/state.hpp>
#include <opc_ui/secrets/secrets.hpp>
#include <opc_ui/store/store.hpp>

#include <halvex/plugin_ctx.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace opc_ui::transfer {

// What the import works on; `store` none in a fixture run (nothing is saved there).
struct ImportContext {
    store::Store* store = nullptr;
    std::shared_ptr<secrets::SecretService> secrets;
    std::vector<halvex::PluginRequest>& toasts;
    std::function<void()> wake;
};

inline constexpr std::string_view fixture_notice = "This run shows the fixture: nothing is saved.";

// Whether `imported` would reach another server or log in otherwise than `saved`: its url,
// advertised endpoint, security policy or mode, or its login differ.
bool points_elsewhere(const store::Profile& saved, const store::Profile& imported);

// One selected row per profile in file order; conflicts only against a live store.
std::vector<PreviewRow> build_preview(std::vector<store::Profile> profiles, const store::Store* store);

// Every row's choice by id, selected or not; a later row of the same id wins.
Choices choices_of(const std::vector<PreviewRow>& rows);

// The ids whose saved password state the cache must know before the apply: replaced user-name
// connections the cache has not seen. A replace that drops the password needs no look-up.
std::vector<std::string> ids_to_check(const std::vector<store::Profile>& profiles, const Choices& choices,
                                      const store::Store& store, secrets::SecretService& secrets);

// The secret worker's look-up of those ids; answers true once the cache holds them.
secrets::SecretJob password_check_job(hvx_core::OneshotSender<bool> reply, std::vector<std::string> ids,
                                      std::function<void()> wake);

// Applies and saves; true when the store changed and was saved (the dialog then closes).
bool apply_import(TransferDialog& dialog, ImportContext& context, std::vector<store::Profile> profiles,
                  const Choices& choices);

// "Import N": starts the password look-up when one is needed, else applies at once; true when an
// apply happened and succeeded.
bool import_action(TransferDialog& dialog, ImportContext& context);

}  // namespace opc_ui::transfer
