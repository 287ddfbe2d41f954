// Timers (message-driven: their ticks run between other events on the
// application's thread, on the application's clock) and simple panels.
#pragma once

#include <cstdint>

#include "platform/Controls.h"

namespace qv {

class TTimer : public TComponent {
    QV_CLASS(TTimer)
public:
    explicit TTimer(TComponent* owner = nullptr);
    ~TTimer() override;

    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    TNotifyEvent OnTimer;

    // When the next tick is due on the application's clock.
    int64_t NextDue() const { return nextDue_; }

private:
    friend class TApplication;
    void Restart();
    void Tick();
    unsigned interval_ = 1000;
    bool enabled_ = true;
    int64_t nextDue_ = 0;
};

class TCustomPanel : public TCustomControl {
    QV_CLASS(TCustomPanel)
public:
    using TCustomControl::TCustomControl;
};

class TPanel : public TCustomPanel {
    QV_CLASS(TPanel)
public:
    using TCustomPanel::TCustomPanel;
};

}  // namespace qv
