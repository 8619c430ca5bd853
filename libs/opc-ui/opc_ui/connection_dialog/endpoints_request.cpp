/*
 * Asks the engine for the endpoints of the typed address and parks the step that needed them.
 * get_endpoints leaves the request id and a Resume value in the dialog, and endpoints_first reads
 * that same id to tell a pending request from none. pick_offered_endpoint goes the same way when
 * the stored answer is not current. Nothing blocks here: the hand-over between asking and resuming
 * runs through the dialog's fields alone.
 */
#include <opc_ui/connection_dialog/endpoints_request.hpp>

#include <opc_ui/connection_dialog/endpoints.hpp>
#include <opc_ui/connection_dialog/form_texts.hpp>
#include <opc_ui/connection_dialog/validation.hpp>

#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

#include <utility>

namespace opc_ui::connection_dialog {
namespace {

// Clears only the address problem first, so a repeated press does not stack the same message
// twice; problems of other fields stay.
bool address_refused(NewConn& dialog) {
    clear_problems(dialog.problems, FormField::Url);
    const auto problem = validate_url(dialog.form.url);
    if (!problem) return false;
    dialog.problems.push_back(*problem);
    dialog.section = Section::Endpoint;
    return true;
}

}  // namespace

void get_endpoints(NewConn& dialog, live::LiveLink& live, Resume resume) {
    if (address_refused(dialog)) return;
    if (!live.engine) {
        dialog.status = StatusResult{"No engine", "this run has no engine to ask (OPC_UI_FIXTURE)", false};
        return;
    }
    const opc_engine::RequestId request = live.engine->next_request_id();
    // A stopped engine drops the command; the status keeps its busy text until the user acts again.
    live.engine->send(opc_engine::engine::GetEndpoints{request, std::string(hvx_core::unicode::trim(dialog.form.url))});
    // From here the request counts as pending: endpoints_first holds steps back and clear_outcome
    // leaves the status alone while this is set.
    dialog.endpoints_request = request;
    dialog.resume = resume;
    dialog.security_advice.reset();
    dialog.status = resume == Resume::Nothing
                        ? StatusBusy{fmt::format("Asking {} for its endpoints…", authority(dialog.form.url))}
                        : StatusBusy{"Getting endpoints…"};
}

bool endpoints_first(NewConn& dialog, live::LiveLink& live, Resume then) {
    // No second request goes out while one is pending. The newest step replaces the remembered
    // one, so Save after Test resumes Save only.
    if (dialog.endpoints_request) {
        dialog.resume = then;
        return true;
    }
    // Reads and clears the flag in one go, so it lets a single step through. It sits below the
    // pending check, which therefore never uses it up.
    if (std::exchange(dialog.skip_endpoints_once, false)) return false;
    if (endpoints_current(dialog.form)) return false;
    const std::string_view url = hvx_core::unicode::trim(dialog.form.url);
    // An edited connection whose address is unchanged goes on without asking again.
    if (dialog.form.editing && dialog.form.editing->url == url) return false;
    if (!live.engine) return false;
    get_endpoints(dialog, live, then);
    // get_endpoints may refuse the address and send nothing. The field is then still empty and the
    // result is false, not a wait for an answer that cannot come.
    return dialog.endpoints_request.has_value();
}

void explain_refused_security(NewConn& dialog) {
    RefusedSecurity advice = refused_security(dialog.form);
    // The status copies the text before the next line moves it away; swapping the two would leave
    // the status with a moved-from string.
    dialog.status = StatusResult{advice.text, "", false};
    dialog.security_advice = SecurityAdvice{std::move(advice.text), std::move(advice.button)};
}

void pick_offered_endpoint(NewConn& dialog, live::LiveLink& live) {
    if (!endpoints_current(dialog.form)) return get_endpoints(dialog, live, Resume::PickEndpoint);
    dialog.security_advice.reset();
    // Dereferencing form.endpoints relies on the endpoints_current check above.
    const auto offered = offered_endpoint(dialog.form.endpoints->rows);
    if (offered) select_endpoint(dialog.form, *offered);
    const std::string title = offered ? fmt::format("Using {}", endpoint_summary(dialog.form.endpoints->rows[*offered]))
                                      : std::string("The server lists no endpoint");
    dialog.status = StatusResult{title, "press Test connection to try it", true};
}

}  // namespace opc_ui::connection_dialog
