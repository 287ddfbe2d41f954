// The IDE's main window on the desktop: the host's main menu (shortcuts
// included), a project tree, the code editor on the edit buffer in front,
// the form designer showing the designed form and the Object Inspector.
#pragma once

#include <QMainWindow>

#include <cstdint>
#include <functional>

#include "frontend/QtCodeEditor.h"
#include "frontend/QtFormRenderer.h"

class QTreeWidget;
class QStackedWidget;
class QMenu;
class QTimer;

namespace qv {

class THostIDE;
class TQtPropertyEditor;
class TQtFormDesigner;

class TQtIDEWindow : public QMainWindow {
public:
    // `host` gives the IDE shown (a script may start a new one).
    TQtIDEWindow(std::function<THostIDE*()> host, TQtFormRenderer& renderer);
    ~TQtIDEWindow() override;

    // Builds the menu bar again from the host's main menu.
    void RebuildMenu();
    // Brings the views up to date with the IDE (editor text, project tree,
    // designed form).
    void Refresh();

    TQtCodeEditor* CodeEditor() const { return editor_; }
    // Where the designed form's controls are drawn.
    QWidget* FormDesigner() const;
    TQtFormDesigner* Designer() const { return designer_; }
    TQtPropertyEditor* ObjectInspector() const { return inspector_; }
    QTreeWidget* ProjectTree() const { return projects_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillMenu(QMenu* menu, class TMenuItem* item);
    void RunMenuItem(class TMenuItem* item);

    std::function<THostIDE*()> host_;
    TQtFormRenderer& renderer_;
    QTreeWidget* projects_;
    TQtCodeEditor* editor_;
    QStackedWidget* views_;
    TQtFormDesigner* designer_;
    TQtPropertyEditor* inspector_;
    QTimer* poll_;
};

}  // namespace qv
