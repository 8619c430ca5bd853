// The connection dialog's form: one editable value per field, every text kept exactly as typed
// (a step trims it where it reads it). Durations are texts in the units the dialog shows, the
// locales one comma-separated text. Secrets are never loaded into it: the typed password and key
// passphrase start empty, and the form only knows whether each is saved.
//
// Small pure text rules the steps of the connection dialog share: the comma list of the locale
// field, whole numbers as the number fields take them, the policy that protects a password, and the
// host-and-port part of an address. (An endpoint row is a plain value: copying it copies it whole.)
//
// What the dialog checks before it uses the form (connection_dialog/validation.cpp): before a save,
// a connect, a test or a Get endpoints request. Each problem names one field and carries one fixed
// sentence; the dialog shows it under the field and jumps to the section of the first one. Reads
// the form only. And the five sections of the dialog's navigation, in their order.
#pragma once

#include <opc_ui/store/profile.hpp>
#include <opc_ui/trust/review.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::connection_dialog {

// Unknown: not looked up yet; the secret worker is asked.
enum class SecretState : std::uint8_t { Absent = 0, Present = 1, Unknown = 2 };

enum class LoginKind : std::uint8_t { Anonymous = 0, UserName = 1, Certificate = 2 };

// The colours a connection may take, as the dialog offers them.
inline constexpr std::array<std::string_view, 8> palette = {"#4FA25A", "#3574F0", "#C9912C", "#D6453D",
                                                            "#B4448F", "#1E9AA6", "#7B61D1", "#6E7380"};

// The palette colour whose text equals `color` ignoring ASCII case; the last one for any other text.
std::string_view palette_color(std::string_view color);

// One user token policy of an endpoint: kind 0 anonymous, 1 user name, 2 certificate, and the
// token's own security policy name, none when the server gave the token no policy of its own.
struct TokenPolicy {
    std::uint8_t kind = 0;
    std::optional<std::string> policy;
    friend bool operator==(const TokenPolicy&, const TokenPolicy&) = default;
};

inline constexpr std::uint8_t user_name_token = 1;

// One endpoint of a Get endpoints answer. Rows are plain values: a copy is independent.
struct EndpointRow {
    std::string url;
    std::string policy;  // "None", "Basic256Sha256", ... as the engine's policy numbers name them
    store::SecurityMode mode = store::SecurityMode::None;
    std::uint8_t level = 0;  // the server's security level
    std::vector<TokenPolicy> tokens;
    friend bool operator==(const EndpointRow&, const EndpointRow&) = default;
};

// The last Get endpoints answer. It is current only while the trimmed address equals `fetched_url`.
struct Endpoints {
    std::string fetched_url;
    std::vector<EndpointRow> rows;
    std::string application_name;
    std::string application_uri;
    std::optional<std::string> advertised_host;
    std::optional<trust::CertSummary> certificate;
    friend bool operator==(const Endpoints&, const Endpoints&) = default;
};

struct Form {
    // General
    std::string name;
    std::string site;
    std::string color{palette.front()};  // a palette entry
    // Endpoint
    std::string url;
    bool keep_typed_host = true;
    std::optional<std::string> advertised_endpoint_url;
    std::string policy;
    store::SecurityMode mode = store::SecurityMode::SignAndEncrypt;
    // Identity
    LoginKind login_kind = LoginKind::Anonymous;
    std::string user;
    std::string password;
    std::string cert_path;
    std::string key_path;
    std::string key_passphrase;
    SecretState password_state = SecretState::Absent;
    SecretState key_passphrase_state = SecretState::Absent;
    // Safety
    store::Safety safety;
    // Advanced
    std::string session_timeout_min;
    std::string request_timeout_s;
    std::string publishing_ms;
    std::string keep_alive_count;
    std::string lifetime_count;
    std::string max_message_mb;
    std::string reconnect_first_s;
    std::string reconnect_longest_s;
    std::string channel_lifetime_min;
    std::string locales;
    // The whole profile being edited, what the form does not show included; none: a new connection.
    std::optional<store::Profile> editing;
    std::optional<Endpoints> endpoints;
    std::optional<std::size_t> selected_endpoint;

    // The profile's values in the dialog's units (whole-number divisions), `editing` a copy of it,
    // the typed secrets empty, no endpoints.
    static Form from_profile(const store::Profile& profile, SecretState password, SecretState key_passphrase);
    // A new connection: the profile defaults, no name, in `site` ("Unsorted" when none), nothing saved.
    static Form new_connection(std::optional<std::string> site);

    // The profile of this form under `id` (defined with the mapping back, profile_from_form.cpp).
    store::Profile to_profile(std::string id) const;

    friend bool operator==(const Form&, const Form&) = default;
};

// The texts a duration field shows for a number of milliseconds: whole minutes or whole seconds.
std::string minutes_text(std::uint32_t ms);
std::string seconds_text(std::uint32_t ms);

// Cut at every ",", each piece trimmed of white space, empty pieces dropped; inner spaces stay.
std::vector<std::string> split_list(std::string_view text);

// The trimmed text as an unsigned 32-bit decimal number: an optional single "+", then digits only.
// None for an empty text, a sign alone, a "-", any other character, or a value past 4294967295.
std::optional<std::uint32_t> whole_number(std::string_view text);

// The policy that protects a user-name password: the selected endpoint row's first user-name token
// policy's own name, else that row's policy; the form's `policy` as it stands when no row is
// selected, the index is past the rows, or the row has no user-name token policy.
std::string password_policy(const Form& form);

// Whether a user-name login would send its password readable: the policy protecting it is "None"
// and the channel does not encrypt (any mode but SignAndEncrypt). False for other logins.
bool password_in_clear(const Form& form);

// The trimmed address without its exact lower-case "opc.tcp://", up to its first "/".
std::string authority(std::string_view url);

enum class Section : std::uint8_t { General = 0, Endpoint = 1, Identity = 2, Safety = 3, Advanced = 4 };

inline constexpr std::array<std::string_view, 5> section_titles = {"General", "Endpoint", "Identity", "Safety",
                                                                   "Advanced"};

constexpr std::string_view section_title(Section section) {
    return section_titles[static_cast<std::size_t>(section)];
}

// The checked fields, in the order of the dialog.
enum class FormField : std::uint8_t {
    Name,
    Url,
    User,
    CertPath,
    KeyPath,
    SessionTimeout,
    RequestTimeout,
    Publishing,
    KeepAlive,
    Lifetime,
    MaxMessage,
    ReconnectFirst,
    ReconnectLongest,
    ChannelLifetime,
    Locales,
};

Section section_of(FormField field);

struct FormProblem {
    FormField field = FormField::Name;
    std::string_view message;  // a fixed sentence, never a value the user typed
    friend bool operator==(const FormProblem&, const FormProblem&) = default;
};

// The problem of the address alone (the Get endpoints step checks only this one); none when fine.
std::optional<FormProblem> validate_url(std::string_view url);

// Every problem of the form, at most one per field, ordered by section.
std::vector<FormProblem> validate(const Form& form);

// Removes every problem of `field` (an edit of the field, or a file dialog that filled it).
void clear_problems(std::vector<FormProblem>& problems, FormField field);


}  // namespace opc_ui::connection_dialog
