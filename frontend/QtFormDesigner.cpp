/*
 * Lets the user design a form with mouse and keyboard. Build has the renderer draw the form's
 * controls into a surface widget and lays an overlay over it; the overlay passes presses, moves,
 * releases, keys and drops on to the designer. These become calls on the host's form editor, run
 * through the host's application object, after which its messages are processed and the handles
 * are placed again. While a drag lasts just the widgets move, and the model changes at the
 * release. Input has no effect on the model until Show has been given a form whose root is alive.
 */
#include "frontend/QtFormDesigner.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "host/Host.h"
#include "host/HostFormEditor.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/streaming/Catalogue.h"
#include "platform/vcl/StdCtrls.h"

namespace qv {
namespace {

// The side of a handle in pixels. PlaceHandles takes half of it, 3, off both coordinates, so that
// a handle is centred on its point.
constexpr int kHandleSize = 6;

QString Text(const std::string& s) { return QString::fromStdString(s); }

// A palette page: its entries drag their class name.
class TPalettePage : public QListWidget {
public:
    TPalettePage() {
        // One row of entries, scrolled sideways, as the IDE's palette.
        setFlow(QListView::LeftToRight);
        setWrapping(false);
        setSpacing(2);
        setDragEnabled(true);
        // Entries can be dragged out, but nothing can be dropped on a page, so the entries keep
        // their order.
        setDragDropMode(QAbstractItemView::DragOnly);
        setSelectionMode(QAbstractItemView::SingleSelection);
    }

protected:
    QStringList mimeTypes() const override { return {kComponentClassMime}; }
    // A null result makes Qt start no drag. Taking the front item is enough because the page
    // allows a single selection. Qt's drag takes over the returned object.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
        if (items.isEmpty()) return nullptr;
        auto* data = new QMimeData;
        data->setData(kComponentClassMime, items.front()->text().toUtf8());
        return data;
    }
};

// Controls that hold other controls on a designed form.
bool HoldsControls(const TComponent* c) {
    return c->Is<TCustomForm>() || c->Is<TCustomPanel>() || c->Is<TCustomGroupBox>() || c->Is<TTabSheet>();
}

// The size a control of the class has when it is dropped, as the IDE's
// classes give themselves; other classes are made 100 by 40.
QSize DroppedSize(const std::string& className) {
    // A name the catalogue does not know gives a null class, which matches no row below and so
    // gets the 100 by 40 at the end.
    TClass cls = FindCatalogueClass(className);
    struct TSize {
        const TClassInfo* Class;
        QSize Size;
    };
    // The first matching row wins, so a class must stand before any class it descends from. In the
    // VCL a memo is also a custom edit: listed after TCustomEdit it would be dropped at 121 by 21
    // instead of 185 by 89.
    static const TSize sizes[] = {
        {&TButton::StaticClass(), {75, 25}},        {&TCustomCheckBox::StaticClass(), {97, 17}},
        {&TRadioButton::StaticClass(), {113, 17}},  {&TCustomMemo::StaticClass(), {185, 89}},
        {&TCustomEdit::StaticClass(), {121, 21}},   {&TCustomComboBox::StaticClass(), {145, 21}},
        {&TCustomListBox::StaticClass(), {121, 97}}, {&TCustomGroupBox::StaticClass(), {185, 105}},
        {&TCustomPanel::StaticClass(), {185, 41}},  {&TCustomLabel::StaticClass(), {32, 13}},
    };
    for (const TSize& s : sizes)
        if (cls && cls->InheritsFrom(s.Class)) return s.Size;
    return {100, 40};
}

// The designer's context menu as a Qt menu; gives the item chosen.
TMenuItem* ChooseInQtMenu(TPopupMenu& popup, QPoint global) {
    QMenu menu;
    // Calls itself for submenus, which is why it is a std::function and not a plain lambda.
    std::function<void(QMenu*, TMenuItem*)> fill = [&](QMenu* into, TMenuItem* item) {
        for (int i = 0; i < item->Count(); ++i) {
            TMenuItem* child = item->Items(i);
            if (!child->Visible()) continue;
            if (child->IsLine()) {
                into->addSeparator();
            } else if (child->Count() > 0) {
                QMenu* sub = into->addMenu(Text(child->Caption()));
                sub->setEnabled(child->Enabled());
                fill(sub, child);
            } else {
                QAction* a = into->addAction(Text(child->Caption()));
                a->setEnabled(child->Enabled());
                // The item travels as a void pointer in the action's data and must be read back as
                // exactly that type below. The menu items therefore have to outlive the call of
                // exec.
                a->setData(QVariant::fromValue(static_cast<void*>(child)));
            }
        }
    };
    fill(&menu, popup.Items());
    QAction* chosen = menu.exec(global);
    // Closing the menu without a choice gives a null action, and so a null item.
    return chosen ? static_cast<TMenuItem*>(chosen->data().value<void*>()) : nullptr;
}

}  // namespace

// --- palette --------------------------------------------------------------------------------
TQtComponentPalette::TQtComponentPalette(QWidget* parent) : QTabWidget(parent) {
    setObjectName("ComponentPalette");
    setFixedHeight(62);
}

// Writes packages and components into one string and compares it with the string of the last call.
// A package P with components A and B gives "P:A,B,;", so a changed name, order or count shows up
// as a difference.
void TQtComponentPalette::Fill() {
    Intf<IOTAPackageServices> packages = Supports<IOTAPackageServices>(BorlandIDEServices);
    QString listing;
    if (packages)
        for (int p = 0; p < packages->GetPackageCount(); ++p) {
            listing += Text(packages->GetPackageName(p)) + ":";
            for (int i = 0; i < packages->GetComponentCount(p); ++i)
                listing += Text(packages->GetComponentName(p, i)) + ",";
            listing += ";";
        }
    // Show calls this each time, so an unchanged list must leave the pages alone; building them
    // again would lose the current tab and the chosen entry.
    if (listing == shown_) return;
    shown_ = listing;
    // removeTab takes a page out of the tab widget without deleting it, so the page is deleted
    // here.
    while (count() > 0) {
        QWidget* page = widget(0);
        removeTab(0);
        delete page;
    }
    if (!packages) return;
    for (int p = 0; p < packages->GetPackageCount(); ++p) {
        auto* page = new TPalettePage;
        page->setObjectName(Text(packages->GetPackageName(p)));
        for (int i = 0; i < packages->GetComponentCount(p); ++i) {
            // Giving the page as parent appends the entry to the list and makes the list its
            // owner.
            auto* entry = new QListWidgetItem(Text(packages->GetComponentName(p, i)), page);
            entry->setToolTip(entry->text());
        }
        addTab(page, Text(packages->GetPackageName(p)));
    }
}

// Looks at the visible page alone; an entry selected on another tab does not count until that tab
// is shown.
std::string TQtComponentPalette::ChosenClass() const {
    auto* page = qobject_cast<QListWidget*>(currentWidget());
    QListWidgetItem* item = page ? page->currentItem() : nullptr;
    // A list keeps its current item after clearSelection, so without the isSelected test a class
    // would still be chosen after ClearChoice.
    return item && item->isSelected() ? item->text().toStdString() : "";
}

void TQtComponentPalette::ClearChoice() {
    for (int i = 0; i < count(); ++i)
        if (auto* page = qobject_cast<QListWidget*>(widget(i))) page->clearSelection();
}

// Searches the pages in tab order; if two packages hold a class of the same name, the entry of the
// first one is returned.
QListWidgetItem* TQtComponentPalette::EntryFor(const std::string& className) const {
    for (int i = 0; i < count(); ++i)
        if (auto* page = qobject_cast<QListWidget*>(widget(i)))
            for (int r = 0; r < page->count(); ++r)
                if (page->item(r)->text().toStdString() == className) return page->item(r);
    return nullptr;
}

// --- the overlay: on top of the designed form, takes the mouse and drops --------------------
class TQtFormDesigner::TOverlay : public QWidget {
public:
    TOverlay(TQtFormDesigner* designer, QWidget* parent) : QWidget(parent), designer_(designer) {
        setObjectName("DesignerOverlay");
        // Without this Qt sends the overlay no drag or drop events.
        setAcceptDrops(true);
        setFocusPolicy(Qt::ClickFocus);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Key events go to the widget with the focus, so a press brings it here for Delete and the
        // arrow keys to work afterwards.
        setFocus(Qt::MouseFocusReason);
        designer_->Press(e->position().toPoint(), e->button(), e->modifiers());
    }
    void keyPressEvent(QKeyEvent* e) override {
        // A key the designer did not use goes to the base class, which leaves it for the parent
        // widgets.
        if (!designer_->Key(e->key(), e->modifiers())) QWidget::keyPressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (e->buttons() & Qt::LeftButton) designer_->Drag(e->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) designer_->Release(e->position().toPoint());
    }
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (e->mimeData()->hasFormat(kComponentClassMime)) e->acceptProposedAction();
    }
    // Qt asks again while the drag moves, so the format is accepted here as well as on entry.
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (e->mimeData()->hasFormat(kComponentClassMime)) e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override {
        if (!e->mimeData()->hasFormat(kComponentClassMime)) return;
        e->acceptProposedAction();
        designer_->Drop(e->mimeData()->data(kComponentClassMime).toStdString(), e->position().toPoint());
    }

private:
    TQtFormDesigner* designer_;
};

// --- the designer ---------------------------------------------------------------------------
TQtFormDesigner::TQtFormDesigner(std::function<THostIDE*()> host, TQtFormRenderer& renderer, QWidget* parent)
    : QWidget(parent), host_(std::move(host)), renderer_(renderer) {
    // Made without a parent; adding it to the layout below makes this widget its owner. In the
    // same way the scroll area takes the canvas.
    palette_ = new TQtComponentPalette;
    auto* scroll = new QScrollArea;
    canvas_ = new QWidget;
    canvas_->setObjectName("FormDesigner");
    canvas_->resize(800, 600);
    scroll->setWidget(canvas_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(palette_);
    layout->addWidget(scroll, 1);
    // overlay_ is still null here and is replaced by every Build, so the lambda reads it through
    // this at the time the menu opens.
    ChooseFromMenu = [this](TPopupMenu& menu, QPoint at) { return ChooseInQtMenu(menu, overlay_->mapToGlobal(at)); };
}

// form_ is a plain pointer, so it is handed out only while the watched root still exists. Press,
// Release, Key and Drop change nothing in the model when this gives null.
THostFormEditor* TQtFormDesigner::Form() const { return shown_.Target() ? form_ : nullptr; }

void TQtFormDesigner::Show(THostFormEditor* form) {
    palette_->Fill();
    TComponent* root = form ? form->Root() : nullptr;
    // The drawing is made anew for another root, or when there is no frame yet. For the same root
    // it stays, and the call just brings the handles up to date.
    if (root != shown_.Target() || !frame_) {
        form_ = form;
        Build(root);
    }
    PlaceHandles();
}

void TQtFormDesigner::Build(TComponent* root) {
    // The surface, the overlay and the handles are descendants of the frame and die with it, so
    // the pointers to them are cleared right after. A drag in progress is dropped too, since its
    // controls may belong to the old form.
    delete frame_;
    frame_ = nullptr;
    surface_ = nullptr;
    overlay_ = nullptr;
    handles_.clear();
    moving_.clear();
    pressed_ = dragging_ = false;
    shown_.Watch(root);
    auto* form = dynamic_cast<TWinControl*>(root);
    // A root that is no windowed control stays watched but gets no frame, surface or overlay.
    if (!form) return;
    auto* frame = new QFrame(canvas_);
    frame->setObjectName("DesignedForm");
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* title = new QLabel(Text(form->Caption()), frame);
    title->setObjectName("DesignedFormCaption");
    title->setStyleSheet("background: #0a246a; color: white; font-weight: bold; padding-left: 4px");
    auto* customForm = dynamic_cast<TCustomForm*>(root);
    // The client size is preferred; the outer width and height stand in where it is not positive
    // or the root is not a form.
    const int cw = customForm && customForm->ClientWidth > 0 ? customForm->ClientWidth : form->Width;
    const int ch = customForm && customForm->ClientHeight > 0 ? customForm->ClientHeight : form->Height;
    title->setGeometry(0, 0, std::max(cw, 200), 20);
    surface_ = new QWidget(frame);
    surface_->setObjectName("DesignedFormClient");
    surface_->setGeometry(0, 20, cw, ch);
    // The form's font, which its controls take through ParentFont.
    QFont font = surface_->font();
    // Qt accepts positive point sizes only, so any other value keeps the font the surface has
    // already.
    if (form->Font()->Size() > 0) font.setPointSize(form->Font()->Size());
    surface_->setFont(font);
    frame->setGeometry(8, 8, cw, ch + 20);
    renderer_.RenderInto(*form, surface_);
    // The overlay lies above every control, also those added later.
    overlay_ = new TOverlay(this, frame);
    // With the same geometry as the surface, a point in overlay coordinates is also a point in the
    // form's client area, and no input needs converting.
    overlay_->setGeometry(surface_->geometry());
    // Leaves 8 pixels around the frame and room for the 20 of the caption. A client area of 320 by
    // 240 gives a frame of 320 by 260 on a canvas of 400 by 276, as 336 is below the minimum
    // width.
    canvas_->resize(std::max(cw + 16, 400), ch + 36);
    frame->show();
    frame_ = frame;
}

// Gives the control's place in client coordinates however deeply it is nested. Without a widget on
// this surface the result is an invalid rectangle, which PlaceHandles leaves out.
QRect TQtFormDesigner::RectOf(TControl* control) const {
    QWidget* w = renderer_.WidgetFor(control);
    if (!w || !surface_ || !surface_->isAncestorOf(w)) return {};
    return QRect(w->mapTo(surface_, QPoint(0, 0)), w->size());
}

std::vector<QWidget*> TQtFormDesigner::Handles() const { return handles_; }

// Collects the rectangles of the selected controls, adjusts the number of handle widgets to eight
// for each and then places them. The root and components without a visible place get none.
// Existing handles are used again, so calling this on every mouse move is cheap.
void TQtFormDesigner::PlaceHandles() {
    THostFormEditor* form = Form();
    std::vector<QRect> rects;
    if (form && overlay_)
        for (TComponent* c : form->Selection())
            if (auto* control = dynamic_cast<TControl*>(c); control && c != form->Root()) {
                const QRect r = RectOf(control);
                if (r.isValid()) rects.push_back(r);
            }
    const size_t wanted = rects.size() * 8;
    while (handles_.size() > wanted) {
        delete handles_.back();
        handles_.pop_back();
    }
    while (handles_.size() < wanted) {
        auto* h = new QWidget(overlay_);
        h->setObjectName("SelectionHandle");
        // Clicks on a handle fall through to the overlay, where Press finds the handle by its
        // geometry.
        h->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->setAutoFillBackground(true);
        // A child added to a widget that is already visible stays hidden until it is shown.
        h->show();
        handles_.push_back(h);
    }
    // Black for one selected control, grey for several, as the IDE draws them.
    QPalette palette;
    palette.setColor(QPalette::Window, rects.size() > 1 ? Qt::gray : Qt::black);
    for (size_t i = 0; i < rects.size(); ++i) {
        const QRect& r = rects[i];
        // QRect::right is left plus width minus 1, hence the 1 added for the true edge. A control
        // at left 10 and 75 wide gives 10, 47 and 85, so its handles start at 7, 44 and 82.
        const int xs[3] = {r.left(), r.center().x(), r.right() + 1};
        const int ys[3] = {r.top(), r.center().y(), r.bottom() + 1};
        size_t k = i * 8;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                // Leaving out the middle gives the numbering that Resized decodes: 0 to 2 along
                // the top, 3 left, 4 right, 5 to 7 along the bottom.
                if (x == 1 && y == 1) continue;
                QWidget* h = handles_[k++];
                h->setPalette(palette);
                h->setGeometry(xs[x] - kHandleSize / 2, ys[y] - kHandleSize / 2, kHandleSize, kHandleSize);
            }
    }
}

// The bounds the control takes as its handle is dragged by delta: the
// handle's edges follow the mouse, the others stay; never less than 1 wide.
QRect TQtFormDesigner::Resized(QPoint delta) const {
    // Turns the handle number into a column and a row of the 3 by 3 grid. Handle 4 gives column 2,
    // row 1, the right edge; handle 6 gives column 1, row 2, the bottom edge.
    const int column = resizing_ < 3 ? resizing_ : resizing_ < 5 ? (resizing_ == 3 ? 0 : 2) : resizing_ - 5;
    const int row = resizing_ < 3 ? 0 : resizing_ < 5 ? 1 : 2;
    int left = resizeFrom_.left(), top = resizeFrom_.top();
    int right = left + resizeFrom_.width(), bottom = top + resizeFrom_.height();
    // The moving edge stops one pixel before the opposite one. A control at left 10 and 75 wide
    // has its right edge at 85; dragging its left handle by 100 gives the smaller of 110 and 84,
    // so it ends 1 wide at 84.
    if (column == 0) left = std::min(left + delta.x(), right - 1);
    if (column == 2) right = std::max(right + delta.x(), left + 1);
    if (row == 0) top = std::min(top + delta.y(), bottom - 1);
    if (row == 2) bottom = std::max(bottom + delta.y(), top + 1);
    return QRect(left, top, right - left, bottom - top);
}

// Climbs from the deepest widget under the point until it meets one that stands for a component of
// this form, passing over the inner widgets Qt makes. Empty ground gives the root.
TComponent* TQtFormDesigner::ControlAt(QPoint at) const {
    THostFormEditor* form = Form();
    if (!form || !surface_) return nullptr;
    for (QWidget* w = surface_->childAt(at); w && w != surface_; w = w->parentWidget())
        if (TComponent* c = renderer_.ControlFor(w); c && form->HoldsComponent(c)) return c;
    return form->Root();
}

// Starts at the control under the point and climbs its parents to one that can hold others. For a
// panel at (40, 30), the point (50, 45) becomes (10, 15).
TComponent* TQtFormDesigner::ContainerAt(QPoint at, QPoint& local) const {
    TComponent* c = ControlAt(at);
    for (; c; c = dynamic_cast<TControl*>(c) ? static_cast<TControl*>(c)->Parent() : nullptr) {
        if (!HoldsControls(c)) continue;
        QWidget* w = renderer_.WidgetFor(c);
        if (w && surface_->isAncestorOf(w)) {
            local = w->mapFrom(surface_, at);
            return c;
        }
        // A container without a widget here is the drawn form itself, since RenderInto makes none
        // for it. The point is then already in its coordinates.
        break;
    }
    local = at;
    return Form() ? Form()->Root() : nullptr;
}

// Tries the uses of a press in order: placing the class chosen in the palette, resizing by a
// handle, then changing the selection, followed by the context menu or the start of a move.
void TQtFormDesigner::Press(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    THostFormEditor* form = Form();
    THostIDE* host = host_();
    if (!form || !host) return;
    const std::string placing = palette_->ChosenClass();
    if (button == Qt::LeftButton && !placing.empty()) {
        // Cleared before the drop, so that one choice places one component.
        palette_->ClearChoice();
        Drop(placing, at);
        return;
    }
    // On a handle of the one selected control (the handles stick out of
    // it): a resize.
    resizing_ = -1;
    // The handles are widened by a pixel on each side to be easier to hit. The loop does not stop
    // at a hit, so where the handles of a tiny control overlap, the highest number wins.
    if (button == Qt::LeftButton && !(modifiers & Qt::ShiftModifier) && form->Selection().size() == 1 &&
        handles_.size() == 8)
        for (int k = 0; k < 8; ++k)
            if (handles_[size_t(k)]->geometry().adjusted(-1, -1, 1, 1).contains(at)) resizing_ = k;
    if (resizing_ >= 0) {
        auto* control = static_cast<TControl*>(form->Selection().front());
        pressed_ = true;
        dragging_ = false;
        dragStart_ = at;
        // The start comes from the model rather than the widget, as Resized computes the bounds
        // that go back into the model.
        resizeFrom_ = QRect(control->Left, control->Top, control->Width, control->Height);
        moving_ = {{control, resizeFrom_.topLeft()}};
        return;
    }
    TComponent* picked = ControlAt(at);
    const auto& selection = form->Selection();
    const bool selected = std::find(selection.begin(), selection.end(), picked) != selection.end();
    if (picked == form->Root()) {
        form->SetSelection({});
    } else if (modifiers & Qt::ShiftModifier) {
        // Shift toggles the control under the mouse and leaves the rest of the selection as it is.
        std::vector<TComponent*> now = selection;
        if (selected) std::erase(now, picked);
        else now.push_back(picked);
        form->SetSelection(now);
    } else if (!selected) {
        // Pressing a control that is already selected keeps the whole selection, so that several
        // controls can be dragged together.
        form->SetSelection({picked});
    }
    PlaceHandles();
    if (button == Qt::RightButton) {
        TPopupList::TMenuChooser previous = PopupList().Chooser();
        // Answers for the designer's own menu and passes any other menu to the chooser that was
        // set before, which is put back as soon as the menu is done.
        PopupList().SetChooser([this, at, form, previous](TPopupMenu& menu) -> TMenuItem* {
            if (&menu != form->DesignerMenu()) return previous ? previous(menu) : nullptr;
            return ChooseFromMenu ? ChooseFromMenu(menu, at) : nullptr;
        });
        host->App().Run([form] { form->PopupDesignerMenu(); });
        PopupList().SetChooser(previous);
        host->App().ProcessMessages();
        // The command chosen may have changed the selection or moved controls.
        PlaceHandles();
        return;
    }
    if (button != Qt::LeftButton) return;
    pressed_ = true;
    dragging_ = false;
    dragStart_ = at;
    moving_.clear();
    for (TComponent* c : form->Selection())
        if (auto* control = dynamic_cast<TControl*>(c); control && c != form->Root())
            moving_.push_back({control, QPoint(control->Left, control->Top)});
}

void TQtFormDesigner::Drag(QPoint at) {
    if (!pressed_ || moving_.empty()) return;
    // Measured from the point of the press and added to the starting places, so rounding or
    // skipped mouse events cannot add up.
    const QPoint delta = at - dragStart_;
    // A move waits for the mouse to go some way (a click must not shift the
    // control); a resize follows it at once.
    if (!dragging_ && resizing_ < 0 && delta.manhattanLength() < QApplication::startDragDistance()) return;
    dragging_ = true;
    // The widgets follow the mouse; the form changes when the button is let go.
    if (resizing_ >= 0) {
        if (QWidget* w = renderer_.WidgetFor(moving_.front().Control)) w->setGeometry(Resized(delta));
    } else {
        for (const TMoving& m : moving_)
            if (QWidget* w = renderer_.WidgetFor(m.Control)) w->move(m.From + delta);
    }
    PlaceHandles();
}

void TQtFormDesigner::Release(QPoint at) {
    // Read before the flags are cleared. A click that never became a drag ends here without
    // touching the model.
    const bool moved = pressed_ && dragging_;
    pressed_ = dragging_ = false;
    THostFormEditor* form = Form();
    THostIDE* host = host_();
    if (!moved || !form || !host) return;
    const QPoint delta = at - dragStart_;
    if (resizing_ >= 0) {
        TControl* c = moving_.front().Control;
        // Must be computed before resizing_ is reset below, because Resized reads the handle
        // number from it.
        const QRect to = Resized(delta);
        moving_.clear();
        resizing_ = -1;
        // The widget returns to the bounds the model still has; should the editor leave the
        // control as it is, screen and model agree.
        if (QWidget* w = renderer_.WidgetFor(c)) w->setGeometry(resizeFrom_);
        host->App().Run([&] { form->PlaceControl(c, to.x(), to.y(), to.width(), to.height()); });
        host->App().ProcessMessages();
        PlaceHandles();
        return;
    }
    std::vector<TControl*> controls;
    for (const TMoving& m : moving_) {
        // The model has not moved yet: put the widget back where it says.
        if (QWidget* w = renderer_.WidgetFor(m.Control)) w->move(m.From);
        controls.push_back(m.Control);
    }
    moving_.clear();
    // A drag that ends where it began is no change, so the editor is not called.
    if (delta.isNull()) return;
    host->App().Run([&] { form->MoveControls(controls, delta.x(), delta.y()); });
    host->App().ProcessMessages();
    PlaceHandles();
}

// A false result lets the overlay pass the key on. Delete together with Ctrl or Alt reaches the
// arrow branch, matches no arrow and gives false, as do arrows without Ctrl or Shift.
bool TQtFormDesigner::Key(int key, Qt::KeyboardModifiers modifiers) {
    THostFormEditor* form = Form();
    THostIDE* host = host_();
    if (!form || !host) return false;
    std::vector<TControl*> controls;
    for (TComponent* c : form->Selection())
        if (auto* control = dynamic_cast<TControl*>(c); control && c != form->Root()) controls.push_back(control);
    if (key == Qt::Key_Delete && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        host->App().Run([form] { form->DeleteSelection(); });
    } else {
        const QPoint by = key == Qt::Key_Left    ? QPoint(-1, 0)
                          : key == Qt::Key_Right ? QPoint(1, 0)
                          : key == Qt::Key_Up    ? QPoint(0, -1)
                          : key == Qt::Key_Down  ? QPoint(0, 1)
                                                 : QPoint();
        if (by.isNull() || controls.empty()) return false;
        // Tested before Shift, so with both held the selection moves and is not resized.
        if (modifiers & Qt::ControlModifier) {
            host->App().Run([&] { form->MoveControls(controls, by.x(), by.y()); });
        } else if ((modifiers & Qt::ShiftModifier) && controls.size() == 1) {
            TControl* c = controls.front();
            host->App().Run([&] {
                // The top left corner stays and the size never falls below 1: Shift+Left makes a
                // width of 75 into 74 and leaves a width of 1.
                form->PlaceControl(c, c->Left, c->Top, std::max(1, c->Width + by.x()), std::max(1, c->Height + by.y()));
            });
        } else {
            return false;
        }
    }
    host->App().ProcessMessages();
    PlaceHandles();
    return true;
}

void TQtFormDesigner::Drop(const std::string& className, QPoint at) {
    THostFormEditor* form = Form();
    THostIDE* host = host_();
    if (!form || !host) return;
    QPoint local;
    TComponent* container = ContainerAt(at, local);
    const QSize size = DroppedSize(className);
    host->App().Run([&] {
        // The root is passed as a null container; any other container is wrapped for the editor.
        // The position is in the container's own coordinates.
        form->CreateComponent(container && container != form->Root() ? form->Wrap(container) : nullptr, className,
                              local.x(), local.y(), size.width(), size.height());
    });
    host->App().ProcessMessages();
    PlaceHandles();
}

}  // namespace qv
