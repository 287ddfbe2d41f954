// The IDE's Environment Options dialog (Tools > Environment Options...):
// its Preferences page with the auto-save options, of which "Project
// desktop" (cbASDesktop) is the environment option "AutoSaveDesktop".
#pragma once

#include "platform/toolsapi/ToolsAPI.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace qv {

class TPasEnvironmentDialog : public TForm {
    QV_CLASS(TPasEnvironmentDialog)
public:
    explicit TPasEnvironmentDialog(TComponent* owner = nullptr);
    // Shows the dialog on the options; OK writes them back.
    static int Execute(const Intf<IOTAEnvironmentOptions>& options);

    TPageControl* PageControl = nullptr;
    TTabSheet* Preferences = nullptr;
    TCheckBox* cbASEditor = nullptr;
    TCheckBox* cbASDesktop = nullptr;
};

}  // namespace qv
