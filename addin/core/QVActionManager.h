// The add-in's face in the IDE: the "Quorvel" menu with one item per
// command expert, "Configuration..." and the "Help..." submenu, and the
// list of the command experts' shortcuts that is put back on their actions
// every ten seconds and whenever the menu is opened.
#pragma once

#include <memory>
#include <string>

#include "addin/core/QVExport.h"
#include "addin/core/QVExpert.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/rtl/StringList.h"

namespace qv {

class QV_EXPORT IQVXActionManagerIntf : public virtual IInterface {
public:
    static const TGUID IID;
    virtual TMenuItem* GetMenuItem() = 0;
    virtual void AddExpertAction(const Intf<IQVXActionIntf>& expert) = 0;
    virtual void RemoveExpertAction(const Intf<IQVXActionIntf>& expert) = 0;
    virtual void ShowConfiguration() = 0;
    virtual void About() = 0;
};

class QV_EXPORT IQVXActionManagerExIntf : public virtual IQVXActionManagerIntf {
public:
    static const TGUID IID;
};

class QV_EXPORT TQVActionManager : public TInterfacedObject, public virtual IQVXActionManagerExIntf {
    QV_CLASS(TQVActionManager)
public:
    TQVActionManager();
    ~TQVActionManager() override;
    void* QueryInterface(const TGUID& iid) override;

    TMenuItem* GetMenuItem() override { return root_; }
    void AddExpertAction(const Intf<IQVXActionIntf>& expert) override;
    void RemoveExpertAction(const Intf<IQVXActionIntf>& expert) override;
    void ShowConfiguration() override;
    void About() override;

    TAction* CreateAction(const std::string& name, const std::string& caption, bool checked, bool enabled,
                          int helpContext, const std::string& hint, int imageIndex, TShortCut shortCut,
                          bool visible, TNotifyEvent onExecute, THintEvent onHint, TNotifyEvent onUpdate);
    void AddMenuItem(TMenuItem* parent, TCustomAction* action, int index);
    // Replaces the recorded shortcut of a command action.
    void UpdateShortCut(const std::string& actionName, TShortCut shortCut);
    // Puts the recorded shortcuts back on the command experts' actions.
    void RestoreShortCuts();

    const TStringList& ShortCutList() const { return *shortCuts_; }
    TTimer* Timer() const { return timer_; }

private:
    // Takes away everything the manager made (the destructor, and a
    // constructor that failed half way).
    void Release();
    void RootClick(TObject* sender);
    void TimerTick(TObject* sender);
    void ConfigExecute(TObject* sender);
    void ContentsExecute(TObject* sender);
    void HomePageExecute(TObject* sender);
    void AboutExecute(TObject* sender);

    TMenuItem* root_ = nullptr;
    TMenuItem* help_ = nullptr;
    TTimer* timer_ = nullptr;
    std::unique_ptr<TStringList> shortCuts_;
    // The manager's own actions live in the host's main window; they go
    // when the manager goes, since their handlers are ours.
    std::vector<TComponentPtr<TAction>> ownActions_;
};

}  // namespace qv
