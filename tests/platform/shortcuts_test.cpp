/*
 * Checks the conversion between shortcut values, their text and their key and modifier parts. A
 * value holds the key code in its low byte and the modifiers as bits above it: 0x2000 for Shift,
 * 0x4000 for Ctrl and 0x8000 for Alt. Fixed pairs pin the exact spelling, and a sweep over the
 * named keys shows that text and value convert back into each other.
 */
#include "platform/vcl/ShortCuts.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(ShortCuts, EncodingAndTextForms) {
    struct Case {
        TShortCut Value;
        const char* Text;
    };
    const Case cases[] = {
        {TShortCut(16384 + 32768 + 'N'), "Ctrl+Alt+N"},
        {TShortCut(8192 + VK_F5), "Shift+F5"},
        {TShortCut(32768 + 'A'), "Alt+A"},
        {TShortCut(16384 + VK_RETURN), "Ctrl+Enter"},
        {VK_INSERT, "Ins"},
        {VK_DELETE, "Del"},
        {VK_UP, "Up"},
        {TShortCut(scShift | scCtrl | scAlt | VK_F12), "Shift+Ctrl+Alt+F12"},
        {TShortCut(scCtrl | '7'), "Ctrl+7"},
        {VK_ESCAPE, "Esc"},
        {TShortCut(scCtrl | VK_NUMPAD3), "Ctrl+Num 3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShortCutToText(c.Value), c.Text) << c.Value;
        EXPECT_EQ(TextToShortCut(c.Text), c.Value) << c.Text;
    }
    // 49230 is 16384 for Ctrl plus 32768 for Alt plus 78 for 'N'.
    EXPECT_EQ(ShortCut('N', ssCtrl | ssAlt), TShortCut(49230));
    uint16_t key;
    TShiftState shift;
    ShortCutToKey(TShortCut(49230), key, shift);
    EXPECT_EQ(key, 'N');
    EXPECT_EQ(shift, TShiftState(ssCtrl | ssAlt));
}

TEST(ShortCuts, TextIgnoresCaseAndModifierOrder) {
    EXPECT_EQ(TextToShortCut("ctrl+alt+n"), TShortCut(scCtrl | scAlt | 'N'));
    EXPECT_EQ(TextToShortCut("Alt+Ctrl+N"), TShortCut(scCtrl | scAlt | 'N'));
    EXPECT_EQ(TextToShortCut("SHIFT+f5"), TShortCut(scShift | VK_F5));
}

TEST(ShortCuts, UnknownTextGivesZero) {
    // Modifiers must come before the key and be joined by "+", so "A+Ctrl" and "Ctrl-A" fail. A
    // modifier without a key gives zero too, not a value with only modifier bits.
    for (const char* text : {"", "Ctrl+", "Ctrl+Foo", "Win+A", "F25", "Ctrl+Alt", "A+Ctrl", "Ctrl-A"})
        EXPECT_EQ(TextToShortCut(text), 0) << text;
    EXPECT_EQ(ShortCutToText(0), "");
    // Without a key name the whole text is empty, rather than a bare "Ctrl+".
    EXPECT_EQ(ShortCutToText(TShortCut(scCtrl | 0xFF)), "");  // no key name
}

TEST(ShortCuts, EveryNamedKeyRoundTripsWithEveryModifierSet) {
    int named = 0;
    for (uint16_t key = 1; key <= 0xFF; ++key) {
        if (KeyName(key).empty()) continue;
        ++named;
        for (TShortCut mods : {0, 0x2000, 0x4000, 0x8000, 0x6000, 0xE000}) {
            TShortCut sc = TShortCut(mods | key);
            // This also fails if two key codes share a name, because the text can lead back to
            // only one of them.
            EXPECT_EQ(TextToShortCut(ShortCutToText(sc)), sc) << ShortCutToText(sc);
        }
    }
    EXPECT_GT(named, 36 + 24);  // digits, letters, F-keys and more
}
