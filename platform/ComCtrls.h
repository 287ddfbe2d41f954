// Tool bars and their buttons.
#pragma once

#include "platform/ActnList.h"
#include "platform/Controls.h"

namespace qv {

class TCustomImageList;
class TToolButton;

class TToolButtonActionLink : public TActionLink {
public:
    explicit TToolButtonActionLink(TToolButton* client) : client_(client) {}
    void ActionChanged() override;
    TComponent* Client() const override;

private:
    TToolButton* client_;
};

class TToolButton : public TGraphicControl {
    QV_CLASS(TToolButton)
public:
    explicit TToolButton(TComponent* owner = nullptr);
    ~TToolButton() override;
    int ImageIndex = -1;
    bool Down = false;
    TBasicAction* Action() const { return link_ ? link_->Action() : nullptr; }
    void SetAction(TBasicAction* action);
    void Click() override;

private:
    TToolButtonActionLink* link_ = nullptr;
};

class TToolBar : public TWinControl {
    QV_CLASS(TToolBar)
public:
    using TWinControl::TWinControl;
    TCustomImageList* Images = nullptr;
    bool ShowCaptions = false;
    int ButtonCount() const;
    TToolButton* Buttons(int index) const;
};

}  // namespace qv
