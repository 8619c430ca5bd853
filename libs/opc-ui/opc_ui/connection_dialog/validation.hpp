// What the connection dialog checks before it uses the form: before a save, a connect, a test or a
// Get endpoints request. Each problem names one field and carries one fixed sentence; the dialog
// shows it under the field and jumps to the section of the first one. Reads the form only.
#pragma once

#include <opc_ui/connection_dialog/form.hpp>
#include <opc_ui/connection_dialog/section.hpp>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace opc_ui::connection_dialog {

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
