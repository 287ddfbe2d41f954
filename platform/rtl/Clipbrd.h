// The clipboard: one text clipboard for the whole process, as the desktop
// offers it to every window.  Reading an empty clipboard gives "".
#pragma once

#include <memory>
#include <string>

namespace qv {

constexpr unsigned CF_TEXT = 1;

class TClipboard {
public:
    std::string AsText() const { return text_ ? *text_ : std::string(); }
    // Replaces the clipboard's content; the second form takes over the
    // caller's bytes without copying them.
    void SetAsText(const std::string& text);
    void SetAsText(std::string&& text);
    // Replaces the content with a text the caller goes on reading, held by
    // both without a copy; it must not change while the clipboard holds it.
    void ShareText(std::shared_ptr<const std::string> text);
    bool HasFormat(unsigned format) const { return format == CF_TEXT && hasText_; }
    void Clear();
    // Grows with every change; lets a caller see that the content was replaced.
    unsigned long ChangeCount() const { return changes_; }

private:
    std::shared_ptr<const std::string> text_;
    bool hasText_ = false;
    unsigned long changes_ = 0;
};

TClipboard& Clipboard();

}  // namespace qv
