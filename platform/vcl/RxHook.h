// A component that hooks the window procedure of a windowed control: its
// BeforeMessage handler sees each message first and may mark it handled,
// the control's earlier procedure then handles it, and AfterMessage sees it
// last.  Hooks on one control chain; freeing any of them takes just that
// one out of the chain.
#pragma once

#include "platform/vcl/Controls.h"

namespace qv {

using THookMessageEvent = TEvent<TObject*, TMessage&, bool&>;

class TRxWindowHook : public TComponent {
    QV_CLASS(TRxWindowHook)
public:
    explicit TRxWindowHook(TComponent* owner = nullptr);
    ~TRxWindowHook() override;

    TWinControl* WinControl() const { return control_; }
    // Moves the hook to another control (nil: none).
    void SetWinControl(TWinControl* control);
    bool Active() const { return active_; }
    void SetActive(bool active);

    THookMessageEvent BeforeMessage;
    THookMessageEvent AfterMessage;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void HookProc(TMessage& message);
    void Hook();
    void Unhook();

    TWinControl* control_ = nullptr;
    bool active_ = true;
    bool hooked_ = false;
    TWndMethod previous_;
};

}  // namespace qv
