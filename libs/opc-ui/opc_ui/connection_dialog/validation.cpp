
/*
 * Checks the form's text fields and returns the problems as pairs of field and fixed sentence.
 * validate passes one Checks collector through the name, address, identity and advanced checks,
 * then sorts what it gathered by section_of. The address check is also callable alone through
 * validate_url, which hands the part between the scheme and the first slash to authority_problem
 * and on to port_problem. Nothing here changes the form; clear_problems edits only the list it is
 * given.
 */
#include <opc_ui/connection_dialog/form.hpp>

#include <hvx_core/unicode_text.hpp>

#include <algorithm>
#include <limits>

namespace opc_ui::connection_dialog {

namespace {

constexpr std::string_view no_host = "The address has no host.";
constexpr std::string_view bad_port = "The port is a number from 1 to 65535.";
constexpr std::string_view minutes_message = "A whole number of minutes, 1 or more.";
constexpr std::string_view seconds_message = "A whole number of seconds, 1 or more.";
constexpr std::string_view count_message = "A whole number, 1 or more.";
// A plain Save of such a login would store a profile that can only ever leak its password, so the
// form refuses it like any other invalid field, not only Test and Save and connect.
constexpr std::string_view clear_password_message =
    "The password would travel in clear text: the user token policy is None and the channel is not Sign & "
    "Encrypt. Pick an endpoint that is Sign & Encrypt, or whose token policy encrypts the password.";

// Takes the text after the colon, without the colon itself. The null test on value comes before
// the range tests, which dereference it.
std::optional<std::string_view> port_problem(std::string_view port) {
    const auto value = whole_number(port);
    // A port is checked as typed: blanks around it are not part of an address.
    if (port != hvx_core::unicode::trim(port) || !value || *value < 1 || *value > 65535) return bad_port;
    return std::nullopt;
}

// Looks at host and port only and returns nothing when it finds no problem; a missing port is
// accepted.
std::optional<std::string_view> authority_problem(std::string_view authority) {
    if (authority.empty()) return no_host;
    // A bracketed address has colons of its own, so the port is looked for only after the closing
    // bracket. In "[::1]:4840" the bracket closes at index 4, the rest is ":4840" and "4840" goes
    // to port_problem. "[]" closes at index 1 and counts as no host.
    if (authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return "An IPv6 address needs its closing bracket.";
        if (close == 1) return no_host;
        const std::string_view after = authority.substr(close + 1);
        if (after.starts_with(':')) return port_problem(after.substr(1));
        return std::nullopt;
    }
    const std::size_t colon = authority.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // ":4840" has a port but nothing before it.
    if (colon == 0) return no_host;
    return port_problem(authority.substr(colon + 1));
}

// Zero is turned into an empty result, so callers have one case to test for both unusable text and
// a number that is too small.
std::optional<std::uint32_t> at_least_one(const std::string& text) {
    const auto value = whole_number(text);
    return value && *value >= 1 ? value : std::nullopt;
}

// Gathers problems in the order the checks run. Messages are kept as views, so a caller must pass
// text that outlives the result, such as the literals used here.
class Checks {
public:
    void add(FormField field, std::string_view message) { problems_.push_back({field, message}); }
    // The field's number when it is a whole number of 1 or more, else its problem is added.
    std::optional<std::uint32_t> count(FormField field, const std::string& text, std::string_view message) {
        const auto value = at_least_one(text);
        if (!value) add(field, message);
        return value;
    }
    // Moves the list out, so it is called once, after the last check.
    std::vector<FormProblem> take() { return std::move(problems_); }

private:
    std::vector<FormProblem> problems_;
};

bool blank(const std::string& text) { return hvx_core::unicode::trim(text).empty(); }

// Only the fields of the chosen login kind are checked; what was left in the fields of another
// kind cannot block the form.
void check_identity(const Form& f, Checks& checks) {
    switch (f.login_kind) {
    case LoginKind::Anonymous: return;
    case LoginKind::UserName:
        // FormField has no entry for the password, so the clear text problem is shown at the user
        // name. The else keeps it to one problem for that field.
        if (blank(f.user)) checks.add(FormField::User, "Enter the user name.");
        else if (password_in_clear(f)) checks.add(FormField::User, clear_password_message);
        return;
    case LoginKind::Certificate:
        if (blank(f.cert_path)) checks.add(FormField::CertPath, "Enter the path of the certificate file.");
        if (blank(f.key_path)) checks.add(FormField::KeyPath, "Enter the path of the private key file.");
        return;
    }
}

// Stops at the largest 32-bit value instead of wrapping. 1431655765 still triples exactly to
// 4294967295, but 1431655766 would wrap to 2 and let almost any lifetime pass the comparison with
// the keep-alive count.
std::uint32_t saturating_triple(std::uint32_t value) {
    constexpr std::uint32_t most = std::numeric_limits<std::uint32_t>::max();
    return value > most / 3 ? most : value * 3;
}

void check_advanced(const Form& f, Checks& checks) {
    checks.count(FormField::SessionTimeout, f.session_timeout_min, minutes_message);
    checks.count(FormField::RequestTimeout, f.request_timeout_s, seconds_message);
    checks.count(FormField::Publishing, f.publishing_ms, "A whole number of milliseconds, 1 or more.");
    const auto keep_alive = checks.count(FormField::KeepAlive, f.keep_alive_count, count_message);
    const auto lifetime = checks.count(FormField::Lifetime, f.lifetime_count, count_message);
    // Compared only when both counts are valid, so a field that already has a problem gets no
    // second one. A keep-alive count of 10 needs a lifetime of 30 or more; 29 is refused.
    if (keep_alive && lifetime && *lifetime < saturating_triple(*keep_alive))
        checks.add(FormField::Lifetime, "At least 3 \u00d7 the keep-alive count.");
    // Has an upper limit as well, so it does its own range test instead of going through count.
    const auto mb = whole_number(f.max_message_mb);
    if (!mb || *mb < 1 || *mb > 256) checks.add(FormField::MaxMessage, "A whole number of megabytes, 1 to 256.");
    const auto first = checks.count(FormField::ReconnectFirst, f.reconnect_first_s, seconds_message);
    const auto longest = checks.count(FormField::ReconnectLongest, f.reconnect_longest_s, seconds_message);
    // Equal pauses pass; a longest pause of 5 after a first of 10 is a problem of the longest one.
    if (first && longest && *longest < *first) checks.add(FormField::ReconnectLongest, "At least the first pause.");
    checks.count(FormField::ChannelLifetime, f.channel_lifetime_min, minutes_message);
    if (split_list(f.locales).empty()) checks.add(FormField::Locales, "At least one locale, such as `en`.");
}

}  // namespace

// A field added to FormField lands in Advanced unless it gets a case here. No field maps to
// Safety, so a problem never leads to that section.
Section section_of(FormField field) {
    switch (field) {
    case FormField::Name: return Section::General;
    case FormField::Url: return Section::Endpoint;
    case FormField::User:
    case FormField::CertPath:
    case FormField::KeyPath: return Section::Identity;
    default: return Section::Advanced;
    }
}

std::optional<FormProblem> validate_url(std::string_view url) {
    // Blanks around the whole address are dropped before the check, unlike blanks around the port.
    // The scheme must match in lower case.
    url = hvx_core::unicode::trim(url);
    constexpr std::string_view scheme = "opc.tcp://";
    if (!url.starts_with(scheme))
        return FormProblem{FormField::Url, "Start with opc.tcp://, as in opc.tcp://host:4840/path."};
    const std::string_view rest = url.substr(scheme.size());
    if (const auto problem = authority_problem(rest.substr(0, rest.find('/'))))
        return FormProblem{FormField::Url, *problem};
    return std::nullopt;
}

std::vector<FormProblem> validate(const Form& form) {
    Checks checks;
    if (blank(form.name)) checks.add(FormField::Name, "Give the connection a name.");
    if (const auto url = validate_url(form.url)) checks.add(url->field, url->message);
    check_identity(form, checks);
    check_advanced(form, checks);
    // The checks run in section order already; the stable sort keeps that true as they change.
    std::vector<FormProblem> problems = checks.take();
    // Sections compare by their enum values, and stability keeps problems of one section in the
    // order they were added. validate_and_show relies on the result when it opens the section of
    // the first problem.
    std::stable_sort(problems.begin(), problems.end(), [](const FormProblem& a, const FormProblem& b) {
        return section_of(a.field) < section_of(b.field);
    });
    return problems;
}

void clear_problems(std::vector<FormProblem>& problems, FormField field) {
    std::erase_if(problems, [&](const FormProblem& p) { return p.field == field; });
}

}  // namespace opc_ui::connection_dialog
