/*
 * Turns a server's endpoint answer into choices for the form and steers the dialog around asking
 * for one. An answer becomes rows; ranking yields a row index, and selecting it copies that row's
 * policy, mode and login kind into the form. The refusal advice and the steps at the end trust the
 * rows only while the address they were fetched for still matches the typed one. Those steps share
 * `endpoints_request` and `resume` in the dialog: sending sets both, and a save or test started
 * while the request waits changes `resume` alone.
 */
#include <opc_ui/connection_dialog/endpoints.hpp>

#include <opc_ui/connection_dialog/form.hpp>

#include <hvx_core/unicode_text.hpp>

#include <opc_engine/stack/endpoints.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <utility>

namespace opc_ui::connection_dialog {
namespace {

namespace shared = opc_engine::engine::shared;

struct PolicyRank {
    std::string_view policy;
    int rank;
};
// Policies not listed (None, the deprecated Basic128Rsa15 and Basic256, any other name) never rank.
constexpr std::array<PolicyRank, 3> policy_ranks{{
    {"Basic256Sha256", 6},
    {"Aes128_Sha256_RsaOaep", 6},
    {"Aes256_Sha256_RsaPss", 8},
}};

// Indexed by the numeric value of `store::SecurityMode`, so the order here must follow that enum.
constexpr std::array<std::string_view, 3> mode_names{"None", "Sign", "Sign & Encrypt"};

// A token carrying this policy number names no policy of its own, so `row_of` leaves its policy
// empty instead of asking `policy_name` for a text.
constexpr std::uint8_t no_engine_policy = 255;
constexpr std::uint8_t anonymous_token = 0;
constexpr std::uint8_t certificate_token = 2;

// The policy outweighs the mode: Aes256_Sha256_RsaPss with Sign scores 8, ahead of Basic256Sha256
// with Sign & Encrypt at 6 + 1 = 7. The mode only decides between policies of equal rank.
std::optional<int> score(const EndpointRow& row) {
    // Tested before the policy, so a row without security gets no score even if it carries a
    // ranked policy name.
    if (row.mode == store::SecurityMode::None) return std::nullopt;
    const auto it = std::find_if(policy_ranks.begin(), policy_ranks.end(),
                                 [&](const PolicyRank& r) { return r.policy == row.policy; });
    if (it == policy_ranks.end()) return std::nullopt;
    return it->rank + (row.mode == store::SecurityMode::SignAndEncrypt ? 1 : 0);
}

std::optional<std::size_t> first_with_mode(std::span<const EndpointRow> rows, store::SecurityMode mode) {
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const EndpointRow& r) { return r.mode == mode; });
    if (it == rows.end()) return std::nullopt;
    return static_cast<std::size_t>(it - rows.begin());
}

EndpointRow row_of(const shared::EndpointSummary& e) {
    EndpointRow row;
    row.url = e.endpoint_url;
    row.policy = std::string(opc_engine::stack::policy_name(e.policy));
    row.mode = static_cast<store::SecurityMode>(e.mode);
    row.level = e.security_level;
    for (const shared::TokenSummary& t : e.tokens) {
        TokenPolicy token{t.token_type, std::nullopt};
        if (t.policy != no_engine_policy)
            token.policy = std::string(opc_engine::stack::policy_name(static_cast<opc_engine::SecurityPolicy>(t.policy)));
        row.tokens.push_back(std::move(token));
    }
    return row;
}

bool offers_token(const EndpointRow& row, std::uint8_t kind) {
    return std::any_of(row.tokens.begin(), row.tokens.end(), [&](const TokenPolicy& t) { return t.kind == kind; });
}

// The login kind a row accepts: the form's own when the row takes it, else user name, anonymous
// or certificate, the first the row offers; a row that lists no tokens changes nothing.
LoginKind accepted_login(const EndpointRow& row, LoginKind current) {
    // The casts here and below rely on `LoginKind` and the server's token kinds using the same
    // numbers. With a certificate login in the form and a row offering anonymous and user name,
    // the result is user name, because the loop's order decides and not the row's.
    if (row.tokens.empty() || offers_token(row, static_cast<std::uint8_t>(current))) return current;
    for (const std::uint8_t kind : {user_name_token, anonymous_token, certificate_token})
        if (offers_token(row, kind)) return static_cast<LoginKind>(kind);
    return current;
}

std::string wanted_security(const Form& form) {
    if (form.policy == "None") return "None";
    return fmt::format("{} · {}", form.policy, mode_display_name(form.mode));
}

}  // namespace

std::string_view mode_display_name(store::SecurityMode mode) {
    const auto index = static_cast<std::size_t>(mode);
    // A mode number past the table reads as the first name, "None", instead of indexing out of
    // bounds.
    return index < mode_names.size() ? mode_names[index] : mode_names.front();
}

// Editing the address makes the stored answer stale without erasing it; typing the old address
// back makes it current again. Spaces around the address make no difference.
bool endpoints_current(const Form& form) {
    return form.endpoints && form.endpoints->fetched_url == hvx_core::unicode::trim(form.url);
}

Endpoints endpoints_from_reply(std::string fetched_url, const shared::EndpointsReply& reply) {
    Endpoints out;
    out.fetched_url = std::move(fetched_url);
    // The order must be kept: `selected_endpoint` and the results of the ranking functions are
    // indexes into these rows, and ties go to the earlier one.
    for (const shared::EndpointSummary& e : reply.endpoints) out.rows.push_back(row_of(e));
    out.application_name = reply.application_name;
    out.application_uri = reply.application_uri;
    out.advertised_host = reply.advertised_host;
    if (reply.certificate) out.certificate = trust::cert_summary(*reply.certificate);
    return out;
}

std::optional<std::size_t> recommended_endpoint(std::span<const EndpointRow> rows) {
    std::optional<std::size_t> best;
    int best_score = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto s = score(rows[i]);
        // The strict comparison keeps the earlier row on a tie. Scores of 7, 9 and 9 give index 1.
        if (s && (!best || *s > best_score)) {
            best = i;
            best_score = *s;
        }
    }
    // One ranked row is enough to skip the fallback: Basic256Sha256 with Sign wins over an
    // unranked Basic256 row with Sign & Encrypt.
    if (best) return best;
    if (auto encrypting = first_with_mode(rows, store::SecurityMode::SignAndEncrypt)) return encrypting;
    return first_with_mode(rows, store::SecurityMode::Sign);
}

std::optional<std::size_t> offered_endpoint(std::span<const EndpointRow> rows) {
    if (auto recommended = recommended_endpoint(rows)) return recommended;
    if (rows.empty()) return std::nullopt;
    // Reached only when no row has the mode Sign or Sign & Encrypt, since the recommendation falls
    // back to either of them whatever the policy.
    return 0;
}

bool insecure_endpoint(const EndpointRow& row) { return row.mode == store::SecurityMode::None; }

void select_endpoint(Form& form, std::size_t index) {
    if (!form.endpoints || index >= form.endpoints->rows.size()) return;
    const EndpointRow row = form.endpoints->rows[index];
    form.selected_endpoint = index;
    form.policy = row.policy;
    form.mode = row.mode;
    // Written on each pick, also with nothing, so the address of an earlier answer's row does not
    // linger in the form.
    form.advertised_endpoint_url = form.endpoints->advertised_host ? std::optional(row.url) : std::nullopt;
    form.login_kind = accepted_login(row, form.login_kind);
}

std::string endpoint_summary(const EndpointRow& row) {
    if (row.policy == "None") return "None";
    return fmt::format("{} · {}", row.policy, mode_display_name(row.mode));
}

std::string endpoint_label(const EndpointRow& row) {
    const std::string summary = endpoint_summary(row);
    return insecure_endpoint(row) ? summary + " · insecure" : summary;
}

// A stale or absent answer says nothing about this address, so the text then names just the
// refused choice. With a current answer, the button names the row that `offered_endpoint` would
// take, which is "Use None" when the rows are all without security.
RefusedSecurity refused_security(const Form& form) {
    const std::string wanted = wanted_security(form);
    if (!endpoints_current(form)) return {fmt::format("The server does not offer {}.", wanted), "Use what the server offers"};
    const std::vector<EndpointRow>& rows = form.endpoints->rows;
    const auto offered = offered_endpoint(rows);
    RefusedSecurity advice;
    advice.button = offered ? fmt::format("Use {}", endpoint_summary(rows[*offered])) : "Use what the server offers";
    std::vector<std::string> summaries;
    for (const EndpointRow& row : rows) summaries.push_back(endpoint_summary(row));
    // The empty list has to be handled first: `std::all_of` is true for an empty range, so the
    // next branch would claim that the server offers None, and `summaries.front()` needs at least
    // one element.
    if (rows.empty()) advice.text = fmt::format("The server does not offer {}, and lists no endpoint.", wanted);
    else if (std::all_of(summaries.begin(), summaries.end(), [](const std::string& s) { return s == "None"; }))
        advice.text = "The server only offers None (no security).";
    else if (rows.size() == 1) advice.text = fmt::format("The server only offers {}.", summaries.front());
    else advice.text = fmt::format("The server does not offer {}. It offers {}.", wanted, fmt::join(summaries, ", "));
    return advice;
}

std::optional<std::string> plain_password_check(const Form& form) {
    if (!password_in_clear(form)) return std::nullopt;
    return "Not sent: the password would travel in clear text. The user token policy is None and the channel is not "
           "Sign & Encrypt. Pick an endpoint that is Sign & Encrypt, or whose token policy encrypts the password.";
}

namespace {

bool address_refused(NewConn& dialog) {
    // Clears the last address problem before validating, so repeated attempts don't pile up copies
    // and a corrected address loses its message.
    clear_problems(dialog.problems, FormField::Url);
    const auto problem = validate_url(dialog.form.url);
    if (!problem) return false;
    dialog.problems.push_back(*problem);
    dialog.section = Section::Endpoint;
    return true;
}

}  // namespace

// `endpoints_request` is set only once the command has been sent; the early returns for a refused
// address and for no engine leave it untouched, and `endpoints_first` reads that as its result.
void get_endpoints(NewConn& dialog, live::LiveLink& live, Resume resume) {
    if (address_refused(dialog)) return;
    if (!live.engine) {
        dialog.status = StatusResult{"No engine", "this run has no engine to ask (OPC_UI_FIXTURE)", false};
        return;
    }
    const opc_engine::RequestId request = live.engine->next_request_id();
    // A stopped engine drops the command; the status keeps its busy text until the user acts again.
    live.engine->send(opc_engine::engine::GetEndpoints{request, std::string(hvx_core::unicode::trim(dialog.form.url))});
    dialog.endpoints_request = request;
    dialog.resume = resume;
    dialog.security_advice.reset();
    dialog.status = resume == Resume::Nothing
                        ? StatusBusy{fmt::format("Asking {} for its endpoints…", authority(dialog.form.url))}
                        : StatusBusy{"Getting endpoints…"};
}

bool endpoints_first(NewConn& dialog, live::LiveLink& live, Resume then) {
    // A waiting request is not sent again; the latest step replaces what its answer takes up. If
    // Get endpoints is pending with `Resume::Nothing` and the user presses Save, the answer
    // resumes the save.
    if (dialog.endpoints_request) {
        dialog.resume = then;
        return true;
    }
    // The exchange uses the flag up, so it lets one step through. It comes after the pending
    // check, so a step that has to wait does not spend it.
    if (std::exchange(dialog.skip_endpoints_once, false)) return false;
    if (endpoints_current(dialog.form)) return false;
    const std::string_view url = hvx_core::unicode::trim(dialog.form.url);
    // An edited profile whose address is unchanged goes on without asking; only a new or altered
    // address needs the server's endpoints first.
    if (dialog.form.editing && dialog.form.editing->url == url) return false;
    // Checked here so that a run without an engine lets the step go on, without `get_endpoints`
    // putting its "No engine" result into the status line.
    if (!live.engine) return false;
    get_endpoints(dialog, live, then);
    return dialog.endpoints_request.has_value();
}

void explain_refused_security(NewConn& dialog) {
    RefusedSecurity advice = refused_security(dialog.form);
    // The text is copied into the status before the next line moves it into the advice; swapping
    // the two would leave the status with a moved-from string.
    dialog.status = StatusResult{advice.text, "", false};
    dialog.security_advice = SecurityAdvice{std::move(advice.text), std::move(advice.button)};
}

void pick_offered_endpoint(NewConn& dialog, live::LiveLink& live) {
    // Returning here keeps the advice and the form as they are until the request is really sent,
    // so a refused address does not lose the advice.
    if (!endpoints_current(dialog.form)) return get_endpoints(dialog, live, Resume::PickEndpoint);
    dialog.security_advice.reset();
    const auto offered = offered_endpoint(dialog.form.endpoints->rows);
    if (offered) select_endpoint(dialog.form, *offered);
    const std::string title = offered ? fmt::format("Using {}", endpoint_summary(dialog.form.endpoints->rows[*offered]))
                                      : std::string("The server lists no endpoint");
    dialog.status = StatusResult{title, "press Test connection to try it", true};
}

}  // namespace opc_ui::connection_dialog
