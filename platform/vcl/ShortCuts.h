// Keyboard shortcuts: a 16-bit value with the virtual-key code in the low
// byte and the modifier flags scShift, scCtrl and scAlt above it, plus the
// text forms shown in menus ("Ctrl+Alt+N", "Shift+F5").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

using TShortCut = uint16_t;

constexpr TShortCut scShift = 0x2000;  // 8192
constexpr TShortCut scCtrl = 0x4000;   // 16384
constexpr TShortCut scAlt = 0x8000;    // 32768
constexpr TShortCut scNone = 0;

// Modifier keys held with a key.
enum TShiftStateFlag : unsigned { ssShift = 1u << 0, ssAlt = 1u << 1, ssCtrl = 1u << 2 };
using TShiftState = unsigned;

// Virtual-key codes (the Windows numbering; letters and digits are their
// upper-case ASCII codes, 'A'..'Z' and '0'..'9').
enum : uint16_t {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
    VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
    VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
    VK_INSERT = 0x2D, VK_DELETE = 0x2E,
    VK_0 = 0x30, VK_1, VK_2, VK_3, VK_4, VK_5, VK_6, VK_7, VK_8, VK_9,
    VK_A = 0x41, VK_B, VK_C, VK_D, VK_E, VK_F, VK_G, VK_H, VK_I, VK_J, VK_K, VK_L, VK_M,
    VK_N, VK_O, VK_P, VK_Q, VK_R, VK_S, VK_T, VK_U, VK_V, VK_W, VK_X, VK_Y, VK_Z,
    VK_NUMPAD0 = 0x60, VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD3, VK_NUMPAD4, VK_NUMPAD5, VK_NUMPAD6,
    VK_NUMPAD7, VK_NUMPAD8, VK_NUMPAD9, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F,
    VK_F1 = 0x70, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_F11, VK_F12,
    VK_F13, VK_F14, VK_F15, VK_F16, VK_F17, VK_F18, VK_F19, VK_F20, VK_F21, VK_F22, VK_F23, VK_F24,
    VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE,
};

// The shortcut of Key (low byte) with the modifiers of Shift.
TShortCut ShortCut(uint16_t key, TShiftState shift);
// Splits a shortcut into its key code and modifiers.
void ShortCutToKey(TShortCut shortCut, uint16_t& key, TShiftState& shift);

// The display name of a key code without modifiers ("F5", "Enter", "A");
// empty for a code that has no name.
std::string KeyName(uint16_t key);

// "Shift+", "Ctrl+", "Alt+" (in that order, for the flags set) followed by
// the key's name.  0, or a key without a name, gives "".
std::string ShortCutToText(TShortCut shortCut);
// The inverse of ShortCutToText: modifiers in any order, letter case
// ignored.  A text that names no key gives 0.
TShortCut TextToShortCut(std::string_view text);

}  // namespace qv
