// A toast's title, body and icon as one value that compares and prints, for the contract's
// ShowToast has no equality of its own.
#pragma once

#include <halvex/plugin_ctx.hpp>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace opc_ui_test {

using ToastFields = std::tuple<std::string, std::string, std::string>;

inline ToastFields toast_fields(const halvex::request::ShowToast& toast) { return {toast.title, toast.body, toast.icon}; }

inline std::vector<ToastFields> toast_fields(const std::vector<halvex::request::ShowToast>& toasts) {
    std::vector<ToastFields> out;
    for (const auto& toast : toasts) out.push_back(toast_fields(toast));
    return out;
}

inline std::optional<ToastFields> toast_fields(const std::optional<halvex::request::ShowToast>& toast) {
    if (!toast) return std::nullopt;
    return toast_fields(*toast);
}

}  // namespace opc_ui_test
