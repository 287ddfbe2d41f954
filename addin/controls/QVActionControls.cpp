/*
 * Walks the components under a root and keeps one link object for each control whose Action
 * property holds a custom action. A new link fills in a missing caption and click handler, then
 * copies Enabled and Visible; ActionChanged repeats that copy. The links live as long as this
 * object.
 */
#include "addin/controls/QVActionControls.h"

#include "platform/streaming/TypInfo.h"

namespace qv {

class TActionControls::TLink : public TActionLink {
public:
    TLink(TControl* client, TCustomAction* action) : client_(client) {
        SetAction(action);
        if (client_->Caption().empty()) client_->SetCaption(action->Caption());
        if (!client_->OnClick) client_->OnClick = Bind<&TLink::ClientClick>(this);
        ActionChanged();
    }
    void ActionChanged() override {
        auto* action = dynamic_cast<TCustomAction*>(Action());
        if (!action) return;
        client_->SetEnabled(action->Enabled());
        client_->SetVisible(action->Visible());
    }
    TComponent* Client() const override { return client_; }

private:
    void ClientClick(TObject*) { Execute(); }
    TControl* client_;
};

TActionControls::TActionControls() = default;
TActionControls::~TActionControls() = default;

void TActionControls::Link(TComponent* root) {
    for (TComponent* c : root->ComponentList()) {
        if (auto* control = dynamic_cast<TControl*>(c); control && GetPropInfo(control, "Action")) {
            if (auto* action = dynamic_cast<TCustomAction*>(GetObjectProp(control, "Action")))
                links_.push_back(std::make_unique<TLink>(control, action));
        }
        // Recurses even when c got no link, since a plain container can own linked controls.
        Link(c);
    }
}

}  // namespace qv
