/*
 * Holds the process-wide text and raises the change count even when the same text is set again.
 */
#include "platform/Clipbrd.h"

namespace qv {

void TClipboard::SetAsText(const std::string& text) {
    text_ = text;
    hasText_ = true;
    ++changes_;
}

void TClipboard::Clear() {
    text_.clear();
    hasText_ = false;
    ++changes_;
}

TClipboard& Clipboard() {
    static TClipboard clipboard;
    return clipboard;
}

}  // namespace qv
