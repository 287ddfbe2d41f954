/*
 * Registers timers with the application, when there is one, and keeps the time each is next due.
 */
#include "platform/ExtCtrls.h"

#include "platform/Forms.h"

namespace qv {

QV_CLASS_IMPL(TTimer, TComponent)
QV_CLASS_IMPL(TCustomPanel, TCustomControl)
QV_CLASS_IMPL(TPanel, TCustomPanel)

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    if (Application()) Application()->AddTimer(this);
    Restart();
}

TTimer::~TTimer() {
    if (Application()) Application()->RemoveTimer(this);
}

void TTimer::SetInterval(unsigned ms) {
    interval_ = ms;
    Restart();
}

void TTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Restart();
}

void TTimer::Restart() {
    int64_t now = Application() ? Application()->Now() : 0;
    nextDue_ = now + interval_;
}

void TTimer::Tick() {
    // Counts from the old due time, so lateness does not add up: due at 100 with interval 50, a
    // tick at 130 gives 150. A zero interval still moves on by 1.
    nextDue_ += interval_ ? interval_ : 1;
    if (OnTimer) OnTimer(this);
}

}  // namespace qv
