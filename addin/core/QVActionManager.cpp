/*
 * Adds a menu to the host's main menu, with its own actions and those of the experts, and guards
 * the experts' shortcuts. The constructor builds the tree, then attaches it; Release undoes this
 * for both the destructor and a failed construction. AddExpertAction records a name=shortcut line
 * in a list that UpdateShortCut edits and RemoveExpertAction shortens. A timer and a click on the
 * root item write the recorded values back to the actions, so the list, not the action, decides.
 */
#include "addin/core/QVActionManager.h"
#include "addin/core/QVAbout.h"
#include "addin/core/QVConfig.h"

#include "addin/core/QVExperts.h"
#include "addin/core/QVOTALib.h"
#include "addin/core/QVGlobal.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Shell.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

const TGUID IQVXActionManagerIntf::IID = TGUID::Parse("{9B3FE931-0C34-4206-A313-93782AD55AC5}");
const TGUID IQVXActionManagerExIntf::IID = TGUID::Parse("{631B389B-D8AC-4FDA-9747-D8D972240BAB}");

QV_CLASS_IMPL(TQVActionManager, TInterfacedObject)

static Intf<INTAServices> NTAServices() {
    Intf<INTAServices> services = Supports<INTAServices>(BorlandIDEServices);
    // Throws rather than returning null, so callers can use the result at once.
    if (!services) throw Exception("The IDE offers no native services");
    return services;
}

TQVActionManager::TQVActionManager() {
    // Everything is built before anything is attached to the host: a step
    // that fails (no main window, no action list) leaves nothing of ours in
    // the IDE with a handler into a manager that never was.
    TScopeGuard rollback([this] { Release(); });
    // A destructor does not run for an object whose constructor threw, hence the guard above.
    root_ = new TMenuItem(nullptr);
    root_->SetCaption("Quorvel");
    root_->SetName("QuorvelMenu");
    root_->OnClick = Bind<&TQVActionManager::RootClick>(this);

    auto* separator = new TMenuItem(root_);
    separator->SetCaption("-");
    separator->SetName("QVSeparator");
    root_->Insert(0, separator);

    TAction* config = CreateAction("QVCONFIG", "Configuration...", false, true, 0, "", -1, 0, true,
                                   Bind<&TQVActionManager::ConfigExecute>(this), nullptr, nullptr);
    AddMenuItem(root_, config, 1);

    help_ = new TMenuItem(nullptr);
    help_->SetCaption("Help...");
    help_->SetName("QVHELP");
    root_->Insert(2, help_);

    auto* separator2 = new TMenuItem(help_);
    separator2->SetCaption("-");
    separator2->SetName("QVSeparator2");
    help_->Insert(0, separator2);
    // The insert positions build the order step by step: About goes to 1 behind the separator,
    // Contents to 0, HomePage to 1, which gives Contents, HomePage, separator, About.
    AddMenuItem(help_, CreateAction("QVABOUT", "About...", false, true, 0, "", -1, 0, true,
                                    Bind<&TQVActionManager::AboutExecute>(this), nullptr, nullptr), 1);
    AddMenuItem(help_, CreateAction("QVCONTENTS", "Contents...", false, true, 0, "", -1, 0, true,
                                    Bind<&TQVActionManager::ContentsExecute>(this), nullptr, nullptr), 0);
    AddMenuItem(help_, CreateAction("QVHOMEPAGE", "HomePage", false, true, 0, "", -1, 0, true,
                                    Bind<&TQVActionManager::HomePageExecute>(this), nullptr, nullptr), 1);

    shortCuts_ = std::make_unique<TStringList>();

    TMainMenu* mainMenu = NTAServices()->GetMainMenu();
    if (!mainMenu) throw Exception("The IDE has no main menu");
    timer_ = new TTimer(nullptr);
    // In milliseconds: the recorded shortcuts are put back every ten seconds.
    timer_->SetInterval(10000);
    timer_->OnTimer = Bind<&TQVActionManager::TimerTick>(this);
    timer_->SetEnabled(true);
    TMenuItem* top = mainMenu->Items();
    // Leaves the host's last two menus to the right: with 10 entries the index is 8, with fewer
    // than two it is 0.
    top->Insert(top->Count() - 2 < 0 ? 0 : top->Count() - 2, root_);
    rollback.Dismiss();
}

TQVActionManager::~TQVActionManager() { Release(); }

void TQVActionManager::Release() {
    if (timer_) {
        timer_->SetEnabled(false);
        delete timer_;
        timer_ = nullptr;
    }
    shortCuts_.reset();
    // The root takes every item below it (the Help item is one of them) and
    // leaves the host's menu.
    delete root_;
    root_ = help_ = nullptr;
    for (auto& a : ownActions_) delete a.get();
    ownActions_.clear();
}

void* TQVActionManager::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IQVXActionManagerIntf, IQVXActionManagerExIntf>(this, iid)) return p;
    return TInterfacedObject::QueryInterface(iid);
}

TAction* TQVActionManager::CreateAction(const std::string& name, const std::string& caption, bool checked,
                                        bool enabled, int helpContext, const std::string& hint, int imageIndex,
                                        TShortCut shortCut, bool visible, TNotifyEvent onExecute, THintEvent onHint,
                                        TNotifyEvent onUpdate) {
    auto* action = new TAction(GetAppBuilder());
    // Recorded before the steps that can throw, so Release finds the action even if a later one
    // fails.
    ownActions_.emplace_back(action);
    action->SetName(name);
    action->SetCaption(caption);
    action->SetChecked(checked);
    action->SetEnabled(enabled);
    action->SetHelpContext(helpContext);
    action->SetHint(hint);
    action->SetImageIndex(imageIndex);
    action->SetShortCut(shortCut);
    action->SetVisible(visible);
    action->OnExecute = onExecute;
    action->OnHint = onHint;
    action->OnUpdate = onUpdate;
    action->Category = "Quorvel";
    action->SetActionList(NTAServices()->GetActionList());
    return action;
}

void TQVActionManager::AddMenuItem(TMenuItem* parent, TCustomAction* action, int index) {
    // The action owns its item, so deleting the action also removes the item.
    auto* item = new TMenuItem(action);
    // QVCONFIG, for example, gives QVCONFIGMenuItem.
    item->SetName(FormatSD("%sMenuItem", {action->Name()}));
    item->SetAction(action);
    parent->Insert(index, item);
}

void TQVActionManager::AddExpertAction(const Intf<IQVXActionIntf>& expert) {
    int count = root_->Count();
    TCustomAction* action = expert->GetAction();
    if (!action) return;  // an expert without an action gets no item and no shortcut
    TIcon* icon = nullptr;
    if (expert->GetIcon(icon)) {
        // The icon handed out is freed here, after the image list has been given it.
        std::unique_ptr<TIcon> owned(icon);
        if (TCustomImageList* images = NTAServices()->GetImageList()) action->SetImageIndex(images->AddIcon(*owned));
    }
    // The last three entries are the separator, Configuration and Help. With only those, count is
    // 3 and the first expert goes to 0; the next finds 4 and goes to 1, so experts keep their
    // order of arrival above the separator.
    AddMenuItem(root_, action, count - 3);
    shortCuts_->Add(FormatSD("%s=%d", {action->Name(), IntToStr(action->ShortCut())}));
}

void TQVActionManager::RemoveExpertAction(const Intf<IQVXActionIntf>& expert) {
    TCustomAction* action = expert->GetAction();
    if (!action) throw Exception("无法删除ShortCut");
    // Cuts the action off from its handlers first; the menu item stays until its owner, the
    // action, is deleted.
    action->OnExecute = nullptr;
    action->OnHint = nullptr;
    action->OnUpdate = nullptr;
    std::string line = FormatSD("%s=%d", {action->Name(), IntToStr(action->ShortCut())});
    // Searches for the whole line, so the action's present shortcut must equal the recorded one,
    // or nothing is found and this throws.
    int index = shortCuts_->IndexOf(line);
    if (index < 0) throw Exception("无法删除ShortCut");
    shortCuts_->Delete(index);
}

void TQVActionManager::UpdateShortCut(const std::string& actionName, TShortCut shortCut) {
    int index = shortCuts_->IndexOfName(actionName);
    if (index < 0) throw Exception("无效的Action Name，无法找到对应的ShortCut");
    // Only the record changes here; the action takes the new value at the next RestoreShortCuts.
    shortCuts_->SetString(index, FormatSD("%s=%d", {actionName, IntToStr(shortCut)}));
}

void TQVActionManager::RestoreShortCuts() {
    // The timer can tick while there is no expert list.
    if (!GlobalExperts) return;
    for (int i = 0; i < GlobalExperts->ExpertCount(); ++i) {
        Intf<IQVXActionIntf> expert = Supports<IQVXActionIntf>(GlobalExperts->Experts(i));
        if (!expert) continue;
        TCustomAction* action = expert->GetAction();
        if (!action) continue;
        // Relies on the line AddExpertAction stored for this action: the text after the equals
        // sign, such as 112 in Foo=112, is parsed as a number.
        action->SetShortCut(TShortCut(StrToInt(shortCuts_->Values(action->Name()))));
    }
}

void TQVActionManager::RootClick(TObject*) { RestoreShortCuts(); }
void TQVActionManager::TimerTick(TObject*) { RestoreShortCuts(); }
void TQVActionManager::ConfigExecute(TObject*) { ShowConfiguration(); }

void TQVActionManager::ShowConfiguration() { TFormConfig::ShowDialog(); }

void TQVActionManager::ContentsExecute(TObject*) { ShowHelp(1); }

void TQVActionManager::HomePageExecute(TObject*) { ShellExecute("Open", QVHomePage, "", "", SW_SHOWNORMAL); }

void TQVActionManager::AboutExecute(TObject*) { TFormAbout::ShowAbout(); }

// Shows a plain message box, not the form that AboutExecute opens.
void TQVActionManager::About() { Application()->MessageBox("关于...", Application()->Title, MB_OK); }

}  // namespace qv
