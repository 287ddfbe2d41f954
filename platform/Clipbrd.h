// The clipboard: one text clipboard for the whole process, as the desktop
// offers it to every window.  Reading an empty clipboard gives "".
#pragma once

#include <string>

namespace qv {

constexpr unsigned CF_TEXT = 1;

class TClipboard {
public:
    std::string AsText() const { return text_; }
    // Replaces the clipboard's content.
    void SetAsText(const std::string& text);
    bool HasFormat(unsigned format) const { return format == CF_TEXT && hasText_; }
    void Clear();
    // Grows with every change; lets a caller see that the content was replaced.
    unsigned long ChangeCount() const { return changes_; }

private:
    std::string text_;
    bool hasText_ = false;
    unsigned long changes_ = 0;
};

TClipboard& Clipboard();

}  // namespace qv
