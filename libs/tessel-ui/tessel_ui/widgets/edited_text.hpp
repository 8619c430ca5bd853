// A text that a text area edits, with a revision that moves at every change: what is derived from a
// text of some megabytes (the field's lines, a preview) is made again when the revision moved,
// without reading the text through in every frame to find out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessel_ui::widgets {

class EditedText {
public:
    EditedText() : revision_(next_revision()) {}
    EditedText(std::string text) : text_(std::move(text)), revision_(next_revision()) {}  // NOLINT: a text is one
    EditedText(const char* text) : EditedText(std::string(text)) {}                       // NOLINT

    EditedText& operator=(std::string text) {
        text_ = std::move(text);
        revision_ = next_revision();
        return *this;
    }
    EditedText& operator=(const char* text) { return *this = std::string(text); }

    const std::string& str() const { return text_; }
    operator std::string_view() const { return text_; }  // NOLINT: read as a text anywhere
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    auto begin() const { return text_.begin(); }
    auto end() const { return text_.end(); }

    // Unique in the process: two texts share one only when one is a copy of the other.
    std::uint64_t revision() const { return revision_; }

    // For the field that edits the text in place: it marks every change it made.
    std::string& for_editing() { return text_; }
    void mark_changed() { revision_ = next_revision(); }

    friend bool operator==(const EditedText& a, const EditedText& b) { return a.text_ == b.text_; }
    friend bool operator==(const EditedText& a, std::string_view b) { return a.text_ == b; }
    friend bool operator==(const EditedText& a, const std::string& b) { return a.text_ == b; }
    friend bool operator==(const EditedText& a, const char* b) { return a.text_ == b; }

private:
    static std::uint64_t next_revision();

    std::string text_;
    std::uint64_t revision_;
};

}  // namespace tessel_ui::widgets
