// The OPC UA part of the application's Certificates page: our own certificate, the server
// certificates waiting for review, the trusted servers and the trusted issuers, one 44 px row each
// under a header per group. A row leads to what can be done with it; the view only queues that.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/snapshot.hpp>

#include <tessel_ui/ui.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::trust {

// One drawn group: its section, header text and the rows of the snapshot that belong to it, in
// the snapshot's order.
struct SectionGroup {
    live::CertSection section = live::CertSection::ApplicationInstance;
    std::string_view header;
    std::vector<const live::CertRow*> rows;
};

// The groups to draw, in the fixed order own certificate, rejected, trusted servers, issuers; a
// group without rows is left out.
std::vector<SectionGroup> section_groups(std::span<const live::CertRow> rows);

// The text at the header's right end: none, "waiting for review" or the number of rows.
std::optional<std::string> header_note(const SectionGroup& group);

// What a click on the row asks for; none for issuers and for rows without a connection.
std::optional<action::UiAction> row_action(const live::CertRow& row);

// Draws the groups with rows touching and returns the actions the user asked for in this frame,
// in the order asked.
std::vector<action::UiAction> certificates_section(tessel_ui::Ui& ui, std::span<const live::CertRow> rows,
                                           std::span<const live::ConnSnapshot> connections);

}  // namespace opc_ui::trust
