/*
 * Converts shortcuts between three forms: the packed 16-bit value, a key code with separate
 * modifier flags, and menu text. KeyName is the one table of key names. ShortCutToText puts the
 * modifiers in front of its result, and TextToShortCut strips them and then searches KeyName for
 * the rest, so a name added there works in both directions. The functions share no state, and 0
 * serves as the answer for input that gives no shortcut.
 */
#include "platform/vcl/ShortCuts.h"

#include "platform/rtl/SysUtils.h"

namespace qv {

// The ss flags and sc flags use different bits, so each is translated singly. Key 0x4E (N) with
// ssCtrl and ssAlt gives 0x4E + 0x4000 + 0x8000 = 0xC04E.
TShortCut ShortCut(uint16_t key, TShiftState shift) {
    if (key & 0xFF00) return 0;  // not a key code: no shortcut
    TShortCut result = TShortCut(key);
    if (shift & ssShift) result |= scShift;
    if (shift & ssCtrl) result |= scCtrl;
    if (shift & ssAlt) result |= scAlt;
    return result;
}

void ShortCutToKey(TShortCut shortCut, uint16_t& key, TShiftState& shift) {
    key = shortCut & 0xFF;
    shift = 0;
    if (shortCut & scShift) shift |= ssShift;
    if (shortCut & scCtrl) shift |= ssCtrl;
    if (shortCut & scAlt) shift |= ssAlt;
}

std::string KeyName(uint16_t key) {
    switch (key) {
        case VK_BACK: return "BkSp";
        case VK_TAB: return "Tab";
        case VK_RETURN: return "Enter";
        case VK_PAUSE: return "Pause";
        case VK_ESCAPE: return "Esc";
        case VK_SPACE: return "Space";
        case VK_PRIOR: return "PgUp";
        case VK_NEXT: return "PgDn";
        case VK_END: return "End";
        case VK_HOME: return "Home";
        case VK_LEFT: return "Left";
        case VK_UP: return "Up";
        case VK_RIGHT: return "Right";
        case VK_DOWN: return "Down";
        case VK_INSERT: return "Ins";
        case VK_DELETE: return "Del";
        case VK_MULTIPLY: return "Num *";
        case VK_ADD: return "Num +";
        case VK_SUBTRACT: return "Num -";
        case VK_DECIMAL: return "Num Del";
        case VK_DIVIDE: return "Num /";
        case VK_OEM_1: return ";";
        case VK_OEM_PLUS: return "=";
        case VK_OEM_COMMA: return ",";
        case VK_OEM_MINUS: return "-";
        case VK_OEM_PERIOD: return ".";
        case VK_OEM_2: return "/";
        case VK_OEM_3: return "`";
        case VK_OEM_4: return "[";
        case VK_OEM_5: return "\\";
        case VK_OEM_6: return "]";
        case VK_OEM_7: return "'";
        default: break;
    }
    // These codes equal the ASCII characters, so the code itself is the name.
    if ((key >= VK_0 && key <= VK_9) || (key >= VK_A && key <= VK_Z)) return std::string(1, char(key));
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return "Num " + std::string(1, char('0' + key - VK_NUMPAD0));
    // VK_F5 is 0x74, so 0x74 - 0x70 + 1 gives "F5".
    if (key >= VK_F1 && key <= VK_F24) return "F" + std::to_string(key - VK_F1 + 1);
    return "";
}

std::string ShortCutToText(TShortCut shortCut) {
    std::string name = KeyName(shortCut & 0xFF);
    if (name.empty()) return "";
    std::string result;
    if (shortCut & scShift) result += "Shift+";
    if (shortCut & scCtrl) result += "Ctrl+";
    if (shortCut & scAlt) result += "Alt+";
    return result + name;
}

static bool TakePrefix(std::string_view& text, std::string_view prefix) {
    // Text that is nothing but the prefix is refused too: "Ctrl+" stays whole, matches no key name
    // and ends as 0.
    if (text.size() <= prefix.size() || !SameText(text.substr(0, prefix.size()), prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}

TShortCut TextToShortCut(std::string_view text) {
    TShortCut flags = 0;
    // Modifiers may come in any order; a repeated one changes nothing.
    for (;;) {
        if (TakePrefix(text, "Shift+")) flags |= scShift;
        else if (TakePrefix(text, "Ctrl+")) flags |= scCtrl;
        else if (TakePrefix(text, "Alt+")) flags |= scAlt;
        else break;
    }
    if (text.empty()) return 0;
    // Tries the codes upwards until a name fits: "ctrl+f5" leaves "f5", found at 0x74, and gives
    // 0x4074.
    for (uint16_t key = 1; key <= 0xFF; ++key) {
        std::string name = KeyName(key);
        if (!name.empty() && SameText(name, text)) return TShortCut(flags | key);
    }
    return 0;
}

}  // namespace qv
