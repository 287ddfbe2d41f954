// Speed buttons (flat tool buttons that can stay down, in groups) and
// bitmap buttons.
#pragma once

#include <memory>

#include "platform/vcl/StdCtrls.h"

namespace qv {

enum class TButtonLayout : uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
QV_DECLARE_ENUM(TButtonLayout)
enum class TBitBtnKind : uint8_t { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry,
                                   bkIgnore, bkAll };
QV_DECLARE_ENUM(TBitBtnKind)

// A button without a window.  With a GroupIndex, pressing it keeps it down
// and releases the other buttons of its group under the same parent.
class TSpeedButton : public TGraphicControl {
    QV_CLASS(TSpeedButton)
public:
    explicit TSpeedButton(TComponent* owner = nullptr);
    int GroupIndex = 0;
    bool AllowAllUp = false;
    bool Flat = false;
    bool Down() const { return down_; }
    void SetDown(bool down);
    TPicture* Glyph() const { return glyph_.get(); }
    void Click() override;

private:
    bool down_ = false;
    std::unique_ptr<TPicture> glyph_;
};

class TBitBtn : public TButton {
    QV_CLASS(TBitBtn)
public:
    explicit TBitBtn(TComponent* owner = nullptr);
    TBitBtnKind Kind = TBitBtnKind::bkCustom;
    TButtonLayout Layout = TButtonLayout::blGlyphLeft;
    TPicture* Glyph() const { return glyph_.get(); }

private:
    std::unique_ptr<TPicture> glyph_;
};

}  // namespace qv
