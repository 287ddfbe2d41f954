/*
 * Scrolls a panel's lines by counting timer ticks, and keeps a plain string list in a second
 * component. SetActive starts and stops the timer, each tick moves the offset from which LineTop
 * derives positions, and Changed reports the new state.
 */
#include "platform/vcl/RxCtrls.h"

namespace qv {

QV_CLASS_IMPL(TSecretPanel, TCustomPanel)

TSecretPanel::TSecretPanel(TComponent* owner) : TCustomPanel(owner), lines_(std::make_unique<TStringList>()) {
    timer_ = new TTimer(this);
    timer_->SetEnabled(false);
    timer_->SetInterval(30);
    timer_->OnTimer = Bind<&TSecretPanel::Tick>(this);
}

TSecretPanel::~TSecretPanel() = default;

// Copies the lines and restarts the scroll; edits made directly through Lines() do neither the
// reset nor the Changed call.
void TSecretPanel::SetLines(const TStrings& lines) {
    lines_->Clear();
    for (int i = 0; i < lines.Count(); ++i) lines_->Add(lines.Strings(i));
    scroll_ = 0;
    Changed("Lines");
}

void TSecretPanel::SetActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    if (active) scroll_ = 0;
    timer_->SetEnabled(active);
    Changed("Active");
}

unsigned TSecretPanel::Interval() const { return timer_->Interval(); }
void TSecretPanel::SetInterval(unsigned ms) { timer_->SetInterval(ms); }

void TSecretPanel::Tick(TObject*) {
    ++scroll_;
    // Done when the last line's bottom has passed the top edge.
    if (LineTop(lines_->Count()) <= 0) {
        if (Cycled) {
            scroll_ = 0;
        } else {
            // The scroll position stays where it ended; the next activation sets it back to 0.
            SetActive(false);
            return;
        }
    }
    Changed("ScrollPos");
}

QV_PUBLISHED(TSecretPanel) {
    PublishControl(PropertyTable(TSecretPanel::StaticClass()), cpWindowed | cpCaption, clBtnFace, false);
    p.Prop("Active", &TSecretPanel::Active, &TSecretPanel::SetActive);
    p.Field("Cycled", &TSecretPanel::Cycled);
    p.Add<int>(
         "Interval", [](TObject* o) { return int(static_cast<TSecretPanel*>(o)->Interval()); },
         [](TObject* o, int v) { static_cast<TSecretPanel*>(o)->SetInterval(unsigned(v)); })
        .Def(30);
    p.Add<TStrings*>("Lines", [](TObject* o) -> TStrings* { return &static_cast<TSecretPanel*>(o)->Lines(); }, nullptr);
    p.Creatable();
}

QV_CLASS_IMPL(TStrHolder, TComponent)

TStrHolder::TStrHolder(TComponent* owner) : TComponent(owner), strings_(std::make_unique<TStringList>()) {}
TStrHolder::~TStrHolder() = default;

QV_PUBLISHED(TStrHolder) {
    p.Add<TStrings*>("Strings", [](TObject* o) -> TStrings* { return &static_cast<TStrHolder*>(o)->Strings(); },
                     nullptr);
    p.Creatable();
}

}  // namespace qv
