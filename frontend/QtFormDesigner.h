// The form designer on the desktop: the designed form drawn from its
// components, selection handles around the selected ones, dragging to move
// them and a component palette of the host's installed classes, from which
// a class is dropped (or clicked) onto the form.  Every change goes through
// the host's form editor, so its notifiers (and the add-in behind them)
// hear of each move and each new component as they do of a script's.
#pragma once

#include <QListWidget>
#include <QPoint>
#include <QTabWidget>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "frontend/QtFormRenderer.h"

namespace qv {

class THostIDE;
class THostFormEditor;
class TPopupMenu;
class TMenuItem;

// The MIME type of a component class dragged from the palette.
inline constexpr const char* kComponentClassMime = "application/x-quorvel-component-class";

// One page per installed package, one entry per component class.  The
// class chosen last stays chosen until it is placed on the form.
class TQtComponentPalette : public QTabWidget {
public:
    explicit TQtComponentPalette(QWidget* parent = nullptr);
    // Shows the host's packages (again, when they changed).
    void Fill();
    // The class to place at the next click on the form ("" for none).
    std::string ChosenClass() const;
    void ClearChoice();
    // The entry showing the class, or nil.
    QListWidgetItem* EntryFor(const std::string& className) const;

private:
    QString shown_;
};

class TQtFormDesigner : public QWidget {
public:
    TQtFormDesigner(std::function<THostIDE*()> host, TQtFormRenderer& renderer, QWidget* parent = nullptr);

    // Shows the form editor's form (nil: none), or brings what is shown up
    // to date: the handles follow the selection and the controls' places.
    void Show(THostFormEditor* form);

    TQtComponentPalette* Palette() const { return palette_; }
    // The widget the designed form's controls are drawn in.
    QWidget* Surface() const { return surface_; }
    // The widget on top of the form that takes the mouse and holds the
    // handles.
    QWidget* Overlay() const { return overlay_; }
    // The handles shown, eight around each selected control.
    std::vector<QWidget*> Handles() const;

    // Who picks an item when the designer's context menu pops up: by
    // default a Qt menu at the mouse.  Tests replace it.
    std::function<TMenuItem*(TPopupMenu& menu, QPoint at)> ChooseFromMenu;

    // What the overlay does with the mouse and with drops, in the
    // coordinates of the form's client area.
    void Press(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void Drag(QPoint at);
    void Release(QPoint at);
    // Creates a component of the class through the host, at the point.
    void Drop(const std::string& className, QPoint at);
    // Keys on the designer: Delete deletes the selection, Ctrl+arrow moves
    // it by one pixel, Shift+arrow makes the one selected control one pixel
    // wider, narrower, higher or lower.  False for other keys.
    bool Key(int key, Qt::KeyboardModifiers modifiers);

private:
    class TOverlay;
    THostFormEditor* Form() const;
    void Build(TComponent* root);
    void PlaceHandles();
    // The designed control under the point (the form itself when none).
    TComponent* ControlAt(QPoint at) const;
    // Where a component dropped at the point goes: the nearest control
    // that holds others, and the point in its coordinates.
    TComponent* ContainerAt(QPoint at, QPoint& local) const;
    QRect RectOf(TControl* control) const;

    std::function<THostIDE*()> host_;
    TQtFormRenderer& renderer_;
    TQtComponentPalette* palette_;
    QWidget* canvas_;
    QWidget* frame_ = nullptr;
    QWidget* surface_ = nullptr;
    QWidget* overlay_ = nullptr;
    std::vector<QWidget*> handles_;
    TFreeWatch shown_;
    THostFormEditor* form_ = nullptr;

    // A drag in progress: where it started and the controls it moves with
    // the places they started from.
    struct TMoving {
        TControl* Control;
        QPoint From;
    };
    QPoint dragStart_;
    bool pressed_ = false, dragging_ = false;
    std::vector<TMoving> moving_;
    // The handle a resize started on (0 to 7, left to right, top to
    // bottom), -1 for a move.
    int resizing_ = -1;
    QRect resizeFrom_;
    QRect Resized(QPoint delta) const;
};

}  // namespace qv
