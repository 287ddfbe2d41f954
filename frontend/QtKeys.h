// Key combinations between Qt and the platform's shortcut values.
#pragma once

#include <QKeySequence>

#include "platform/vcl/ShortCuts.h"

namespace qv {

// The platform shortcut for a Qt key with its modifiers; 0 when the key has
// no virtual-key code here (a lone modifier, a dead key).
TShortCut ShortCutFromQt(int key, Qt::KeyboardModifiers modifiers);
// The Qt key sequence showing a platform shortcut (empty for 0).
QKeySequence QtKeySequence(TShortCut shortCut);
// A caption with the platform's ampersand mnemonics as plain text.
QString PlainCaption(const std::string& caption);

}  // namespace qv
