// The desktop front end on Qt's offscreen platform: the add-in's dialogs
// opened from their menu commands and rendered from their forms, clicks on
// the rendered widgets reaching the platform's handlers, a typed shortcut
// running its menu command, and a designed form in the designer.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <cstdlib>
#include <functional>

#include "frontend/QtDialogDriver.h"
#include "frontend/QtFormRenderer.h"
#include "frontend/QtIDEWindow.h"
#include "frontend/QtKeys.h"
#include "frontend/QtPropertyEditor.h"
#include "host/HostFormEditor.h"
#include "host/HostIDEWindows.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/frontend/FrontendFixture.h"
#include "tests/support/AddinHostTest.h"

namespace qv {
namespace {

// Look is called while ClickMenu runs, so each pass installs its own callback before the click.
// The looked flag catches a dialog that never opened: without it the checks inside the callback
// would be skipped and the test would still pass.
TEST_F(FrontendTest, EachDialogRendersItsFormFromItsMenuCommand) {
    struct TCase {
        const char* Menu;
        const char* Caption;
        // A lower bound on the widgets at any depth below the window, not just its direct
        // children, since findChildren searches recursively.
        int MinControls;
    };
    const TCase cases[] = {
        {"Quorvel/Configuration...", "Quorvel Configuration", 5},
        {"Quorvel/Comment Striper", "Comment Striper", 5},
        {"Quorvel/Help.../About...", "About Quorvel", 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Menu);
        bool looked = false;
        driver_.Look = [&](TCustomForm& form, QWidget& window) {
            looked = true;
            EXPECT_EQ(window.windowTitle().toStdString(), c.Caption);
            EXPECT_TRUE(window.isVisible());
            // A client size that is zero or less counts as not set, and the outer size is expected
            // instead: ClientWidth 0 with Width 320 asks for a window 320 wide.
            const int cw = form.ClientWidth > 0 ? form.ClientWidth : form.Width;
            const int ch = form.ClientHeight > 0 ? form.ClientHeight : form.Height;
            EXPECT_EQ(window.size(), QSize(cw, ch));
            EXPECT_GE(window.findChildren<QWidget*>().size(), c.MinControls);
            ExpectRendered(form);
        };
        EXPECT_TRUE(host_->ClickMenu(c.Menu));
        EXPECT_TRUE(looked);
    }
}

TEST_F(FrontendTest, ClicksOnRenderedWidgetsReachTheModel) {
    bool looked = false;
    driver_.Look = [&](TCustomForm& form, QWidget& window) {
        looked = true;
        auto* model = dynamic_cast<TCustomCheckBox*>(form.FindComponent("ckStripeTodo"));
        auto* box = window.findChild<QCheckBox*>("ckStripeTodo");
        // A failed ASSERT returns from this callback only; the test goes on after ClickMenu with
        // the failure recorded.
        ASSERT_TRUE(model && box);
        // Reading the state first keeps the test independent of the box's default. If it starts
        // unchecked, the click must check it and SetChecked(before) must clear it again, so both
        // directions see a real change.
        const bool before = model->Checked();
        box->click();
        EXPECT_NE(model->Checked(), before);
        EXPECT_EQ(box->isChecked(), model->Checked());
        // A change made in the model shows at once.
        model->SetChecked(before);
        EXPECT_EQ(box->isChecked(), before);
        QPushButton* cancel = nullptr;
        for (QPushButton* b : window.findChildren<QPushButton*>())
            if (b->text() == "Cancel") cancel = b;
        ASSERT_NE(cancel, nullptr);
        cancel->click();
        EXPECT_EQ(form.ModalResult, mrCancel);
    };
    host_->ClickMenu("Quorvel/Comment Striper");
    EXPECT_TRUE(looked);
}

TEST_F(FrontendTest, ModalDialogRunsANestedLoopUntilAButtonEndsIt) {
    TQtDialogDriver real(*renderer_);
    // From here until the fixture's driver is put back, the test uses only EXPECT checks. An
    // ASSERT would return early and leave the application pointing at a local driver that no
    // longer exists.
    host_->App().SetDialogDriver(&real);
    int shown = 0;
    bool timedOut = false;
    real.OnShown = [&](TCustomForm& form, QWidget& window) {
        ++shown;
        // Should the press not end the loop, the test ends it and fails.
        QTimer::singleShot(5000, &window, [&form, &timedOut] {
            // The flag is what makes the test fail here, as mrAbort by itself only ends the loop.
            // The window is the timer's context object, so Qt drops this call if the window is
            // destroyed first.
            timedOut = true;
            form.ModalResult = mrAbort;
        });
        // The press comes from the event loop, as a person's would.
        QTimer::singleShot(0, &window, [&window] {
            for (QPushButton* b : window.findChildren<QPushButton*>())
                if (b->text() == "OK") b->click();
        });
    };
    EXPECT_TRUE(host_->ClickMenu("Quorvel/Help.../About..."));
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(timedOut);
    // The form may stay in the application's list after closing, so the check is that none with
    // this caption is still visible.
    for (TCustomForm* f : host_->App().Forms()) EXPECT_FALSE(f->Caption() == "About Quorvel" && f->Visible());
    host_->App().SetDialogDriver(&driver_);
}

TEST_F(FrontendTest, StripFromTheMenuChangesTheEditorAndUndoBringsItBack) {
    Open(QV_SOURCE_DIR "/examples/Notes/NoteStore.pas");
    TQtIDEWindow& w = Window();
    w.Refresh();
    const QString original = w.CodeEditor()->toPlainText();
    ASSERT_TRUE(original.contains("{ Keeps the notes in memory"));
    driver_.Look = [&](TCustomForm&, QWidget& window) {
        // To-do comments stay: the one comment that goes is one undo step.
        window.findChild<QCheckBox*>("ckStripeTodo")->click();
        // A caption can carry an ampersand marking its access key, so "&Stripe" has to match
        // "Stripe". The text is a copy, and the button keeps its own.
        for (QPushButton* b : window.findChildren<QPushButton*>())
            if (b->text().remove('&') == "Stripe") b->click();
    };
    ASSERT_TRUE(host_->ClickMenu("Quorvel/Comment Striper"));
    // The command ran through the host, so the window is refreshed before its editor is read. The
    // undo and redo below go through the window itself and are checked without a refresh.
    w.Refresh();
    EXPECT_FALSE(w.CodeEditor()->toPlainText().contains("{ Keeps the notes in memory"));
    // Edit/Undo from the rendered menu, opened as a person opens it.
    QMenu* edit = w.findChild<QMenu*>("Edit");
    ASSERT_NE(edit, nullptr);
    // Emitting the signal runs the slots connected to it without popping the menu up. It comes
    // before the lookup and the trigger because a disabled action ignores trigger.
    emit edit->aboutToShow();
    QAction* undo = edit->findChild<QAction*>("Undo");
    ASSERT_NE(undo, nullptr);
    undo->trigger();
    EXPECT_EQ(w.CodeEditor()->toPlainText().toStdString(), original.toStdString());
    // Shift+Ctrl+Z typed in the editor runs Edit/Redo through the IDE's shortcuts.
    Press(*w.CodeEditor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(w.CodeEditor()->toPlainText().contains("{ Keeps the notes in memory"));
}

TEST_F(FrontendTest, TypingInTheEditorGoesIntoTheEditBuffer) {
    Open(QV_SOURCE_DIR "/examples/Notes/NoteStore.pas");
    TQtIDEWindow& w = Window();
    w.Refresh();
    // textCursor returns a copy, but inserting through it edits the document itself, so it need
    // not be set back.
    QTextCursor cursor = w.CodeEditor()->textCursor();
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText("{x}");
    Intf<IOTAEditView> view = Supports<IOTAEditorServices>(BorlandIDEServices)->GetTopView();
    Intf<IOTAEditReader> reader = view->GetBuffer()->CreateReader();
    // Three characters are read into four zeroed ones, which leaves the terminator that
    // EXPECT_STREQ needs.
    char head[4] = {};
    ASSERT_EQ(reader->GetText(0, head, 3), 3);
    EXPECT_STREQ(head, "{x}");
}

TEST_F(FrontendTest, DesignedFormShowsItsComponentsAtTheirPlaces) {
    Open(QV_SOURCE_DIR "/examples/Notes/NotesMain.pas");
    TQtIDEWindow& w = Window();
    w.Refresh();
    Press(*w.CodeEditor(), Qt::Key_F12, Qt::NoModifier);  // View/Toggle Form/Unit
    THostFormEditor* form = host_->Windows().FormInFront();
    ASSERT_TRUE(form && form->Root());
    auto* root = dynamic_cast<TWinControl*>(form->Root());
    ASSERT_NE(root, nullptr);
    // With no controls the loop below would pass without checking anything.
    ASSERT_GT(root->ControlCount(), 0);
    for (TControl* c : root->ControlList()) {
        QWidget* cw = renderer_->WidgetFor(c);
        ASSERT_NE(cw, nullptr) << c->Name();
        EXPECT_TRUE(w.FormDesigner()->isAncestorOf(cw)) << c->Name();
        // Both rectangles are relative to the parent, so they can be compared directly for the
        // root's immediate children.
        EXPECT_EQ(cw->geometry(), QRect(c->Left, c->Top, c->Width, c->Height)) << c->Name();
    }
    // The Object Inspector lists the form's published properties.
    QTableWidget* inspector = w.ObjectInspector();
    QStringList names;
    for (int i = 0; i < inspector->rowCount(); ++i) names << inspector->item(i, 0)->text();
    EXPECT_TRUE(names.contains("Name"));
    EXPECT_TRUE(names.contains("Caption"));
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    // The last argument, 0, keeps a platform already set in the environment, so the tests can be
    // run on a real display. This must precede QApplication, which picks its platform when
    // constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
