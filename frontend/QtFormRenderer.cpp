/*
 * Shows platform controls as Qt widgets and keeps the two in step. Build picks a widget by the
 * control's class, enters it in widgets_ and builds the children, and Apply copies the model's
 * state into the widget. Changes in the model come in through one observer that calls Sync on the
 * live renderers; user actions go the other way through UserEvent, which runs them in the
 * platform's application and then applies the open windows again. syncing_ is set while Apply
 * works, so that signals it causes are not taken for input. Entries leave widgets_ when either the
 * component or its widget goes away.
 */
#include "frontend/QtFormRenderer.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMovie>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QStyledItemDelegate>
#include <QValidator>

#include <algorithm>
#include <vector>

#include "frontend/QtKeys.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/RxCtrls.h"
#include "platform/vcl/RxGIFAnm.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/streaming/TypInfo.h"

namespace qv {
namespace {

// The renderers now alive: the constructor adds itself, the destructor takes itself out, and the
// observer stays set while the list has entries.
std::vector<TQtFormRenderer*> gRenderers;

// Walks the list directly, so nothing that Sync calls may create or destroy a renderer meanwhile.
void ObserveUI(TComponent* component, const char* what) {
    for (TQtFormRenderer* r : gRenderers) r->Sync(component, what);
}

QString Text(const std::string& s) { return QString::fromStdString(s); }

// A form's window: Enter and Escape press the form's default and cancel
// buttons, closing the window cancels a modal form, and other keys go to
// the application's shortcuts.
class TFormWindow : public QWidget {
public:
    TFormWindow(TCustomForm* form, std::function<void(const std::function<void()>&)> userEvent)
        : form_(form), userEvent_(std::move(userEvent)) {}

protected:
    // Keys reach the window when the focused child has not used them. Enter and Escape stop here
    // whether or not the form has a button for them.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            userEvent_([f = form_] { f->ClickDefaultButton(); });
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            userEvent_([f = form_] { f->ClickCancelButton(); });
            return;
        }
        const TShortCut sc = ShortCutFromQt(e->key(), e->modifiers());
        if (sc && Application()) {
            bool handled = false;
            // Idle work comes first; in the VCL that is when actions bring their enabled state up
            // to date, on which the shortcut then depends.
            Application()->DoIdle();
            // handled is captured by reference, which works because the event runs before the call
            // returns. If UserEvent drops the event, it stays false and the key goes on to Qt.
            userEvent_([&handled, sc] { handled = Application()->IsShortCut(sc); });
            if (handled) return;
        }
        QWidget::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        // The window stays open and just the modal result is set, which ends the modal loop. Once
        // a result is there, a close request goes through to Qt.
        if (form_->IsModal() && form_->ModalResult == mrNone) {
            e->ignore();
            userEvent_([f = form_] { f->ModalResult = mrCancel; });
            return;
        }
        // A window of its own closes as the form does (its OnClose runs).
        if (!form_->IsModal() && form_->Visible()) {
            // The event is refused so that the form decides; if its Close hides it, Apply hides
            // the window after it.
            e->ignore();
            userEvent_([f = form_] { f->Close(); });
            return;
        }
        QWidget::closeEvent(e);
    }

private:
    TCustomForm* form_;
    std::function<void(const std::function<void()>&)> userEvent_;
};

QPixmap PictureOf(const TPicture& picture) {
    // A picture from a form file starts with the name of its graphic class.
    QByteArray bytes = QByteArray::fromStdString(picture.Data);
    QPixmap pixmap;
    if (pixmap.loadFromData(bytes)) return pixmap;
    // The first byte is the length of the name. With 7 there, the image starts at byte 8. The
    // comparison with the size keeps a length beyond the end from being used, and data that cannot
    // be read leaves the pixmap null.
    if (!bytes.isEmpty() && uint8_t(bytes[0]) < bytes.size()) pixmap.loadFromData(bytes.mid(1 + uint8_t(bytes[0])));
    return pixmap;
}

// The animator's frame, from a movie over its picture kept with the label
// (made again when the picture changes); the model says which frame.
QPixmap GifFrame(const TRxGIFAnimator& gif, QLabel* label) {
    // The movie and its buffer are children of the label, so they are found again at the next call
    // and are freed with the label.
    auto* movie = label->findChild<QMovie*>(QString(), Qt::FindDirectChildrenOnly);
    const QByteArray bytes = QByteArray::fromStdString(gif.Image().Data());
    // The buffer carries a copy of its bytes as a property; comparing that with the model's tells
    // whether the picture has changed.
    if (movie && movie->device()->property("qvData").toByteArray() != bytes) {
        delete movie->device();
        delete movie;
        movie = nullptr;
    }
    if (gif.Image().Empty()) return {};
    if (!movie) {
        auto* buffer = new QBuffer(label);
        buffer->setData(bytes);
        buffer->setProperty("qvData", bytes);
        buffer->open(QIODevice::ReadOnly);
        movie = new QMovie(buffer, "gif", label);
        // A GIF is decoded forwards, so the frames are cached to let jumpToFrame go back to an
        // earlier one. The movie is never started; the model alone moves it on.
        movie->setCacheMode(QMovie::CacheAll);
    }
    if (movie->currentFrameNumber() != gif.FrameIndex()) movie->jumpToFrame(gif.FrameIndex());
    return movie->currentPixmap();
}

// A platform colour as Qt's: system colours from the application's palette.
QColor QtColor(TColor color) {
    // Gives an invalid colour, which ApplyColors takes as no colour to set.
    if (color == clNone || color == clDefault) return {};
    if (color & clSystemColor) {
        const QPalette palette = QApplication::palette();
        // The low byte picks the system colour; values without a case of their own use the button
        // colour.
        switch (color & 0xFF) {
            case 1: case 15: return palette.color(QPalette::Window);
            case 2: case 13: return palette.color(QPalette::Highlight);
            case 5: return palette.color(QPalette::Base);
            case 8: return palette.color(QPalette::Text);
            case 14: return palette.color(QPalette::HighlightedText);
            case 16: return palette.color(QPalette::Dark);
            case 17: return palette.color(QPalette::Disabled, QPalette::Text);
            case 18: return palette.color(QPalette::ButtonText);
            case 24: return palette.color(QPalette::ToolTipBase);
            default: return palette.color(QPalette::Button);
        }
    }
    // The platform keeps red in the lowest byte and blue in the third: 0xFF8000 gives red 0, green
    // 128, blue 255.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Gives the caller's default for a class that does not publish the property, so that GetOrdProp is
// never asked for one that is missing.
bool PublishedFlag(TControl* c, const char* name, bool otherwise) {
    return GetPropInfo(c, name) ? GetOrdProp(c, name) != 0 : otherwise;
}

// The colour a control is painted in: its own, or its parent's while
// ParentColor is on.
TColor EffectiveColor(TControl* c) {
    while (c->Parent() && PublishedFlag(c, "ParentColor", false)) c = c->Parent();
    // c is now the nearest control upwards that does not follow its parent, or the topmost one. A
    // class without ParentColor counts as not following.
    return c->Color;
}

// The colour of its text: its own font's, else the nearest parent's with a
// font of its own (a form's font is always its own).
TColor EffectiveFontColor(TControl* c) {
    while (c->Parent() && c->ParentFont()) c = c->Parent();
    return c->Font()->Color;
}

// Lets through what the edit lets through: one typed character is judged by
// the control (the regular-expression edit drops those that break its
// input expression); deletions and pasted text pass, as they do there.
class TTypedCharFilter : public QValidator {
public:
    // The line edit is the parent, so the filter is freed with it and widget_ cannot outlive its
    // use.
    TTypedCharFilter(TCustomEdit* edit, QLineEdit* widget) : QValidator(widget), edit_(edit), widget_(widget) {}
    State validate(QString& input, int& pos) const override {
        // Qt validates before it takes the new text over, so the widget still holds the text from
        // before the edit.
        const QString old = widget_->text();
        // A deletion leaves the text before and after the cursor as it was. From "abcd", removing
        // b gives "acd" with the cursor at 1: "a" and "cd" both match the old text, so it passes.
        const qsizetype size = input.size();
        // Text taken out (backspace, delete, cut) is never refused.
        if (size < old.size() && input.left(pos) == old.left(pos) && input.right(size - pos) == old.right(size - pos))
            return Acceptable;
        // One character typed at pos - 1, over the selection if there was one.
        const qsizetype head = pos - 1, tail = size - pos;
        // Checks that everything around the character before the cursor comes from the old text.
        // Typing x over the bc of "abcd" gives "axd" with the cursor at 2, so "a" and "d" match
        // and x is judged. Pasting xy between the letters of "ad" needs 3 old characters where
        // there are 2, and passes unjudged.
        if (head < 0 || tail < 0 || old.size() < head + tail || input.left(head) != old.left(head) ||
            input.right(tail) != old.right(tail))
            return Acceptable;
        const QChar typed = input[head];
        // The control judges a single char, so characters that do not fit into one byte pass
        // without being asked about.
        if (typed.unicode() > 0xFF) return Acceptable;
        // Invalid makes the line edit drop the character and keep its old text.
        return edit_->TakesTypedChar(char(typed.unicode())) ? Acceptable : Invalid;
    }

private:
    TCustomEdit* edit_;
    QLineEdit* widget_;
};

QStringList ItemsOf(const TStringList& list) {
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) out << Text(list.Strings(i));
    return out;
}

// The editors of a grid's cells as the grid decides them: none where it
// allows no editing, a drop-down list where it asks for one (filled from its
// list for that cell), a line edit elsewhere.  What is chosen or typed goes
// to the grid's own ChooseCell or EditCell.
class TGridCellEditor : public QStyledItemDelegate {
public:
    TGridCellEditor(TAdvStringGrid* grid, std::function<void(const std::function<void()>&)> userEvent,
                    QObject* parent)
        : QStyledItemDelegate(parent), grid_(grid), userEvent_(std::move(userEvent)) {}

    // Qt's model index counts row and column, while the grid's methods take the column first; the
    // order is turned round here and in the methods below.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const int col = index.column(), row = index.row();
        // A null editor means that the cell opens none. Cells with a check box are changed by
        // clicking the box instead.
        if (!grid_->CanEditCell(col, row) || grid_->HasCheckBox(col, row)) return nullptr;
        const TEditorType editor = grid_->EditorType(col, row);
        if (editor != TEditorType::edComboList && editor != TEditorType::edComboEdit)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new QComboBox(parent);
        combo->setObjectName("CellList");
        // ComboItems names no cell, so it is read after EditorType has been asked about this one;
        // keep that order.
        combo->addItems(ItemsOf(grid_->ComboItems()));
        combo->setEditable(editor == TEditorType::edComboEdit);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const QString now = Text(grid_->Cell(index.column(), index.row()));
            // In a pure list, text that is not among the items gives index -1 and shows no choice.
            if (combo->isEditable()) combo->setEditText(now);
            else combo->setCurrentIndex(combo->findText(now));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* combo = qobject_cast<QComboBox*>(editor);
        // Text from a plain line edit goes into the table's model; that raises cellChanged, and
        // the handler in Build passes it to the grid.
        if (!combo) return QStyledItemDelegate::setModelData(editor, model, index);
        const int col = index.column(), row = index.row();
        const std::string text = combo->currentText().toStdString();
        if (text == grid_->Cell(col, row)) return;
        TAdvStringGrid* grid = grid_;
        // Typed text that equals one of the entries counts as chosen from the list, so it takes
        // the same path as a click on that entry.
        const bool listed = !combo->isEditable() || combo->findText(combo->currentText()) >= 0;
        userEvent_([grid, col, row, text, listed] {
            if (listed) grid->ChooseCell(col, row, text);
            else grid->EditCell(col, row, text);
        });
    }

private:
    TAdvStringGrid* grid_;
    std::function<void(const std::function<void()>&)> userEvent_;
};

// Scroll areas are frames too, so they are let through by name, while plain frames, labels, group
// boxes and progress bars are kept out. A widget with NoFocus is refused, which FollowTabOrder has
// to respect.
bool TakesFocus(QWidget* w) {
    return !qobject_cast<QLabel*>(w) && !qobject_cast<QGroupBox*>(w) && !qobject_cast<QProgressBar*>(w) &&
           (!qobject_cast<QFrame*>(w) || qobject_cast<QAbstractScrollArea*>(w)) && !w->isWindow() &&
           w->focusPolicy() != Qt::NoFocus;
}


// Fills the list again only when the texts differ, because clearing it loses the current row and
// the scroll position.
void SetItems(QListWidget* w, const QStringList& items) {
    QStringList now;
    for (int i = 0; i < w->count(); ++i) now << w->item(i)->text();
    if (now != items) {
        w->clear();
        w->addItems(items);
    }
}

// As for the list: an unneeded clear would also drop the current index and the text being typed in
// an editable box.
void SetItems(QComboBox* w, const QStringList& items) {
    QStringList now;
    for (int i = 0; i < w->count(); ++i) now << w->itemText(i);
    if (now != items) {
        w->clear();
        w->addItems(items);
    }
}

void SyncListView(TListView* lv, QTreeWidget* w) {
    w->setHeaderHidden(lv->ViewStyle != TViewStyle::vsReport);
    QStringList headers;
    for (int i = 0; i < lv->ColumnCount(); ++i) headers << Text(lv->Column(i).Caption);
    // The captions go into column 0, so the tree needs one column even when the model has none.
    if (headers.isEmpty()) headers << QString();
    w->setColumnCount(int(headers.size()));
    w->setHeaderLabels(headers);
    for (int i = 0; i < lv->ColumnCount(); ++i) w->setColumnWidth(i, lv->Column(i).Width);
    while (w->topLevelItemCount() > lv->ItemCount()) delete w->takeTopLevelItem(w->topLevelItemCount() - 1);
    for (int i = 0; i < lv->ItemCount(); ++i) {
        TListItem* item = lv->Item(i);
        // Rows that exist are used again, which keeps the scroll position. A new row is appended
        // by its constructor and therefore lands at index i.
        QTreeWidgetItem* row = i < w->topLevelItemCount() ? w->topLevelItem(i) : new QTreeWidgetItem(w);
        row->setText(0, Text(item->Caption));
        // Column 0 holds the caption, so subitem 0 goes into column 1.
        for (int s = 0; s < item->SubItems.Count(); ++s) row->setText(s + 1, Text(item->SubItems.Strings(s)));
        if (lv->Checkboxes) row->setCheckState(0, item->Checked() ? Qt::Checked : Qt::Unchecked);
        row->setSelected(item->Selected());
    }
    // NoUpdate moves the current row without touching the selection that the loop has just copied
    // from the model.
    if (lv->ItemIndex() >= 0) w->setCurrentItem(w->topLevelItem(lv->ItemIndex()), 0, QItemSelectionModel::NoUpdate);
}

// Cells that exist are filled again rather than replaced. The grid is asked with the column first
// and the table with the row first, so take care when changing either call.
void SyncGrid(TStringGrid* g, QTableWidget* w) {
    w->setColumnCount(g->ColCount());
    w->setRowCount(g->RowCount());
    for (int c = 0; c < g->ColCount(); ++c) w->setColumnWidth(c, g->ColWidth(c));
    for (int r = 0; r < g->RowCount(); ++r) {
        w->setRowHeight(r, g->DefaultRowHeight);
        for (int c = 0; c < g->ColCount(); ++c) {
            QTableWidgetItem* cell = w->item(r, c);
            if (!cell) w->setItem(r, c, cell = new QTableWidgetItem);
            cell->setText(Text(g->Cell(c, r)));
            const bool fixed = c < g->FixedCols || r < g->FixedRows;
            // The flags are set anew each time, so a cell that has become fixed, or a grid that
            // has lost goEditing, stops opening editors. The checkable flag has to be added after
            // this.
            cell->setFlags(fixed || !g->HasOption(TGridOption::goEditing)
                               ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                               : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            if (fixed) cell->setBackground(w->palette().button());
            if (auto* adv = dynamic_cast<TAdvStringGrid*>(g)) {
                if (adv->HasCheckBox(c, r)) {
                    cell->setFlags(cell->flags() | Qt::ItemIsUserCheckable);
                    cell->setCheckState(adv->GetCheckBoxState(c, r) ? Qt::Checked : Qt::Unchecked);
                } else if (cell->data(Qt::CheckStateRole).isValid()) {
                    // Qt draws a box wherever a check state is stored, so the state is removed
                    // when the grid no longer has a box in this cell.
                    cell->setData(Qt::CheckStateRole, QVariant());
                }
                if (!fixed && adv->Bands) cell->setBackground(QtColor(adv->RowColor(r)));
            }
        }
    }
    // A current cell outside the table, as after rows were taken away, is not passed on.
    if (g->Row < g->RowCount() && g->Col < g->ColCount()) w->setCurrentCell(g->Row, g->Col);
}

}  // namespace

// Hears of every rendered control that is freed.
class TQtFormRenderer::TWatch : public TComponent {
public:
    explicit TWatch(TQtFormRenderer* r) : renderer_(r) {}

protected:
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        // The component is being destroyed, so Forget uses its address just as a key. Components
        // that were never rendered are ignored there.
        if (operation == TOperation::opRemove) renderer_->Forget(component);
    }

private:
    TQtFormRenderer* renderer_;
};

TQtFormRenderer::TQtFormRenderer() : watch_(new TWatch(this)) {
    gRenderers.push_back(this);
    // Setting the same observer again for a second renderer changes nothing; one function serves
    // them all.
    SetUIObserver(&ObserveUI);
}

TQtFormRenderer::~TQtFormRenderer() {
    std::erase(gRenderers, this);
    if (gRenderers.empty()) SetUIObserver(nullptr);
    // The windows are gathered before the map is cleared. With the map empty, the destroyed
    // handlers that run during the deletes below find nothing to erase. Widgets drawn into someone
    // else's host are not windows and stay with that host.
    std::vector<QWidget*> tops;
    for (auto& [c, w] : widgets_)
        if (w->isWindow()) tops.push_back(w);
    widgets_.clear();
    delete watch_;
    for (QWidget* w : tops) delete w;
}

QWidget* TQtFormRenderer::WidgetFor(const TComponent* control) const {
    auto it = widgets_.find(control);
    return it == widgets_.end() ? nullptr : it->second;
}

// A search through the whole map. Widgets that Qt makes inside others, such as a viewport, are not
// in it and give null, so a caller may have to try the parents.
TComponent* TQtFormRenderer::ControlFor(const QWidget* widget) const {
    for (auto& [c, w] : widgets_)
        if (w == widget) return const_cast<TComponent*>(c);
    return nullptr;
}

// Gives the window made earlier if there is one, so calling it again is harmless. The tab order
// comes last because it needs the widgets of all the children.
QWidget* TQtFormRenderer::Render(TCustomForm& form) {
    if (QWidget* w = WidgetFor(&form)) return w;
    QWidget* w = Build(&form, nullptr);
    FollowTabOrder(&form);
    return w;
}

// The container gets no widget of its own. That marks a designed form elsewhere: Apply shows its
// invisible controls, and FollowTabOrder leaves it alone.
void TQtFormRenderer::RenderInto(TWinControl& container, QWidget* host) {
    ++building_;
    BuildChildren(&container, host);
    --building_;
    // building_ kept the nested builds from colouring, so it is done here, once for each child and
    // what lies in it.
    for (TControl* child : container.ControlList()) ApplyColors(child);
}

void TQtFormRenderer::Release(TCustomForm& form) {
    QWidget* w = WidgetFor(&form);
    if (!w) return;
    w->hide();
    Forget(&form);
}

void TQtFormRenderer::Forget(TComponent* component) {
    auto it = widgets_.find(component);
    if (it == widgets_.end()) return;
    QWidget* w = it->second;
    // Erased before the widget goes, so lookups made from here on no longer find it.
    widgets_.erase(it);
    // Children of the widget go with it: drop their entries too.
    for (auto i = widgets_.begin(); i != widgets_.end();)
        if (w->isAncestorOf(i->second)) i = widgets_.erase(i);
        else ++i;
    w->hide();
    // Deletion waits for the event loop because this may run inside a signal of the same widget,
    // such as a button whose click frees its form.
    w->deleteLater();
}

// The way from the widgets to the model: runs the event at once, then refreshes the visible
// windows, then tells the front end.
void TQtFormRenderer::UserEvent(const std::function<void()>& event) {
    // The signal came from Apply writing to a widget and not from the user; passing it on would
    // change the model while it is being read.
    if (syncing_) return;
    if (Application()) Application()->Run(event);
    else event();
    // Handlers also change what tells nobody (a list row's texts): the
    // open windows read their model again.
    std::vector<TControl*> shown;
    // Gathered first, so that the map is not being walked while the trees are applied. Views drawn
    // into a host widget are not windows and are not refreshed here.
    for (auto& [c, w] : widgets_)
        if (w->isWindow() && w->isVisible() && c->Is<TControl>())
            shown.push_back(static_cast<TControl*>(const_cast<TComponent*>(c)));
    for (TControl* c : shown) ApplyTree(c);
    if (AfterUserEvent) AfterUserEvent();
}

// Stops at a control that has no widget, and so leaves out everything below it.
void TQtFormRenderer::ApplyTree(TControl* c) {
    QWidget* w = WidgetFor(c);
    if (!w) return;
    Apply(c, w, "");
    if (auto* parent = dynamic_cast<TWinControl*>(c))
        for (TControl* child : parent->ControlList()) ApplyTree(child);
}

// The way from the model to the widgets. A rendered control is applied as a whole whatever has
// changed; the name of the change decides on the extra work for colours and tab order, and on
// whether something not yet rendered gets a widget.
void TQtFormRenderer::Sync(TComponent* component, const char* what) {
    // Comes first because the component is on its way out: none of its properties may be read, and
    // no widget may be built for it.
    if (std::string_view(what) == "Destroying") {
        Forget(component);
        return;
    }
    const std::string_view change(what);
    auto it = widgets_.find(component);
    if (it == widgets_.end()) {
        // A form shown without ShowModal gets a window of its own when the
        // front end wants one for it.
        if (auto* form = dynamic_cast<TCustomForm*>(component);
            form && change == "Visible" && form->Visible() && !form->Parent() && !form->IsModal() && ShowsWindowOf &&
            ShowsWindowOf(*form)) {
            QWidget* window = Render(*form);
            window->show();
            if (WindowShown) WindowShown(*form, *window);
            return;
        }
        // A control put on a rendered parent gets a widget of its own.
        if (change != "Parent" || !component->Is<TControl>()) return;
        auto* c = static_cast<TControl*>(component);
        // Without a rendered parent nothing is done; the control gets its widget when the parent
        // is built.
        if (QWidget* parent = c->Parent() ? WidgetFor(c->Parent()) : nullptr) {
            Build(c, parent)->show();
            FollowTabOrder(c);
        }
        return;
    }
    if (!component->Is<TControl>()) return;
    Apply(static_cast<TControl*>(component), it->second, what);
    // Controls further down may take their colour from this one, so ApplyColors goes through the
    // whole branch.
    if (change == "Color" || change == "Font") ApplyColors(static_cast<TControl*>(component));
    if (change == "TabOrder") FollowTabOrder(static_cast<TControl*>(component));
}

namespace {

// The windowed children in the order Tab visits them: by TabOrder, those
// without one where they were put.
std::vector<TWinControl*> TabList(TWinControl* parent) {
    std::vector<std::pair<int64_t, TWinControl*>> keyed;
    for (TControl* child : parent->ControlList())
        if (auto* w = dynamic_cast<TWinControl*>(child)) {
            const int64_t order = GetPropInfo(w, "TabOrder") ? GetOrdProp(w, "TabOrder") : -1;
            // A child without a usable TabOrder is keyed by its position. TabOrder 2, none and 0
            // give the keys 2, 1 and 0, so the third child comes first and the first one last.
            keyed.emplace_back(order >= 0 ? order : int64_t(keyed.size()), w);
        }
    // Stable, so children with equal keys keep the order in which they were put on the parent.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TWinControl*> out;
    for (auto& [order, w] : keyed) out.push_back(w);
    return out;
}

}  // namespace

void TQtFormRenderer::FollowTabOrder(TControl* control) {
    TControl* top = control;
    while (top->Parent()) top = top->Parent();
    QWidget* window = WidgetFor(top);
    // Qt links the tab order within one window, so controls drawn into a host widget are left
    // alone.
    if (!window || !window->isWindow() || !top->Is<TWinControl>()) return;
    // Tab goes through the controls with TabStop on, into each container
    // after the container itself, as the form's own tab list runs.
    std::vector<QWidget*> chain;
    std::function<void(TWinControl*)> walk = [&](TWinControl* parent) {
        for (TWinControl* c : TabList(parent)) {
            QWidget* w = WidgetFor(c);
            if (w && TakesFocus(w)) {
                const bool stop = PublishedFlag(c, "TabStop", true);
                // ClickFocus rather than NoFocus, since TakesFocus refuses NoFocus and the control
                // could not come back into the chain when TabStop is turned on again.
                w->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
                if (stop) chain.push_back(w);
            }
            // Goes into the children even when the container takes no focus itself, as with a
            // panel or a group box.
            walk(c);
        }
    };
    walk(static_cast<TWinControl*>(top));
    // setTabOrder places its second widget after its first, so the pairs must be linked from front
    // to back.
    for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// Makes the widget, connects its signals, registers it, builds the children and applies the model.
// The first matching cast decides, so a derived class has to be tested before its base: in the VCL
// a memo is also a custom edit and would otherwise become a single line. Apply later relies on
// these pairs of class and widget.
QWidget* TQtFormRenderer::Build(TControl* c, QWidget* parent) {
    QWidget* w = nullptr;
    auto user = [this](const std::function<void()>& e) { UserEvent(e); };
    // A form that has a parent is not a window; it falls through to the plain frame at the end.
    if (auto* form = dynamic_cast<TCustomForm*>(c); form && !parent) {
        w = new TFormWindow(form, user);
    } else if (auto* b = dynamic_cast<TButton*>(c)) {
        auto* pb = new QPushButton(parent);
        QObject::connect(pb, &QPushButton::clicked, [this, b] { UserEvent([b] { b->Click(); }); });
        w = pb;
    } else if (auto* sb = dynamic_cast<TSpeedButton*>(c)) {
        auto* tb = new QToolButton(parent);
        QObject::connect(tb, &QToolButton::clicked, [this, sb] { UserEvent([sb] { sb->Click(); }); });
        w = tb;
    } else if (auto* tbn = dynamic_cast<TToolButton*>(c)) {
        auto* tb = new QToolButton(parent);
        QObject::connect(tb, &QToolButton::clicked, [this, tbn] { UserEvent([tbn] { tbn->Click(); }); });
        w = tb;
    } else if (auto* cb = dynamic_cast<TCustomCheckBox*>(c)) {
        auto* q = new QCheckBox(parent);
        // The model decides the next state; the widget shows it.
        QObject::connect(q, &QCheckBox::clicked, [this, cb, q] {
            UserEvent([cb] { cb->Click(); });
            // Qt has already toggled the box by itself, so the model's state is written back. The
            // handler may have freed the control; comparing the widget first makes sure that both
            // are still in use.
            if (WidgetFor(cb) == q) Apply(cb, q, "State");
        });
        w = q;
    } else if (auto* rb = dynamic_cast<TRadioButton*>(c)) {
        auto* q = new QRadioButton(parent);
        // Qt would otherwise switch off the other radio buttons of the same parent by itself;
        // which of them are on is left to the model.
        q->setAutoExclusive(false);
        QObject::connect(q, &QRadioButton::clicked, [this, rb, q] {
            UserEvent([rb] { rb->Click(); });
            if (WidgetFor(rb) == q) Apply(rb, q, "Checked");
        });
        w = q;
    } else if (dynamic_cast<TCustomGroupBox*>(c)) {
        w = new QGroupBox(parent);
    } else if (auto* memo = dynamic_cast<TCustomMemo*>(c)) {
        auto* q = new QPlainTextEdit(parent);
        QObject::connect(q, &QPlainTextEdit::textChanged, [this, memo, q] {
            // textChanged is also raised by changes made in code, so the flag is tested before the
            // whole text is copied.
            if (!syncing_) UserEvent([memo, t = q->toPlainText().toStdString()] { memo->SetText(t); });
        });
        w = q;
    } else if (auto* edit = dynamic_cast<TCustomEdit*>(c)) {
        auto* q = new QLineEdit(parent);
        q->setValidator(new TTypedCharFilter(edit, q));
        // textEdited is raised for the user's edits alone, so setText in Apply does not come back
        // here.
        QObject::connect(q, &QLineEdit::textEdited, [this, edit](const QString& t) {
            UserEvent([edit, s = t.toStdString()] { edit->SetText(s); });
        });
        w = q;
    } else if (auto* combo = dynamic_cast<TCustomComboBox*>(c)) {
        auto* q = new QComboBox(parent);
        // These two styles allow typing. The others get a fixed list, and then there is no line
        // edit to connect below.
        q->setEditable(combo->Style == TComboBoxStyle::csDropDown || combo->Style == TComboBoxStyle::csSimple);
        QObject::connect(q, &QComboBox::activated, [this, combo](int i) { UserEvent([combo, i] { combo->SelectItem(i); }); });
        if (q->lineEdit())
            QObject::connect(q->lineEdit(), &QLineEdit::textEdited, [this, combo](const QString& t) {
                UserEvent([combo, s = t.toStdString()] { combo->SetText(s); });
            });
        w = q;
    } else if (auto* lb = dynamic_cast<TCustomListBox*>(c)) {
        auto* q = new QListWidget(parent);
        QObject::connect(q, &QListWidget::currentRowChanged, [this, lb](int i) { UserEvent([lb, i] { lb->SetItemIndex(i); }); });
        w = q;
    } else if (auto* lv = dynamic_cast<TListView*>(c)) {
        auto* q = new QTreeWidget(parent);
        q->setRootIsDecorated(false);
        q->setAllColumnsShowFocus(true);
        q->header()->setStretchLastSection(false);  // columns keep the widths they are given
        QObject::connect(q, &QTreeWidget::itemChanged, [this, lv, q](QTreeWidgetItem* row, int column) {
            const int i = q->indexOfTopLevelItem(row);
            // itemChanged is raised for any change to a row. Just the check box in column 0
            // matters here, and a row that the model does not have must not be looked up.
            if (column != 0 || !lv->Checkboxes || i < 0 || i >= lv->ItemCount()) return;
            const bool checked = row->checkState(0) == Qt::Checked;
            if (lv->Item(i)->Checked() != checked) UserEvent([lv, i, checked] { lv->Item(i)->SetChecked(checked); });
        });
        QObject::connect(q, &QTreeWidget::currentItemChanged, [this, lv, q](QTreeWidgetItem* row) {
            // No current row is passed to the model as -1.
            const int i = row ? q->indexOfTopLevelItem(row) : -1;
            if (i != lv->ItemIndex()) UserEvent([lv, i] { lv->SetItemIndex(i); });
        });
        w = q;
    } else if (auto* pc = dynamic_cast<TPageControl*>(c)) {
        auto* q = new QTabWidget(parent);
        QObject::connect(q, &QTabWidget::currentChanged, [this, pc](int i) {
            if (i != pc->ActivePageIndex()) UserEvent([pc, i] { pc->SetActivePageIndex(i); });
        });
        w = q;
    } else if (auto* tc = dynamic_cast<TTabControl*>(c)) {
        auto* q = new QTabBar(parent);
        QObject::connect(q, &QTabBar::currentChanged, [this, tc](int i) {
            if (i == tc->TabIndex) return;
            UserEvent([tc, i] {
                // Set before OnChange is called, so that the handler reads the new tab.
                tc->TabIndex = i;
                if (tc->OnChange) tc->OnChange(tc);
            });
        });
        w = q;
    } else if (auto* grid = dynamic_cast<TStringGrid*>(c)) {
        auto* q = new QTableWidget(parent);
        q->horizontalHeader()->hide();
        q->verticalHeader()->hide();
        auto* adv = dynamic_cast<TAdvStringGrid*>(grid);
        if (adv)
            q->setItemDelegate(new TGridCellEditor(adv, [this, grid, q](const std::function<void()>& e) {
                UserEvent(e);
                // The grid may keep a text other than the one chosen, so the table is filled again
                // from the model, provided the grid still has this widget.
                if (WidgetFor(grid) == q) Apply(grid, q, "Cells");
            }, q));
        // A cell's check box is clicked, text typed through the grid's own
        // editing (which may refuse it); the cell then shows what the grid holds.
        QObject::connect(q, &QTableWidget::cellChanged, [this, grid, adv, q](int r, int col) {
            QTableWidgetItem* cell = q->item(r, col);
            if (adv && adv->HasCheckBox(col, r)) {
                // The same signal is raised for text and for check marks. Comparing with the model
                // first keeps a change that altered nothing from toggling the box.
                if ((cell->checkState() == Qt::Checked) != adv->GetCheckBoxState(col, r))
                    UserEvent([adv, col, r] { adv->ToggleCheckBox(col, r); });
            } else if (const std::string t = cell->text().toStdString(); grid->Cell(col, r) != t) {
                UserEvent([grid, adv, col, r, t] {
                    if (adv) adv->EditCell(col, r, t);
                    else grid->SetCell(col, r, t);
                });
            }
            // Runs after a refused edit too, which puts the old text back. Apply blocks the
            // table's signals, so this does not call itself.
            if (WidgetFor(grid) == q) Apply(grid, q, "Cells");
        });
        QObject::connect(q, &QTableWidget::currentCellChanged, [this, grid, adv](int r, int col) {
            // Qt reports -1 when there is no current cell, and a cell that the model already has
            // as its own needs no event.
            if (r < 0 || col < 0 || (r == grid->Row && col == grid->Col)) return;
            UserEvent([grid, adv, r, col] {
                // MoveTo is used for ordinary cells of the advanced grid; fixed cells and plain
                // grids have their row and column set directly.
                if (adv && r >= grid->FixedRows && col >= grid->FixedCols) {
                    adv->MoveTo(col, r);
                } else {
                    grid->Row = r;
                    grid->Col = col;
                }
            });
        });
        w = q;
    } else if (auto* hk = dynamic_cast<THotKey*>(c)) {
        auto* q = new QKeySequenceEdit(parent);
        QObject::connect(q, &QKeySequenceEdit::keySequenceChanged, [this, hk](const QKeySequence& k) {
            if (syncing_) return;
            // Qt's editor can take several key strokes in a row; the first alone becomes the hot
            // key, and an empty sequence becomes 0.
            const TShortCut sc = k.isEmpty() ? 0 : ShortCutFromQt(k[0].key(), k[0].keyboardModifiers());
            UserEvent([hk, sc] { hk->TypeHotKey(sc); });
        });
        w = q;
    } else if (dynamic_cast<TProgressBar*>(c)) {
        w = new QProgressBar(parent);
    } else if (auto* sbar = dynamic_cast<TScrollBar*>(c)) {
        auto* q = new QScrollBar(sbar->Kind == TScrollBarKind::sbVertical ? Qt::Vertical : Qt::Horizontal, parent);
        QObject::connect(q, &QScrollBar::valueChanged, [this, sbar](int v) {
            if (v == sbar->Position) return;
            UserEvent([sbar, v] {
                // Assigned before OnChange runs, so that the handler finds the new position.
                sbar->Position = v;
                if (sbar->OnChange) sbar->OnChange(sbar);
            });
        });
        w = q;
    } else if (dynamic_cast<TCustomLabel*>(c) || dynamic_cast<TImage*>(c) || dynamic_cast<TRxGIFAnimator*>(c)) {
        w = new QLabel(parent);
    } else if (dynamic_cast<TBevel*>(c) || dynamic_cast<TShape*>(c) || dynamic_cast<TCustomPanel*>(c) ||
               dynamic_cast<TToolBar*>(c)) {
        auto* f = new QFrame(parent);
        // Apply finds this label as the frame's direct child. It is made before the controls on
        // the panel, so they lie over it.
        new QLabel(f);  // the panel's caption
        w = f;
    } else {
        w = c->Is<TWinControl>() ? new QFrame(parent) : new QWidget(parent);
    }
    w->setObjectName(Text(c->Name()));
    w->setProperty("qvClass", Text(c->ClassName()));
    // Registered before the children are built and the model is applied, since both look controls
    // up in this map.
    widgets_[c] = w;
    // A widget freed with its Qt parent (a view closed) is forgotten.
    QObject::connect(w, &QObject::destroyed, &guard_, [this, c, w] {
        // By now the control may have been given another widget, as when it was forgotten and
        // rendered again before the old one was deleted. The comparison keeps that newer entry.
        auto it = widgets_.find(c);
        if (it != widgets_.end() && it->second == w) widgets_.erase(it);
    });
    // Makes the watch hear of the control's end, which leads to Forget.
    c->FreeNotification(watch_);
    ++building_;
    // The children come before Apply because a page control needs its tabs in place before their
    // texts and the active page can be set.
    if (auto* wc = dynamic_cast<TWinControl*>(c)) BuildChildren(wc, w);
    Apply(c, w, "");
    // Only the outermost build colours, and it does so for the whole tree, from parents to
    // children.
    if (--building_ == 0) ApplyColors(c);
    return w;
}

void TQtFormRenderer::BuildChildren(TWinControl* control, QWidget* widget) {
    auto* tabs = qobject_cast<QTabWidget*>(widget);
    if (auto* pc = dynamic_cast<TPageControl*>(control); pc && tabs) {
        for (int i = 0; i < pc->PageCount(); ++i) {
            TTabSheet* page = pc->Pages(i);
            // Built without a parent, as addTab gives the page its place inside the tab widget.
            QWidget* pw = Build(page, nullptr);
            tabs->addTab(pw, Text(page->Caption()));
        }
        return;
    }
    for (TControl* child : control->ControlList()) {
        // A child that already has a widget keeps it, so no control is drawn twice.
        if (WidgetFor(child)) continue;
        Build(child, widget);
    }
    // Later controls lie over earlier ones, as the model orders them.
    for (TControl* child : control->ControlList())
        if (QWidget* cw = WidgetFor(child)) cw->raise();
}

// Color and Font.Color, ParentColor and ParentFont followed up the parents:
// a widget gets its own colour where the one it would take from its parent
// widget differs.  Parents first, so children compare with what they show.
void TQtFormRenderer::ApplyColors(TControl* c) {
    QWidget* w = WidgetFor(c);
    if (!w) return;
    // A window has nothing to take colours from but the application, so it is compared with the
    // application's palette.
    QWidget* up = w->isWindow() ? nullptr : w->parentWidget();
    const QPalette inherited = up ? up->palette() : QApplication::palette(w);
    // Starts empty, so roles that are not set here come from the parent widget, and a colour from
    // an earlier call disappears once it is no longer needed.
    QPalette own;
    bool painted = false;
    if (GetPropInfo(c, "Color")) {
        const QColor back = QtColor(EffectiveColor(c));
        if (back.isValid() && back != inherited.color(w->backgroundRole())) {
            own.setColor(w->backgroundRole(), back);
            painted = true;
        }
    }
    const QColor text = QtColor(EffectiveFontColor(c));
    if (text.isValid() && text != inherited.color(w->foregroundRole())) own.setColor(w->foregroundRole(), text);
    w->setPalette(own);
    // A plain widget does not paint its background role by itself. Buttons are left out because
    // they draw their own face.
    w->setAutoFillBackground(painted && !qobject_cast<QAbstractButton*>(w));
    if (auto* parent = dynamic_cast<TWinControl*>(c))
        for (TControl* child : parent->ControlList()) ApplyColors(child);
}

void TQtFormRenderer::Apply(TControl* c, QWidget* w, const char* what) {
    (void)what;
    // Restored at the end instead of being cleared, so that an Apply inside another does not end
    // the outer one's protection.
    const bool wasSyncing = syncing_;
    syncing_ = true;
    // Holds back the signals of this widget; those of widgets inside it are stopped by syncing_ in
    // UserEvent.
    QSignalBlocker block(w);
    const QString caption = Text(c->Caption());
    if (auto* form = dynamic_cast<TCustomForm*>(c); form && w->isWindow()) {
        w->setWindowTitle(caption);
        // The client size is preferred, since resize sets the size of a Qt window without its
        // frame.
        const int cw = form->ClientWidth > 0 ? form->ClientWidth : form->Width;
        const int ch = form->ClientHeight > 0 ? form->ClientHeight : form->Height;
        if (cw > 0 && ch > 0) w->resize(cw, ch);
        // Showing and hiding a modal form is left to the code that runs it.
        if (!form->IsModal() && w->isVisible() != form->Visible()) w->setVisible(form->Visible());
    } else if (!dynamic_cast<TTabSheet*>(c)) {
        // Tab sheets are left out of this branch because the tab widget places and shows its pages
        // itself.
        w->setGeometry(c->Left, c->Top, c->Width, c->Height);
        // A designed form (drawn inside the designer, not in a window of
        // its own) shows its invisible controls too, as the IDE's designer does.
        TControl* top = c;
        while (top->Parent()) top = top->Parent();
        w->setVisible(c->Visible() || !WidgetFor(top));
    }
    w->setEnabled(c->Enabled());
    // A form's window always has the form's own font (its controls take it
    // through ParentFont); other controls only when they have their own.
    if (!c->ParentFont() || w->isWindow()) {
        QFont f = w->font();
        f.setBold(c->Font()->HasStyle(TFontStyle::fsBold));
        f.setItalic(c->Font()->HasStyle(TFontStyle::fsItalic));
        f.setUnderline(c->Font()->HasStyle(TFontStyle::fsUnderline));
        // Sizes that are not positive are skipped, as Qt takes only positive point sizes.
        if (c->Font()->Size() > 0) f.setPointSize(c->Font()->Size());
        w->setFont(f);
    }
    if (!c->Hint.empty()) w->setToolTip(Text(c->Hint));

    // The order of these casts matters: labels, lists, trees, tables and the memo's editor are all
    // QFrames as well, so the plain frame has to come last. The static casts rely on the pairs
    // that Build makes.
    if (auto* pb = qobject_cast<QPushButton*>(w)) {
        pb->setText(caption);
    } else if (auto* tb = qobject_cast<QToolButton*>(w)) {
        tb->setText(caption);
        if (auto* sb = dynamic_cast<TSpeedButton*>(c)) {
            tb->setCheckable(true);
            tb->setChecked(sb->Down());
        }
    } else if (auto* q = qobject_cast<QCheckBox*>(w)) {
        auto* cb = static_cast<TCustomCheckBox*>(c);
        q->setText(caption);
        q->setTristate(cb->AllowGrayed);
        q->setCheckState(cb->State() == TCheckBoxState::cbChecked   ? Qt::Checked
                         : cb->State() == TCheckBoxState::cbGrayed ? Qt::PartiallyChecked
                                                                   : Qt::Unchecked);
    } else if (auto* q = qobject_cast<QRadioButton*>(w)) {
        q->setText(caption);
        q->setChecked(static_cast<TRadioButton*>(c)->Checked());
    } else if (auto* q = qobject_cast<QGroupBox*>(w)) {
        q->setTitle(PlainCaption(c->Caption()));
    } else if (auto* q = qobject_cast<QPlainTextEdit*>(w)) {
        auto* memo = static_cast<TCustomMemo*>(c);
        const QString text = Text(memo->Text());
        // Written only when different, since setPlainText moves the cursor to the start and clears
        // the undo history; without the test that would happen on each key typed.
        if (q->toPlainText() != text) q->setPlainText(text);
        q->setReadOnly(memo->ReadOnly);
    } else if (auto* q = qobject_cast<QLineEdit*>(w)) {
        auto* edit = static_cast<TCustomEdit*>(c);
        const QString text = Text(edit->Text());
        // The same care as for the memo: setting an equal text would move the cursor to the end
        // while the user types in the middle.
        if (q->text() != text) q->setText(text);
        q->setReadOnly(edit->ReadOnly);
        // In the VCL a maximum of 0 means no limit, so it is not passed to Qt, which would allow
        // no text at all.
        if (edit->MaxLength > 0) q->setMaxLength(edit->MaxLength);
        q->setEchoMode(edit->PasswordChar ? QLineEdit::Password : QLineEdit::Normal);
        // An edit that publishes an alignment of its own (the regular-expression edit).
        if (const TPropInfo* align = GetPropInfo(edit, "EditAlign"))
            q->setAlignment(GetPropText(edit, *align) == "eaRight" ? Qt::AlignRight | Qt::AlignVCenter
                                                                   : Qt::AlignLeft | Qt::AlignVCenter);
    } else if (auto* q = qobject_cast<QComboBox*>(w)) {
        auto* combo = static_cast<TCustomComboBox*>(c);
        // The items come before the index, as filling the list again resets the index.
        SetItems(q, ItemsOf(*combo->Items()));
        q->setCurrentIndex(combo->ItemIndex());
        // The text of an editable box need not be among its items. In that case the index is -1
        // and the text has to be set by itself.
        if (q->isEditable() && q->currentText() != caption) q->setEditText(caption);
    } else if (auto* q = qobject_cast<QListWidget*>(w)) {
        auto* lb = static_cast<TCustomListBox*>(c);
        SetItems(q, ItemsOf(*lb->Items()));
        q->setCurrentRow(lb->ItemIndex());
    } else if (auto* q = qobject_cast<QTreeWidget*>(w)) {
        SyncListView(static_cast<TListView*>(c), q);
    } else if (auto* q = qobject_cast<QTabWidget*>(w)) {
        auto* pc = static_cast<TPageControl*>(c);
        // Stops at the shorter of the two counts, so that neither side is asked for a page it does
        // not have.
        for (int i = 0; i < pc->PageCount() && i < q->count(); ++i) {
            q->setTabText(i, Text(pc->Pages(i)->Caption()));
            q->setTabVisible(i, pc->Pages(i)->TabVisible);
        }
        if (pc->ActivePageIndex() >= 0) q->setCurrentIndex(pc->ActivePageIndex());
    } else if (auto* q = qobject_cast<QTabBar*>(w)) {
        auto* tc = static_cast<TTabControl*>(c);
        while (q->count() > int(tc->Tabs.size())) q->removeTab(q->count() - 1);
        for (size_t i = 0; i < tc->Tabs.size(); ++i) {
            // Missing tabs are added at the end while the texts are set; surplus ones were taken
            // off before the loop.
            if (int(i) >= q->count()) q->addTab(QString());
            q->setTabText(int(i), Text(tc->Tabs[i]));
        }
        q->setCurrentIndex(tc->TabIndex);
    } else if (auto* q = qobject_cast<QTableWidget*>(w)) {
        SyncGrid(static_cast<TStringGrid*>(c), q);
    } else if (auto* q = qobject_cast<QKeySequenceEdit*>(w)) {
        q->setKeySequence(QtKeySequence(static_cast<THotKey*>(c)->HotKey));
    } else if (auto* q = qobject_cast<QProgressBar*>(w)) {
        auto* p = static_cast<TProgressBar*>(c);
        // The range goes first, because a value outside the range in force would not be taken
        // over.
        q->setRange(p->Min, p->Max);
        q->setValue(p->Position);
    } else if (auto* q = qobject_cast<QScrollBar*>(w)) {
        auto* s = static_cast<TScrollBar*>(c);
        // Also range before value: the scroll bar would clamp the new position to its old limits.
        q->setRange(s->Min, s->Max);
        q->setValue(s->Position);
        q->setSingleStep(s->SmallChange);
        q->setPageStep(s->LargeChange);
    } else if (auto* q = qobject_cast<QLabel*>(w)) {
        if (auto* img = dynamic_cast<TImage*>(c)) {
            q->setPixmap(PictureOf(*img->Picture()));
            q->setScaledContents(img->Stretch);
            if (img->Center) q->setAlignment(Qt::AlignCenter);
        } else if (auto* gif = dynamic_cast<TRxGIFAnimator*>(c)) {
            q->setPixmap(GifFrame(*gif, q));
            q->setScaledContents(gif->Stretch());
        } else {
            auto* label = static_cast<TCustomLabel*>(c);
            q->setText(PlainCaption(c->Caption()));
            q->setWordWrap(label->WordWrap);
            q->setAlignment(label->Alignment == TAlignment::taCenter        ? Qt::AlignHCenter
                            : label->Alignment == TAlignment::taRightJustify ? Qt::AlignRight
                                                                            : Qt::AlignLeft);
        }
    } else if (auto* q = qobject_cast<QFrame*>(w)) {
        if (auto* panel = dynamic_cast<TCustomPanel*>(c)) {
            q->setFrameStyle(panel->BevelOuter == TBevelCut::bvNone ? QFrame::NoFrame
                             : panel->BevelOuter == TBevelCut::bvLowered ? QFrame::Panel | QFrame::Sunken
                                                                         : QFrame::Panel | QFrame::Raised);
            if (auto* label = q->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (auto* secret = dynamic_cast<TSecretPanel*>(c)) {
                    // The scrolling text, at the place the model has moved it to.
                    label->setText(ItemsOf(secret->Lines()).join('\n'));
                    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
                    // The label is as tall as all the lines together, 10 lines of 15 making 150,
                    // and its top follows the first line. The frame cuts off what lies outside it,
                    // which makes the text scroll.
                    label->setGeometry(0, secret->LineTop(0), c->Width, secret->Lines().Count() * secret->LineHeight);
                } else {
                    label->setText(PlainCaption(c->Caption()));
                    label->setAlignment(Qt::AlignCenter);
                    label->setGeometry(0, 0, c->Width, c->Height);
                }
                // Keeps the caption under the controls that stand on the panel.
                label->lower();
            }
        } else if (auto* bevel = dynamic_cast<TBevel*>(c)) {
            // Shapes other than the box and the frame are drawn as one line along the longer side:
            // 200 by 2 gives a horizontal line, 2 by 200 a vertical one.
            const bool line = bevel->Shape != TBevelShape::bsBox && bevel->Shape != TBevelShape::bsFrame;
            q->setFrameStyle((line ? (c->Width > c->Height ? QFrame::HLine : QFrame::VLine) : QFrame::Box) |
                             (bevel->Style == TBevelStyle::bsLowered ? QFrame::Sunken : QFrame::Raised));
        } else if (dynamic_cast<TShape*>(c)) {
            q->setFrameStyle(QFrame::Box | QFrame::Plain);
        }
    }
    syncing_ = wasSyncing;
}

}  // namespace qv
