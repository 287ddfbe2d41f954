/*
 * Binds actions to the client links that show them and to the action list that holds them, and
 * registers live actions process-wide. SetAction and SetActionList each edit both sides of their
 * relation, and the destructors call them with null, so either end may be destroyed first. A
 * changed property travels through NotifyClients to the links' ActionChanged, while a client's
 * command comes back through the link's Execute to the action's handlers.
 */
#include "platform/vcl/ActnList.h"

#include "platform/vcl/ImgList.h"
#include "platform/streaming/TypInfo.h"

#include <algorithm>

namespace qv {

QV_CLASS_IMPL(TBasicAction, TComponent)
QV_CLASS_IMPL(TContainedAction, TBasicAction)
QV_CLASS_IMPL(TCustomAction, TContainedAction)
QV_CLASS_IMPL(TAction, TCustomAction)
QV_CLASS_IMPL(TCustomActionList, TComponent)
QV_CLASS_IMPL(TActionList, TCustomActionList)

static std::vector<TBasicAction*>& LiveActions() {
    // Built on first use, so an action constructed during static initialisation of another source
    // file still finds the register ready.
    static std::vector<TBasicAction*> all;
    return all;
}

// Hands out the register itself, so creating or destroying an action while walking it invalidates
// the iterators.
const std::vector<TBasicAction*>& TBasicAction::AllActions() { return LiveActions(); }

// With null, SetAction skips ActionChanged, which is pure virtual again by the time this
// destructor runs.
TActionLink::~TActionLink() { SetAction(nullptr); }

void TActionLink::SetAction(TBasicAction* action) {
    if (action == action_) return;
    if (action_) {
        auto& v = action_->clients_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    // Must be set before ActionChanged, whose implementations read the new action through
    // Action().
    action_ = action;
    if (action_) {
        action_->clients_.push_back(this);
        ActionChanged();
    }
}

bool TActionLink::Execute() { return action_ && action_->Execute(); }

TBasicAction::TBasicAction(TComponent* owner) : TComponent(owner) { LiveActions().push_back(this); }

TBasicAction::~TBasicAction() {
    // Clients keep existing without their action.
    while (!clients_.empty()) clients_.back()->SetAction(nullptr);
    auto& all = LiveActions();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool TBasicAction::Update() {
    if (!OnUpdate) return false;
    OnUpdate(this);
    return true;
}

bool TBasicAction::Execute() {
    if (!OnExecute) return false;
    OnExecute(this);
    return true;
}

void TBasicAction::NotifyClients() {
    // A client may drop its link while updating; walk a copy.
    auto clients = clients_;
    for (TActionLink* l : clients)
        if (std::find(clients_.begin(), clients_.end(), l) != clients_.end()) l->ActionChanged();
}

TContainedAction::~TContainedAction() { SetActionList(nullptr); }

void TContainedAction::SetActionList(TCustomActionList* list) {
    if (list == actionList_) return;
    if (actionList_) {
        auto& v = actionList_->actions_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    actionList_ = list;
    if (list) list->actions_.push_back(this);
}

int TContainedAction::Index() const {
    if (!actionList_) return -1;
    auto& v = actionList_->actions_;
    auto it = std::find(v.begin(), v.end(), this);
    return it == v.end() ? -1 : int(it - v.begin());
}

// The equality test also ends loops: a client that writes the same value back starts no second
// round of notifications.
#define QV_ACTION_SETTER(Name, field, Type)         \
    void TCustomAction::Set##Name(Type v) {         \
        if (field == v) return;                     \
        field = v;                                  \
        NotifyClients();                            \
    }
QV_ACTION_SETTER(Caption, caption_, const std::string&)
QV_ACTION_SETTER(Hint, hint_, const std::string&)
QV_ACTION_SETTER(Checked, checked_, bool)
QV_ACTION_SETTER(Enabled, enabled_, bool)
QV_ACTION_SETTER(Visible, visible_, bool)
QV_ACTION_SETTER(ShortCut, shortCut_, TShortCut)
QV_ACTION_SETTER(ImageIndex, imageIndex_, int)
QV_ACTION_SETTER(HelpContext, helpContext_, int)
#undef QV_ACTION_SETTER

bool TCustomAction::Execute() {
    // Runs first because OnUpdate may change enabled_: if the handler calls SetEnabled(false),
    // this call returns false without reaching OnExecute.
    Update();
    return enabled_ && TBasicAction::Execute();
}

// Each SetActionList(nullptr) erases the last entry of actions_, which is what ends the loop. The
// actions are detached here, not deleted.
TCustomActionList::~TCustomActionList() {
    while (!actions_.empty()) actions_.back()->SetActionList(nullptr);
}

TCustomAction* TCustomActionList::FindByShortCut(TShortCut shortCut) const {
    // 0 is the initial shortCut_, so without this test a search for 0 would match the first action
    // that has no shortcut.
    if (shortCut == 0) return nullptr;
    for (TContainedAction* a : actions_)
        if (auto* ca = dynamic_cast<TCustomAction*>(a); ca && ca->ShortCut() == shortCut) return ca;
    return nullptr;
}


QV_PUBLISHED(TContainedAction) { p.Field("Category", &TContainedAction::Category); }

QV_PUBLISHED(TAction) {
    // These entries write through the setters, so a value set by way of the table also reaches the
    // bound clients.
    p.Prop("Caption", &TAction::Caption, &TAction::SetCaption);
    p.Prop("Checked", &TAction::Checked, &TAction::SetChecked);
    p.Prop("Enabled", &TAction::Enabled, &TAction::SetEnabled).Def(true);
    p.Prop("HelpContext", &TAction::HelpContext, &TAction::SetHelpContext);
    p.Prop("Hint", &TAction::Hint, &TAction::SetHint);
    p.Prop("ImageIndex", &TAction::ImageIndex, &TAction::SetImageIndex).Def(-1);
    p.Prop("ShortCut", &TAction::ShortCut, &TAction::SetShortCut).Type("TShortCut");
    p.Prop("Visible", &TAction::Visible, &TAction::SetVisible).Def(true);
    p.Field("OnExecute", &TAction::OnExecute);
    p.Field("OnUpdate", &TAction::OnUpdate);
    p.Creatable();
}

QV_PUBLISHED(TActionList) {
    p.Field("Images", &TActionList::Images);
    p.Creatable();
}

}  // namespace qv
