/*
 * Implements the down state of speed buttons and publishes the properties of both button classes.
 * A click on a grouped button goes through SetDown, which releases its siblings by calling
 * SetDown(false) on them.
 */
#include "platform/vcl/Buttons.h"

namespace qv {

QV_CLASS_IMPL(TSpeedButton, TGraphicControl)
QV_CLASS_IMPL(TBitBtn, TButton)

QV_DEFINE_ENUM(TButtonLayout, "blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom")
QV_DEFINE_ENUM(TBitBtnKind, "bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort",
               "bkRetry", "bkIgnore", "bkAll")

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), glyph_(std::make_unique<TPicture>()) {}

void TSpeedButton::SetDown(bool down) {
    // An ungrouped button can't stay down, so the loop below never runs for group 0.
    if (GroupIndex == 0) down = false;
    if (down == down_) return;
    down_ = down;
    Changed("Down");
    // Releasing passes false, so the recursion stops after one level. With A down in group 1,
    // pressing B sets B first and then releases A; both are down for a moment.
    if (down && Parent())
        for (TControl* c : Parent()->ControlList())
            if (c != this && c->Is<TSpeedButton>()) {
                auto* other = static_cast<TSpeedButton*>(c);
                if (other->GroupIndex == GroupIndex) other->SetDown(false);
            }
}

// The state changes before the inherited Click, so whatever that triggers already sees the new
// Down().
void TSpeedButton::Click() {
    if (GroupIndex != 0) {
        if (!down_) SetDown(true);
        else if (AllowAllUp) SetDown(false);
    }
    TGraphicControl::Click();
}

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), glyph_(std::make_unique<TPicture>()) {}

QV_PUBLISHED(TSpeedButton) {
    PublishControl(PropertyTable(TSpeedButton::StaticClass()), cpStandard | cpCaption);
    p.Field("AllowAllUp", &TSpeedButton::AllowAllUp);
    p.Prop("Down", &TSpeedButton::Down, &TSpeedButton::SetDown);
    p.Field("Flat", &TSpeedButton::Flat);
    // No setter is given: the button owns the one TPicture made in its constructor.
    p.Add<TPicture*>("Glyph", [](TObject* o) { return static_cast<TSpeedButton*>(o)->Glyph(); }, nullptr);
    p.Field("GroupIndex", &TSpeedButton::GroupIndex);
    p.BagInt("NumGlyphs", 1, "TNumGlyphs").Range(1, 4);
    p.Creatable();
}

QV_PUBLISHED(TBitBtn) {
    p.Add<TPicture*>("Glyph", [](TObject* o) { return static_cast<TBitBtn*>(o)->Glyph(); }, nullptr);
    p.Field("Kind", &TBitBtn::Kind);
    p.Field("Layout", &TBitBtn::Layout);
    p.BagInt("NumGlyphs", 1, "TNumGlyphs").Range(1, 4);
    p.Creatable();
}

}  // namespace qv
