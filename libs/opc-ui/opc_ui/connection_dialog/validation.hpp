// What the connection dialog checks before it uses the form: before a save, a connect, a test or a
// Get endpoints request. Each problem names one field and carries one fixed sentence; the dialog
// shows it under the field and jumps to the section of the first one. Reads the form only.
//
// The five sections of the connection dialog's navigation, in their order.
#pragma once

#include <opc_ui/connection_dialog/form.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace opc_ui::connection_dialog {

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
