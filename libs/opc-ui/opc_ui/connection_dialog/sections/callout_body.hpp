// The amber callouts of the section page (the server does not trust us, advice about a refused
// security choice, a server advertising another host name): the card, and the body inside it, a
// glyph in the card's tint and a column holding the paragraph and one control. The controls edit
// the form or ask for a dialog action; nothing is kept here.
#pragma once

#include <opc_ui/connection_dialog/dialog_state.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/ui.hpp>

#include <functional>
#include <optional>
#include <string_view>

namespace opc_ui::connection_dialog::sections {

// What every body is given: the glyph, the tint it is drawn in, the width inside the card and the
// paragraph (with "**" emphasis and `code` markup).
struct CalloutText {
    std::string_view glyph{};
    tessel_ui::Colour tint{};
    float inner_width = 0;
    std::string_view text{};
};

// The server advertises another host: the switch "Keep the address I typed" on `keep_typed_host`,
// its help naming `typed_authority` (the typed address's host and port).
struct KeepTypedHost {
    std::string_view typed_authority;
    bool& keep_typed_host;
};
// The server refused the security choice: one button labelled `label` asking for `PickEndpoint`.
struct AdviceButton {
    std::string_view label;
    std::optional<DialogAction>& action;
};
// The server does not trust us: the trust buttons, enabled only with our thumbprint.
struct TrustButtons {
    std::optional<std::string_view> thumbprint;
    std::optional<DialogAction>& action;
};

void callout_body(tessel_ui::Ui& ui, const CalloutText& callout, const KeepTypedHost& control);
void callout_body(tessel_ui::Ui& ui, const CalloutText& callout, const AdviceButton& control);
void callout_body(tessel_ui::Ui& ui, const CalloutText& callout, const TrustButtons& control);

// "Copy our thumbprint" (`CopyThumbprint`) and "Export our certificate…" (`ExportCertificate`),
// 8 points apart.
void trust_buttons(tessel_ui::Ui& ui, const TrustButtons& control);

// The amber card (the theme's warning colour over the panel) as wide as the page, recorded under
// `id`; `body` is given the card's inner ui, its width the inner width.
void amber_card(tessel_ui::Ui& ui, std::string_view id, const std::function<void(tessel_ui::Ui&)>& body);

}  // namespace opc_ui::connection_dialog::sections
