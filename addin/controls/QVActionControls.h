// Controls of a dialog whose Action property names an action (a button
// bound to ActionConfig): their Enabled and Visible follow the action, a
// control without a caption of its own shows the action's, and a click
// runs the action unless the control has a click handler of its own.
#pragma once

#include <memory>
#include <vector>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Controls.h"

namespace qv {

class TActionControls {
public:
    TActionControls();
    ~TActionControls();
    TActionControls(const TActionControls&) = delete;
    TActionControls& operator=(const TActionControls&) = delete;

    // Links every control that root owns (at any depth of ownership) and
    // whose Action property is set.  Call once the form is read.
    void Link(TComponent* root);

private:
    class TLink;
    std::vector<std::unique_ptr<TLink>> links_;
};

}  // namespace qv
