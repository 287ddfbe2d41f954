/*
 * Holds the clipboard text behind a shared pointer. Both SetAsText forms end in ShareText, which
 * counts a change just as Clear does.
 */
#include "platform/rtl/Clipbrd.h"

#include <utility>

namespace qv {

void TClipboard::SetAsText(const std::string& text) { ShareText(std::make_shared<const std::string>(text)); }

void TClipboard::SetAsText(std::string&& text) { ShareText(std::make_shared<const std::string>(std::move(text))); }

void TClipboard::ShareText(std::shared_ptr<const std::string> text) {
    // A null pointer is stored as an empty text, so HasFormat still reports text.
    text_ = text ? std::move(text) : std::make_shared<const std::string>();
    hasText_ = true;
    ++changes_;
}

void TClipboard::Clear() {
    text_.reset();
    hasText_ = false;
    ++changes_;
}

TClipboard& Clipboard() {
    static TClipboard clipboard;
    return clipboard;
}

}  // namespace qv
