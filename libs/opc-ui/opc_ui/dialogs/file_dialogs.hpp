// The OPC UA plug-in's Open and Save dialogs, never waited for in a frame: each runs the host's
// file chooser on its own "opc-file-dialog" thread through the contract's helper and answers once
// on a channel the plug-in polls. Where the user types a path instead (the certificate export),
// check_typed_path checks it and names the two files the export writes.
//
// The file names the Save dialogs propose for a subscription: the letters and digits of its name
// (any script), every run of other characters one "-", none at either end.
#pragma once

#include <halvex/file_chooser.hpp>
#include <halvex/file_dialogs.hpp>
#include <hvx_core/result.hpp>
#include <hvx_core/session_bus.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace opc_ui::dialogs::file {

inline constexpr const char* dialog_thread = "opc-file-dialog";

using halvex::FileFilter;
using halvex::FileRequest;
using halvex::files::DialogHandle;
using halvex::files::DialogPoll;
using halvex::files::Host;

// The filters the plug-in's dialogs offer.
const FileFilter& csv_filter();          // "CSV": csv
const FileFilter& watch_list_filter();   // "Watch list": yaml, yml
const FileFilter& certificate_filter();  // "Certificate": der, pem, crt, cer
const FileFilter& json_filter();         // "JSON": json

// Starts the dialog `request` asks for (a Save dialog when it suggests a file name, else an Open
// dialog for one file) and returns at once. Without a display and a session bus the answer is
// Failed "No desktop portal (no D-Bus session bus)" and no thread starts. A start folder that is
// empty, missing, unreadable or no folder is dropped: the dialog opens where the desktop likes.
DialogHandle spawn(const Host& host, FileRequest request, const hvx_core::EnvLookup& env = hvx_core::process_env);

// A Save dialog proposing `file_name`.
DialogHandle request(const Host& host, std::string title, std::string file_name,
                     std::optional<std::filesystem::path> folder, const FileFilter& filter,
                     const hvx_core::EnvLookup& env = hvx_core::process_env);

// Never waits: Pending while the dialog is open; a thread gone without answering gives Failed
// "The file dialog failed".
inline DialogPoll poll(DialogHandle& handle) { return halvex::files::poll_dialog(handle); }

// A dialog kept for one purpose: what to do with its answer, and the answer's channel. Putting a new
// dialog in drops the older one's channel, so only the newer answer is acted upon (the older dialog
// stays on the desktop until the user closes it, and its answer goes nowhere).
template <class Purpose>
class DialogSlot {
public:
    void put(Purpose purpose, DialogHandle handle) { waiting_.emplace(Waiting{std::move(purpose), std::move(handle)}); }
    bool pending() const { return waiting_.has_value(); }
    // The purpose and the answer once it has come (the slot is idle again); none while it is open.
    std::optional<std::pair<Purpose, halvex::files::DialogOutcome>> take_answer() {
        if (!waiting_) return std::nullopt;
        auto polled = poll(waiting_->handle);
        if (std::holds_alternative<halvex::files::Pending>(polled)) return std::nullopt;
        auto done = std::move(*waiting_);
        waiting_.reset();
        return std::pair{std::move(done.purpose), outcome_of(std::move(polled))};
    }

private:
    struct Waiting {
        Purpose purpose;
        DialogHandle handle;
    };
    static halvex::files::DialogOutcome outcome_of(DialogPoll polled) {
        if (auto* p = std::get_if<halvex::files::Picked>(&polled)) return std::move(*p);
        if (auto* f = std::get_if<halvex::files::Failed>(&polled)) return std::move(*f);
        return halvex::files::Cancelled{};
    }
    std::optional<Waiting> waiting_;
};

// What a chooser proposes for a typed path: the text's last component when it is an ordinary name,
// else `fallback`; and the folder it starts in: the trimmed text when it names a folder, else its
// parent when that is one, else none (an empty text, a status that cannot be read, a parent that is
// no folder).
std::string suggested_file_name(std::string_view path_text, std::string_view fallback);
std::optional<std::filesystem::path> start_folder(std::string_view path_text);

// The two files a certificate export writes.
struct TypedPaths {
    std::string der;
    std::string pem;
    friend bool operator==(const TypedPaths&, const TypedPaths&) = default;
};

// Checks a typed path (blanks around it ignored) and gives base + ".der" and base + ".pem", where a
// certificate extension (der, pem, crt, cer in any case) is taken off the name first and any other
// stays. Otherwise the message to show: "Type where to write the files.", "Type the full path, from
// the root of the disk.", "That is a folder: add a file name.", "Add a file name." or "The folder
// <folder> does not exist.". Reads the file system, never changes it.
hvx_core::Result<TypedPaths> check_typed_path(std::string_view typed);

}  // namespace opc_ui::dialogs::file

namespace opc_ui::dialogs {

// Only ASCII capitals lowered; "items" when nothing is left; then ".csv". "Überdruck / Ölstand"
// gives "Überdruck-Ölstand.csv".
std::string csv_file_name(std::string_view subscription_name);

// Every letter lowered; "watch-list" when nothing is left; then ".uawatch.yaml". "Überdruck /
// Ölstand" gives "überdruck-ölstand.uawatch.yaml".
std::string watch_file_name(std::string_view subscription_name);

// `base` and `extension` in `folder`; when something is there already, the first free name of
// base-2, base-3 ... with the extension. The desktop's chooser asked about the name the user typed,
// not about the one completed here, so a completed name never replaces a file.
std::filesystem::path completed_path(const std::filesystem::path& folder, const std::string& base,
                                     std::string_view extension);

}  // namespace opc_ui::dialogs
