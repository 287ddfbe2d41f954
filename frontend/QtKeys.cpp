/*
 * Converts key combinations in both directions: a Qt key press becomes a platform shortcut value,
 * and a stored shortcut becomes a Qt sequence for display. Letters, digits and function keys are
 * mapped by their offset within a range, the rest by one table that both directions search.
 * Caption text is handled separately, by dropping its mnemonic marks.
 */
#include "frontend/QtKeys.h"

namespace qv {
namespace {

struct TKeyPair {
    int Qt;
    uint16_t Vk;
};
// The order matters for the way back: where two Qt keys share a code, QtKey takes the first row,
// so VK_RETURN gives Key_Return, not Key_Enter, and VK_OEM_PLUS gives Key_Plus, not Key_Equal.
constexpr TKeyPair kNamedKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},     {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},  {Qt::Key_Pause, VK_PAUSE},   {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Equal, VK_OEM_PLUS}, {Qt::Key_Semicolon, VK_OEM_1}, {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7},
};

uint16_t VirtualKey(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return uint16_t(VK_A + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return uint16_t(VK_0 + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return uint16_t(VK_F1 + (key - Qt::Key_F1));
    for (const TKeyPair& p : kNamedKeys)
        if (p.Qt == key) return p.Vk;
    return 0;
}

int QtKey(uint16_t vk) {
    if (vk >= VK_A && vk <= VK_Z) return Qt::Key_A + (vk - VK_A);
    if (vk >= VK_0 && vk <= VK_9) return Qt::Key_0 + (vk - VK_0);
    if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + (vk - VK_F1);
    for (const TKeyPair& p : kNamedKeys)
        if (p.Vk == vk) return p.Qt;
    return 0;
}

}  // namespace

TShortCut ShortCutFromQt(int key, Qt::KeyboardModifiers modifiers) {
    const uint16_t vk = VirtualKey(key);
    if (!vk) return 0;
    TShortCut sc = vk;
    if (modifiers & Qt::ShiftModifier) sc |= scShift;
    if (modifiers & Qt::ControlModifier) sc |= scCtrl;
    if (modifiers & Qt::AltModifier) sc |= scAlt;
    return sc;
}

QKeySequence QtKeySequence(TShortCut shortCut) {
    // The low byte is the key code and the modifier flags are tested apart from it.
    const int key = QtKey(uint16_t(shortCut & 0xFF));
    if (!key) return {};
    int combined = key;
    if (shortCut & scShift) combined |= Qt::SHIFT;
    if (shortCut & scCtrl) combined |= Qt::CTRL;
    if (shortCut & scAlt) combined |= Qt::ALT;
    return QKeySequence(combined);
}

QString PlainCaption(const std::string& caption) {
    QString out;
    const QString text = QString::fromStdString(caption);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The mark is skipped and the character after it copied unseen, so "Save && E&xit" becomes
        // "Save & Exit". An ampersand at the very end stays.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

}  // namespace qv
