// The trust dialog's content: the certificate a server sent that this computer does not trust yet,
// with its thumbprint, fields and checks, and the buttons that turn the user's answer into a
// choice. Before a decision it offers "Trust permanently", "Trust for this session" and "Reject";
// afterwards it follows the connection in the host's outcome lines. It keeps no state and acts on
// nothing: the host carries the choice out.
//
// The blocks of the certificate dialog's body: the thumbprint in groups the user compares with what
// the server shows, the table of the certificate's fields, the list of its checks and the box of
// outcome lines after a decision. What they show is worked out apart from the drawing.
#pragma once

#include <opc_ui/trust/review.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace opc_ui::trust {

struct Trust {
    bool permanent = false;  // else until the program quits
    friend bool operator==(const Trust&, const Trust&) = default;
};
struct Reject {
    friend bool operator==(const Reject&, const Reject&) = default;
};
// Closed without a decision of its own ("Close", "Hide", Escape, the backdrop).
struct Dismiss {
    friend bool operator==(const Dismiss&, const Dismiss&) = default;
};
// Close and open the saved connection's login settings; for a test connection, those of the
// connection dialog that tests (`profile` then empty for a connection not saved yet).
struct FixCredentials {
    std::string profile;
    std::optional<opc_engine::ConnId> test{};
    friend bool operator==(const FixCredentials&, const FixCredentials&) = default;
};
using TrustChoice = std::variant<Trust, Reject, Dismiss, FixCredentials>;

// True when a check failed: the engine refuses such a certificate, so only Reject is offered.
bool any_check_failed(const trust::TrustPrompt& prompt);

// True when the thumbprint trusted before is another certificate's. Letter case does not count.
bool certificate_changed(const trust::TrustPrompt& prompt);

// The warning over a certificate that is not the one trusted before.
std::string changed_warning(const trust::TrustedBefore& before);

// The body of one frame, top to bottom.
void certificate_body(tessel_ui::Ui& ui, const trust::TrustPrompt& prompt);
// The footer's buttons; a click writes its choice into `choice`.
void certificate_footer(tessel_ui::Ui& ui, const trust::TrustPrompt& prompt, std::optional<TrustChoice>& choice);

// The thumbprint's byte pairs in runs of four joined by spaces: a SHA-1 text gives five groups. A
// text without ":" is one group.
std::vector<std::string> thumbprint_groups(std::string_view thumbprint);

// Where the groups of the given widths go in a box `inner_width` wide: left to right 16 points
// apart, a group ending more than half a point past the right edge starting the next line. The box
// reserves one line while every group fits on it, else two.
struct GroupPlacement {
    std::vector<ImVec2> offsets;  // of each group's top left from the box's inner top left
    float height = 0;             // reserved
};
GroupPlacement place_groups(std::span<const ImVec2> sizes, float inner_width);

// One row of the field table; `note` follows the value in muted text.
struct FieldRow {
    std::string label;
    std::string value;
    std::string note;
    friend bool operator==(const FieldRow&, const FieldRow&) = default;
};
// Subject, Issuer, ApplicationUri and DNS / IP where the certificate names them, Valid, Key, SHA-1
// and SHA-256.
std::vector<FieldRow> field_rows(const trust::CertSummary& certificate);

// The glyph and its colour of a check row or an outcome line.
struct Mark {
    std::string_view glyph;
    tessel_ui::Colour colour;
};
Mark check_mark(const trust::CertCheck& check, const tessel_ui::theme::Colours& c);
Mark line_mark(trust::TrustLineState state, const tessel_ui::theme::Colours& c);

void thumbprint_box(tessel_ui::Ui& ui, std::string_view thumbprint);
void field_table(tessel_ui::Ui& ui, std::span<const FieldRow> rows);
void check_list(tessel_ui::Ui& ui, std::span<const trust::CertCheck> checks);
void outcome_box(tessel_ui::Ui& ui, std::span<const trust::TrustLine> lines);

}  // namespace opc_ui::trust
