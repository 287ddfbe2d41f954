// Shows platform forms as Qt widgets.  Each control gets a widget of the
// matching kind, placed at the control's position and kept in step with the
// model through the UI observer; what a user does to a widget goes back to
// the control as its own event (Click, SetText, SelectItem, ...), so the
// handlers behind a form cannot tell a person from a script.
#pragma once

#include <QWidget>

#include <functional>
#include <unordered_map>

#include "platform/vcl/Forms.h"

namespace qv {

class TQtFormRenderer {
public:
    TQtFormRenderer();
    ~TQtFormRenderer();
    TQtFormRenderer(const TQtFormRenderer&) = delete;
    TQtFormRenderer& operator=(const TQtFormRenderer&) = delete;

    // The top-level window showing the form (made on first use).  The
    // window is freed with the form.
    QWidget* Render(TCustomForm& form);
    // Renders the form's controls inside an existing widget (the designer).
    void RenderInto(TWinControl& container, QWidget* host);
    // The widget showing a control, or nil.
    QWidget* WidgetFor(const TComponent* control) const;
    // The control a widget shows, or nil.
    TComponent* ControlFor(const QWidget* widget) const;
    // Drops the form's window.
    void Release(TCustomForm& form);

    // Called after every user event handed to the platform (the modal loop
    // checks the form's result there).
    std::function<void()> AfterUserEvent;
    // Which forms shown without ShowModal (the correction window) get a
    // window of their own; none while unset.
    std::function<bool(TCustomForm&)> ShowsWindowOf;
    // Told when such a form's window has been shown.
    std::function<void(TCustomForm&, QWidget&)> WindowShown;

    // What the UI observer calls: brings the control's widget up to date.
    void Sync(TComponent* component, const char* what);

private:
    class TWatch;
    QWidget* Build(TControl* control, QWidget* parent);
    void BuildChildren(TWinControl* control, QWidget* widget);
    void Apply(TControl* control, QWidget* widget, const char* what);
    void ApplyColors(TControl* control);
    // Applies the model to the control's widget and those of its children.
    void ApplyTree(TControl* control);
    // Puts the window's widgets in the focus chain the form's tab order gives.
    void FollowTabOrder(TControl* control);
    void Forget(TComponent* component);
    void UserEvent(const std::function<void()>& event);

    std::unordered_map<const TComponent*, QWidget*> widgets_;
    TWatch* watch_;
    // Ends the widgets' ties to this renderer when it goes.
    QObject guard_;
    bool syncing_ = false;
    int building_ = 0;
};

}  // namespace qv
