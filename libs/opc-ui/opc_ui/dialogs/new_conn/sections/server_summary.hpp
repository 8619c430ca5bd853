// The line under the endpoint address once endpoints were fetched: how many endpoints the server
// listed, then the server's two texts.
#pragma once

#include <opc_ui/dialogs/new_conn/form.hpp>

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace opc_ui::dialogs::new_conn::sections {

// "1 endpoint", "0 endpoints", "3 endpoints".
std::string endpoint_count_text(std::size_t count);

// The count (12 point "inter-medium", strong text), 8 points, then "{second} · {first}" (12 point,
// muted), on one row.
void server_summary(tessel_ui::Ui& ui, std::span<const EndpointRow> rows, std::string_view first,
                    std::string_view second);

}  // namespace opc_ui::dialogs::new_conn::sections
