// The IDE window's code editor on Qt's offscreen platform: edits reaching
// the edit buffer byte for byte, Edit/Undo bringing the view back, block
// styles, bookmarks, the IDE's context menu with the add-in's items and the
// file tabs with the add-in's double click; and the highlighter colouring
// only the lines an edit changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextDocumentLayout>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <functional>
#include <string>

#include "frontend/QtCodeEditor.h"
#include "frontend/QtIDEWindow.h"
#include "frontend/QtPascalHighlighter.h"
#include "host/HostEditor.h"
#include "platform/rtl/Registry.h"
#include "tests/frontend/FrontendFixture.h"

namespace qv {
namespace {

std::string Replace(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A unit with CR LF line ends and characters of one to four bytes.
const char kUnit[] = "unit U;\r\n{ Grüße }\r\nabcdef\r\nghijkl\r\nmnopqr\r\nstuvwx\r\nend.\r\n";

TEST_F(FrontendTest, EditsInTheEditorReachTheEditBufferExactly) {
    Open(Write("U.pas", kUnit).string());
    TQtIDEWindow& w = Window();
    w.Refresh();
    TQtCodeEditor& editor = *w.CodeEditor();
    EditBuffer& buffer = *editor.Buffer();
    auto at = [&](int line, int column) {
        QTextCursor c(editor.document()->findBlockByNumber(line - 1));
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column - 1);
        editor.setTextCursor(c);
    };
    auto type = [&](const QString& text) {
        // One key per character, a character beyond the basic plane included.
        for (int i = 0; i < text.size(); ++i) {
            const QChar ch = text[i];
            const int length = ch.isHighSurrogate() ? 2 : 1;
            const int key = ch == '\n' ? Qt::Key_Return : ch.unicode() < 128 ? ch.toUpper().unicode() : Qt::Key_unknown;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, ch == '\n' ? QString("\r") : text.mid(i, length));
            QApplication::sendEvent(&editor, &press);
            i += length - 1;
        }
    };
    auto press = [&](int key) { Press(editor, key, Qt::NoModifier); };
    struct TCase {
        const char* What;
        std::function<void()> Edit;
        std::string Expected;
    };
    const TCase cases[] = {
        {"typed after a two-byte character", [&] { at(2, 6); type("x"); },
         "unit U;\r\n{ Grüxße }\r\nabcdef\r\nghijkl\r\nmnopqr\r\nstuvwx\r\nend.\r\n"},
        {"three- and four-byte characters and a line end",
         [&] { at(3, 3); type(QString::fromUtf8("日😀\n")); },
         "unit U;\r\n{ Grüxße }\r\nab日😀\r\ncdef\r\nghijkl\r\nmnopqr\r\nstuvwx\r\nend.\r\n"},
        {"backspace over a four-byte character and a line end", [&] { at(4, 1); press(Qt::Key_Backspace); press(Qt::Key_Backspace); },
         "unit U;\r\n{ Grüxße }\r\nab日cdef\r\nghijkl\r\nmnopqr\r\nstuvwx\r\nend.\r\n"},
        {"a paste across lines over a selection across lines",
         [&] {
             at(4, 3);
             QTextCursor c = editor.textCursor();
             c.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 2);
             editor.setTextCursor(c);
             QApplication::clipboard()->setText(QString::fromUtf8("1\nä2\n3"));
             editor.paste();
         },
         "unit U;\r\n{ Grüxße }\r\nab日cdef\r\ngh1\r\nä2\r\n3uvwx\r\nend.\r\n"},
        {"delete at the end of the text", [&] {
             editor.moveCursor(QTextCursor::End);
             press(Qt::Key_Backspace);
             type("!");
         },
         "unit U;\r\n{ Grüxße }\r\nab日cdef\r\ngh1\r\nä2\r\n3uvwx\r\nend.!"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        c.Edit();
        EXPECT_EQ(buffer.Text(), c.Expected);
        EXPECT_EQ(buffer.LineCount(), editor.document()->blockCount());
    }
    // Edit/Undo, one keystroke at a time, brings the view back with the buffer.
    QMenu* edit = w.findChild<QMenu*>("Edit");
    ASSERT_NE(edit, nullptr);
    while (buffer.CanUndo()) {
        emit edit->aboutToShow();
        QAction* undo = edit->findChild<QAction*>("Undo");
        ASSERT_NE(undo, nullptr);
        undo->trigger();
    }
    EXPECT_EQ(buffer.Text(), kUnit);
    EXPECT_EQ(editor.toPlainText().toStdString(), Replace(kUnit, "\r\n", "\n"));
    editor.moveCursor(QTextCursor::Start);
    type("z");
    EXPECT_EQ(buffer.Text(), "z" + std::string(kUnit));
}

TEST_F(FrontendTest, AFileThatIsNotUtf8IsShownReadOnlyAndKeepsItsBytes) {
    const std::string latin1 = "unit L;\r\n{ caf\xE9 }\r\nend.\r\n";
    Open(Write("L.pas", latin1).string());
    TQtIDEWindow& w = Window();
    w.Refresh();
    TQtCodeEditor& editor = *w.CodeEditor();
    EXPECT_TRUE(editor.isReadOnly());
    editor.moveCursor(QTextCursor::Start);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(&editor, &key);
    EXPECT_EQ(editor.Buffer()->Text(), latin1);
    // Closing the file leaves nothing behind to type into.
    ASSERT_TRUE(Supports<IOTAModuleServices>(BorlandIDEServices)->CurrentModule()->Close());
    w.Refresh();
    EXPECT_EQ(editor.View(), nullptr);
    EXPECT_TRUE(editor.toPlainText().isEmpty());
}

// Counts the lines it colours.
class TCountingHighlighter : public TQtPascalHighlighter {
public:
    using TQtPascalHighlighter::TQtPascalHighlighter;
    int Coloured = 0;

protected:
    void highlightBlock(const QString& text) override {
        ++Coloured;
        TQtPascalHighlighter::highlightBlock(text);
    }
};

TEST(PascalHighlighter, AnEditColoursOnlyTheLinesWhoseColoursChange) {
    QTextDocument document;
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));  // as in the editor
    TCountingHighlighter colours(&document);
    QString text;
    for (int i = 0; i < 1000; ++i) text += QString("x%1 := %1; // note\n").arg(i);
    document.setPlainText(text);
    auto typeAt = [&](int line, const QString& what) {
        colours.Coloured = 0;
        QTextCursor(document.findBlockByNumber(line)).insertText(what);
        return colours.Coloured;
    };
    auto commentAt = [&](int line) {
        const QTextBlock block = document.findBlockByNumber(line);
        for (const QTextLayout::FormatRange& r : block.layout()->formats())
            if (r.start == 0 && r.format.fontItalic()) return true;
        return false;
    };
    EXPECT_EQ(typeAt(500, "y"), 1);
    // An open brace comment runs on: its line and every one after it (the
    // empty one after the last line end too) change colour...
    EXPECT_EQ(typeAt(500, "{"), 501);
    EXPECT_TRUE(commentAt(999));
    // ...and its end brings them back, line by line down to the end.
    EXPECT_EQ(typeAt(600, "}"), 401);
    EXPECT_TRUE(commentAt(599));
    EXPECT_FALSE(commentAt(601));
    EXPECT_EQ(typeAt(700, "z"), 1);
}

TEST_F(FrontendTest, BlockStylesChosenInTheViewAreTheHostsBlock) {
    Open(Write("U.pas", kUnit).string());
    TQtIDEWindow& w = Window();
    w.Refresh();
    TQtCodeEditor& editor = *w.CodeEditor();
    THostSourceEditor& source = *editor.View()->Editor();
    struct TCase {
        int Key;
        TOTABlockType Style;
        std::string Text;
    };
    // From line 4 column 3 to line 6 column 5.
    const TCase cases[] = {
        {Qt::Key_K, btNonInclusive, "ijkl\r\nmnopqr\r\nstuv"},
        {Qt::Key_I, btInclusive, "ijkl\r\nmnopqr\r\nstuvw"},
        {Qt::Key_L, btLine, "ghijkl\r\nmnopqr\r\nstuvwx\r\n"},
        {Qt::Key_C, btColumn, "ijk\r\nopq\r\nuvw\r\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        Press(editor, c.Key, Qt::ControlModifier | Qt::AltModifier);
        QTextCursor cursor(editor.document()->findBlockByNumber(3));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
        cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 2);
        cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 2);
        editor.setTextCursor(cursor);
        EXPECT_EQ(editor.BlockStyle(), c.Style);
        EXPECT_EQ(source.GetBlockType(), c.Style);
        EXPECT_TRUE(source.GetBlockVisible());
        EXPECT_EQ(source.BlockText(), c.Text);
        // What is drawn as selected is what the block covers.
        std::string drawn;
        if (c.Style == btNonInclusive) {
            drawn = editor.textCursor().selectedText().replace(QChar::ParagraphSeparator, "\r\n").toStdString();
        } else {
            for (const QTextEdit::ExtraSelection& s : editor.extraSelections())
                drawn += s.cursor.selectedText().replace(QChar::ParagraphSeparator, "\r\n").toStdString() +
                         (c.Style == btColumn ? "\r\n" : "");
        }
        EXPECT_EQ(drawn, c.Text);
    }
    // Typing over a column block replaces its columns, as one undo step.
    Press(editor, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(source.Buffer().Text(), "unit U;\r\n{ Grüße }\r\nabcdef\r\nghl\r\nmnr\r\nstx\r\nend.\r\n");
    EXPECT_EQ(editor.toPlainText().toStdString(), Replace(source.Buffer().Text(), "\r\n", "\n"));
}

TEST_F(FrontendTest, BookmarksSetInTheViewAreTheHostsAndOutliveTheFile) {
    TRegistry reg;
    reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Quorvel\\EditorEnh", true);
    reg.WriteBool("PersistBookmark", true);
    Restart();
    const std::string file = Write("U.pas", kUnit).string();
    Open(file);
    TQtIDEWindow& w = Window();
    w.Refresh();
    TQtCodeEditor& editor = *w.CodeEditor();
    editor.setTextCursor(QTextCursor(editor.document()->findBlockByNumber(4)));
    Press(editor, Qt::Key_NumberSign, Qt::ControlModifier | Qt::ShiftModifier);  // Shift+3 on a US keyboard
    EXPECT_EQ(editor.View()->GetBookmarkPos(3).Line, 5);
    editor.moveCursor(QTextCursor::Start);
    Press(editor, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(editor.textCursor().blockNumber(), 4);
    // The add-in keeps it when the file closes and gives it back on opening.
    Intf<IOTAModuleServices> modules = Supports<IOTAModuleServices>(BorlandIDEServices);
    ASSERT_TRUE(modules->FindModule(file)->Close());
    w.Refresh();
    Open(file);
    w.Refresh();
    ASSERT_NE(editor.View(), nullptr);
    EXPECT_EQ(editor.View()->GetBookmarkPos(3).Line, 5);
    // Pressed again at its line, the key takes the bookmark away.
    editor.setTextCursor(QTextCursor(editor.document()->findBlockByNumber(4)));
    Press(editor, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.View()->GetBookmarkPos(3).Line, 0);
}

TEST_F(FrontendTest, ContextMenuIsTheHostsWithTheAddinsItems) {
    TRegistry reg;
    reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Quorvel\\EditorEnh", true);
    reg.WriteBool("SelectAllMenu", true);
    Restart();
    Open(Write("U.pas", kUnit).string());
    host_->App().AdvanceClock(1000);  // the add-in fills the menu on its timer
    TQtIDEWindow& w = Window();
    w.Refresh();
    TQtCodeEditor& editor = *w.CodeEditor();
    QStringList captions;
    QTimer::singleShot(0, &editor, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        QAction* selectAll = nullptr;
        for (QAction* a : menu->actions()) {
            captions << a->text();
            if (a->text() == "Select All") selectAll = a;
        }
        if (!selectAll) {
            menu->close();
            return;
        }
        menu->setActiveAction(selectAll);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(60, 30), editor.viewport()->mapToGlobal(QPoint(60, 30)));
    QApplication::sendEvent(editor.viewport(), &click);
    EXPECT_TRUE(captions.contains("Close Page")) << captions.join(", ").toStdString();
    EXPECT_TRUE(captions.contains("Select All")) << captions.join(", ").toStdString();
    // The add-in's item ran: the whole text is the block, shown as the selection.
    THostSourceEditor& source = *editor.View()->Editor();
    EXPECT_TRUE(source.GetBlockVisible());
    EXPECT_EQ(source.BlockText(), kUnit);
    EXPECT_EQ(editor.textCursor().selectedText().replace(QChar::ParagraphSeparator, "\n").toStdString(),
              Replace(kUnit, "\r\n", "\n"));
}

TEST_F(FrontendTest, DoubleClickOnATabClosesItWhenTheAddinsOptionIsOn) {
    for (const bool closes : {false, true}) {
        SCOPED_TRACE(closes ? "option on" : "option off");
        TRegistry reg;
        reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Quorvel\\EditorEnh", true);
        reg.WriteBool("DblClickClose", closes);
        window_.reset();
        Restart();
        Open(Write("A.pas", "unit A;\r\nend.\r\n").string());
        Open(Write("B.pas", "unit B;\r\nend.\r\n").string());
        host_->App().AdvanceClock(1000);  // the add-in hooks the tabs on its timer
        TQtIDEWindow& w = Window();
        w.Refresh();
        QTabBar& tabs = *w.CodeEditor()->Tabs();
        ASSERT_EQ(tabs.count(), 2);
        EXPECT_EQ(tabs.tabText(0), "A.pas");
        const QPoint first = tabs.tabRect(0).center();
        // A press shows that file; a second one within the double-click
        // time comes as the platform's double click.
        QMouseEvent down(QEvent::MouseButtonPress, first, tabs.mapToGlobal(first), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&tabs, &down);
        EXPECT_EQ(tabs.currentIndex(), 0);
        EXPECT_EQ(w.CodeEditor()->toPlainText(), "unit A;\nend.\n");
        QMouseEvent twice(QEvent::MouseButtonDblClick, first, tabs.mapToGlobal(first), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&tabs, &twice);
        w.Refresh();
        EXPECT_EQ(tabs.count(), closes ? 1 : 2);
        EXPECT_EQ(tabs.tabText(0), closes ? "B.pas" : "A.pas");
    }
}

}  // namespace
}  // namespace qv
