// The editable record behind the new/edit connection dialog and its contract with a saved profile:
// the form a profile fills for editing, the profile a form stands for when it is saved or tested,
// the form's problem line (the first reason it cannot be used yet), the password guard on the form,
// and the captions of its eight sections. Texts stay exactly as typed; numbers are read only when a
// profile is built.
#pragma once

#include <mqtt_ui/store/profile.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mqtt_ui::connection_dialog {

// The first saved profile with exactly this id.
const store::Profile* find_profile(const std::vector<store::Profile>& profiles, std::string_view id);

// The state of the dialog's connection test.
struct TestIdle {
    friend bool operator==(const TestIdle&, const TestIdle&) = default;
};
struct TestRunning {
    std::string session;  // the test session's id, "test:<n>"
    std::int64_t started_ms = 0;
    friend bool operator==(const TestRunning&, const TestRunning&) = default;
};
struct TestAnswered {
    std::string headline;
    std::string detail;
    std::vector<std::uint8_t> connack;                       // as it came off the wire; may be empty
    std::vector<std::pair<std::string, std::string>> rows;  // (property name, value) per CONNACK property
    friend bool operator==(const TestAnswered&, const TestAnswered&) = default;
};
struct TestFailed {
    std::string message;
    std::string detail;
    friend bool operator==(const TestFailed&, const TestFailed&) = default;
};
using ConnectionTest = std::variant<TestIdle, TestRunning, TestAnswered, TestFailed>;


enum class FormSection : std::uint8_t { General, Broker, Identity, Tls, LastWill, Sparkplug, Safety, Advanced };

inline constexpr std::uint8_t identity_anonymous = 0;
inline constexpr std::uint8_t identity_username = 1;
inline constexpr std::uint8_t identity_certificate = 2;

struct NewConnForm {
    std::string name;
    std::string site;
    std::string color = "#C9912C";
    std::string url;
    std::string client_id;
    std::string session_expiry = "3600";
    std::string keep_alive = "60";
    std::string user;
    std::string password;  // never part of a profile: saving hands it to the secret store
    std::string cert;
    std::string key;
    std::string ca;
    std::string sni;
    std::string tls_min = "1.2";
    std::string will_topic;
    std::string will_payload = R"({"online": false})";
    std::string host_id;
    std::string receive_maximum = "64";
    std::string maximum_packet_size = "1048576";
    std::string topic_alias_maximum = "10";
    std::vector<store::Sub> subs;
    std::optional<std::string> editing;  // the saved profile being edited; none for a new connection
    // A new connection whose save failed is held in memory under this id; the next save replaces it
    // there instead of adding a second copy.
    std::optional<std::string> kept_as;
    ConnectionTest test;
    bool clean = true;
    bool tls_verify = true;
    bool will_on = false;
    bool will_retain = true;
    std::uint8_t will_qos = 1;
    bool sparkplug_on = true;
    bool primary_host = false;
    bool request_problem_info = true;
    bool send_topic_aliases = true;
    std::uint8_t identity = identity_anonymous;
    store::Safety safety = store::Safety::Bench;
    FormSection section = FormSection::General;
    std::uint8_t version = 5;
};

// A new form with every default, in the site `site`.
NewConnForm default_form(std::string_view site);

// The form for editing a saved profile: opens on the Broker section; the password stays empty (the
// saved one is read from the secret store separately).
NewConnForm form_from_profile(const store::Profile& profile);

// The profile the form stands for, under `id`. `edited` is the saved profile being edited, when it
// still exists: it gives what the form does not show (the simulator mark and address, the will's
// delay and message expiry).
store::Profile build_profile(const NewConnForm& form, std::string_view id, const store::Profile* edited);

// The first reason the form cannot be saved or tested, or none.
std::optional<std::string> form_problem(const NewConnForm& form);

// Why a user-name login must not be sent as the form stands, with a hint what to change.
struct Refusal {
    std::string message;
    std::string hint;
    friend bool operator==(const Refusal&, const Refusal&) = default;
};
std::optional<Refusal> send_guard(const NewConnForm& form);

// One row of the section list: label, glyph, section and the caption computed from the form.
struct SectionRow {
    std::string_view label;
    std::string_view glyph;
    FormSection id;
    std::string_view caption;  // empty: none
};
std::array<SectionRow, 8> section_table(const NewConnForm& form);

// A typed number: trimmed, an optional leading "+", then decimal digits only; none on anything else
// or on overflow.
std::optional<std::uint64_t> parse_form_number(std::string_view text);

// Whether the URL parses as an mqtts:// (TLS) broker URL.
bool is_tls_url(std::string_view url);

}  // namespace mqtt_ui::connection_dialog
