#include "frontend/QtIDEWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

#include "frontend/QtCodeEditor.h"
#include "frontend/QtFormDesigner.h"
#include "frontend/QtKeys.h"
#include "frontend/QtPropertyEditor.h"
#include "host/Host.h"
#include "host/HostEditor.h"
#include "host/HostFormEditor.h"
#include "host/HostIDEWindows.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"

namespace qv {
namespace {

// A menu item's image: from its parent's submenu images, else the menu's.
QIcon MenuIcon(TMenuItem* item) {
    TCustomImageList* images = item->Parent() ? item->Parent()->SubMenuImages : nullptr;
    if (!images && item->GetParentMenu()) images = item->GetParentMenu()->Images;
    const int index = item->ImageIndex();
    if (!images || index < 0 || index >= images->Count()) return {};
    QPixmap pixmap;
    pixmap.loadFromData(QByteArray::fromStdString(images->ImageData(index)));
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

}  // namespace

TQtIDEWindow::TQtIDEWindow(std::function<THostIDE*()> host, TQtFormRenderer& renderer)
    : host_(std::move(host)), renderer_(renderer) {
    setObjectName("AppBuilder");
    setWindowTitle("Delphi 6 - Quorvel");
    resize(1100, 720);

    projects_ = new QTreeWidget;
    projects_->setObjectName("ProjectManager");
    projects_->setHeaderLabel("Project Manager");

    editor_ = new TQtCodeEditor(host_);
    editor_->OnHostChanged = [this] { Refresh(); };

    designer_ = new TQtFormDesigner(host_, renderer_);
    views_ = new QStackedWidget;
    views_->addWidget(editor_);
    views_->addWidget(designer_);

    inspector_ = new TQtPropertyEditor;
    // Edits of a designed component go through its form editor, as the
    // IDE's Object Inspector's do (renames included).
    inspector_->Write = [this](TComponent* c, const std::string& property, const std::string& value) {
        THostIDE* h = host_();
        THostFormEditor* form = h ? h->Windows().CurrentFormEditor() : nullptr;
        if (!form || !form->HoldsComponent(c)) return false;
        if (!form->Wrap(c)->SetPropByName(property, value)) return false;
        h->App().ProcessMessages();
        designer_->Show(form);  // the handles follow a new place or size
        return true;
    };

    auto* split = new QSplitter;
    split->addWidget(projects_);
    split->addWidget(views_);
    split->addWidget(inspector_);
    split->setSizes({200, 650, 250});
    setCentralWidget(split);

    // The add-in's modeless windows (the correction window) get windows of
    // their own; the IDE's own forms are shown by this window.
    renderer_.ShowsWindowOf = [this](TCustomForm& form) {
        THostIDE* h = host_();
        return h && form.Owner() == &h->App() && &form != h->AppBuilder();
    };
    RebuildMenu();
    qApp->installEventFilter(this);
    poll_ = new QTimer(this);
    connect(poll_, &QTimer::timeout, [this] {
        if (THostIDE* h = host_()) h->App().ProcessMessages();
        Refresh();
    });
    poll_->start(200);
    Refresh();
}

TQtIDEWindow::~TQtIDEWindow() {
    qApp->removeEventFilter(this);
    renderer_.ShowsWindowOf = nullptr;
}

QWidget* TQtIDEWindow::FormDesigner() const { return designer_; }

void TQtIDEWindow::RebuildMenu() {
    menuBar()->clear();
    THostIDE* host = host_();
    if (!host || !host->MainMenu()) return;
    TMenuItem* root = host->MainMenu()->Items();
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* top = root->Items(i);
        if (!top->Visible()) continue;
        QMenu* menu = menuBar()->addMenu(QString::fromStdString(top->Caption()));
        // Opening a menu clicks its item first, as the IDE's menus do (the
        // Quorvel menu puts its commands' shortcuts back then).
        connect(menu, &QMenu::aboutToShow, [this, top] {
            THostIDE* h = host_();
            if (!h) return;
            h->App().Run([top] { top->Click(); });
            h->App().DoIdle();
        });
        menu->setObjectName(PlainCaption(top->Caption()));
        FillMenu(menu, top);
        // The model may change between openings: read it each time.
        connect(menu, &QMenu::aboutToShow, [this, menu, top] { FillMenu(menu, top); });
    }
}

void TQtIDEWindow::FillMenu(QMenu* menu, TMenuItem* item) {
    menu->clear();
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* child = item->Items(i);
        if (!child->Visible()) continue;
        if (child->IsLine()) {
            menu->addSeparator();
            continue;
        }
        const QString caption = QString::fromStdString(child->Caption());
        if (child->Count() > 0) {
            QMenu* sub = menu->addMenu(caption);
            sub->setObjectName(PlainCaption(child->Caption()));
            sub->setEnabled(child->Enabled());
            FillMenu(sub, child);
            continue;
        }
        QAction* action = menu->addAction(caption);
        action->setObjectName(PlainCaption(child->Caption()));
        action->setIcon(MenuIcon(child));
        action->setEnabled(child->Enabled());
        action->setCheckable(child->Checked());
        action->setChecked(child->Checked());
        // The shortcut is shown; the key itself goes through the IDE's own
        // shortcut handling (see eventFilter).
        action->setShortcut(QtKeySequence(child->ShortCut()));
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, [this, child] { RunMenuItem(child); });
    }
}

void TQtIDEWindow::RunMenuItem(TMenuItem* item) {
    THostIDE* host = host_();
    if (!host) return;
    // As a person reaches it: each menu on the way opens, then the item is
    // clicked if it is still there to click.
    TApplication& app = host->App();
    app.DoIdle();
    std::vector<TMenuItem*> path;
    for (TMenuItem* i = item; i && i->Parent(); i = i->Parent()) path.insert(path.begin(), i);
    for (TMenuItem* i : path) {
        if (!i->Visible() || !i->Enabled()) return;
        if (i != item && i->OnClick) app.Run([i] { i->Click(); });
    }
    app.Run([item] { item->Click(); });
    app.ProcessMessages();
    Refresh();
}

bool TQtIDEWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    THostIDE* host = host_();
    if (!w || !host || w->window() != this) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool command = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) ||
                         (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F24);
    if (!command) return false;
    const TShortCut sc = ShortCutFromQt(key->key(), key->modifiers());
    if (!sc) return false;
    bool handled = false;
    // Idle first, as between any two messages: the actions' update
    // handlers decide what is enabled.
    host->App().DoIdle();
    host->App().Run([&] { handled = host->App().IsShortCut(sc); });
    host->App().ProcessMessages();
    if (handled) Refresh();
    return handled;
}

void TQtIDEWindow::Refresh() {
    THostIDE* host = host_();
    if (!host) return;
    // Project tree: the open modules.
    QStringList files;
    Intf<IOTAModuleServices> modules = Supports<IOTAModuleServices>(BorlandIDEServices);
    if (modules)
        for (int i = 0; i < modules->GetModuleCount(); ++i) files << QString::fromStdString(modules->GetModule(i)->GetFileName());
    QStringList shown;
    for (int i = 0; i < projects_->topLevelItemCount(); ++i) shown << projects_->topLevelItem(i)->text(0);
    if (shown != files) {
        projects_->clear();
        for (const QString& f : files) new QTreeWidgetItem(projects_, {f});
    }
    // The designer when a form is in front, else the editor.
    THostFormEditor* form = host->Windows().FormInFront();
    if (form && form->Root()) {
        designer_->Show(form);
        views_->setCurrentIndex(1);
        TComponent* inspected = form->Selection().empty() ? form->Root() : form->Selection().front();
        if (inspector_->Inspected() != inspected) inspector_->Inspect(inspected);
        return;
    }
    designer_->Show(nullptr);
    views_->setCurrentIndex(0);
    Intf<IOTAEditorServices> editors = Supports<IOTAEditorServices>(BorlandIDEServices);
    Intf<IOTAEditView> view = editors ? editors->GetTopView() : nullptr;
    auto* hostView = view ? dynamic_cast<THostEditView*>(view.get()) : nullptr;
    editor_->ShowView(hostView);
}

}  // namespace qv
