// Actions: commands with a caption, state, shortcut and handlers, shared by
// the menu items and buttons bound to them, and the lists that hold them.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/vcl/ShortCuts.h"

namespace qv {

class TBasicAction;
class TCustomActionList;

// The link between an action and one client (menu item, button).  The
// action tells every link when one of its properties changes.
class TActionLink {
public:
    virtual ~TActionLink();
    TBasicAction* Action() const { return action_; }
    void SetAction(TBasicAction* action);
    // The action's properties changed: bring the client up to date.
    virtual void ActionChanged() = 0;
    virtual TComponent* Client() const = 0;
    bool Execute();

private:
    TBasicAction* action_ = nullptr;
};

class TBasicAction : public TComponent {
    QV_CLASS(TBasicAction)
public:
    explicit TBasicAction(TComponent* owner = nullptr);
    ~TBasicAction() override;

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

    // Runs the update handler, then OnExecute; false when nothing ran.
    virtual bool Execute();
    // Runs OnUpdate; false when there is none.
    virtual bool Update();

    const std::vector<TActionLink*>& Clients() const { return clients_; }
    // Every action alive in the process, in creation order (the application
    // updates them when it is idle).
    static const std::vector<TBasicAction*>& AllActions();

protected:
    void NotifyClients();

private:
    friend class TActionLink;
    std::vector<TActionLink*> clients_;
};

class TContainedAction : public TBasicAction {
    QV_CLASS(TContainedAction)
public:
    explicit TContainedAction(TComponent* owner = nullptr) : TBasicAction(owner) {}
    ~TContainedAction() override;
    std::string Category;
    TCustomActionList* ActionList() const { return actionList_; }
    void SetActionList(TCustomActionList* list);
    int Index() const;

private:
    TCustomActionList* actionList_ = nullptr;
};

using THintEvent = TEvent<std::string&, bool&>;

class TCustomAction : public TContainedAction {
    QV_CLASS(TCustomAction)
public:
    explicit TCustomAction(TComponent* owner = nullptr) : TContainedAction(owner) {}

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& v);
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int v);
    THintEvent OnHint;

    // Update, then OnExecute when the action is enabled.
    bool Execute() override;

private:
    std::string caption_, hint_;
    bool checked_ = false, enabled_ = true, visible_ = true;
    TShortCut shortCut_ = 0;
    int imageIndex_ = -1, helpContext_ = 0;
};

class TAction : public TCustomAction {
    QV_CLASS(TAction)
public:
    explicit TAction(TComponent* owner = nullptr) : TCustomAction(owner) {}
};

class TCustomImageList;

class TCustomActionList : public TComponent {
    QV_CLASS(TCustomActionList)
public:
    explicit TCustomActionList(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TCustomActionList() override;
    int ActionCount() const { return int(actions_.size()); }
    TContainedAction* Actions(int index) const { return actions_.at(size_t(index)); }
    const std::vector<TContainedAction*>& ActionsList() const { return actions_; }
    TComponentPtr<TCustomImageList> Images;
    // The enabled action with this shortcut, or nil.
    TCustomAction* FindByShortCut(TShortCut shortCut) const;

private:
    friend class TContainedAction;
    std::vector<TContainedAction*> actions_;
};

class TActionList : public TCustomActionList {
    QV_CLASS(TActionList)
public:
    using TCustomActionList::TCustomActionList;
};

}  // namespace qv
