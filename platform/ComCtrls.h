// Tool bars and their buttons.
#pragma once

#include <string>
#include <vector>

#include "platform/ActnList.h"
#include "platform/Controls.h"

namespace qv {

class TCustomImageList;
class TToolButton;

// Keeps one button in step with its action. The button creates the link on the first SetAction and
// deletes it when the action is cleared or the button is destroyed.
class TToolButtonActionLink : public TActionLink {
public:
    explicit TToolButtonActionLink(TToolButton* client) : client_(client) {}
    void ActionChanged() override;
    TComponent* Client() const override;

private:
    // Not owned; the button outlives the link because its destructor deletes it.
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
    // Owned; null means no action, so Action() tests it first.
    TToolButtonActionLink* link_ = nullptr;
};

class TToolBar : public TWinControl {
    QV_CLASS(TToolBar)
public:
    using TWinControl::TWinControl;
    TCustomImageList* Images = nullptr;
    bool ShowCaptions = false;
    int ButtonCount() const;
    // Counts buttons only, skipping other child controls; an index outside the range gives null.
    TToolButton* Buttons(int index) const;
};

// A row of tabs over one client area (the code editor's file tabs).
class TTabControl : public TWinControl {
    QV_CLASS(TTabControl)
public:
    using TWinControl::TWinControl;
    std::vector<std::string> Tabs;
    int TabIndex = -1;
    TNotifyEvent OnChange;
};

class TPageControl;

// One page of a page control.
class TTabSheet : public TWinControl {
    QV_CLASS(TTabSheet)
public:
    explicit TTabSheet(TComponent* owner = nullptr) : TWinControl(owner) {}
    ~TTabSheet() override;
    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* control);
    int PageIndex() const;
    bool TabVisible = true;

private:
    TPageControl* pageControl_ = nullptr;
};

// Pages with tabs; a page belongs to the control and lies inside it.
class TPageControl : public TWinControl {
    QV_CLASS(TPageControl)
public:
    using TWinControl::TWinControl;
    ~TPageControl() override;
    int PageCount() const { return int(pages_.size()); }
    // at() throws std::out_of_range for a bad index, a negative one included, since size_t turns
    // it into a huge value.
    TTabSheet* Pages(int index) const { return pages_.at(size_t(index)); }
    TTabSheet* ActivePage() const { return active_; }
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    TNotifyEvent OnChange;

private:
    // SetPageControl edits pages_ and active_ directly to keep both sides consistent.
    friend class TTabSheet;
    // In order of attachment, not owned; a page leaves the list when it is destroyed or moved.
    std::vector<TTabSheet*> pages_;
    // Null or an element of pages_; SetActivePage refuses pages of other controls.
    TTabSheet* active_ = nullptr;
};

}  // namespace qv
