// The form designer on Qt's offscreen platform: a press selects (handles
// around the selection), a drag moves the selection through the host's
// form editor, and a class dropped from the palette becomes a component
// that the host names and the add-in's Prefix Expert renames, its dialogs
// answered in their rendered windows.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>

#include "frontend/QtFormDesigner.h"
#include "frontend/QtPropertyEditor.h"
#include "host/HostModules.h"
#include "host/HostFormEditor.h"
#include "host/HostIDEWindows.h"
#include "platform/rtl/Clipbrd.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "tests/frontend/FrontendFixture.h"

namespace qv {
namespace {

class DesignerTest : public FrontendTest {
protected:
    // Opens the example's main form in the designer.
    THostFormEditor& OpenDesigner() {
        Open(QV_SOURCE_DIR "/examples/Notes/NotesMain.pas");
        Window().Refresh();
        Press(*Window().CodeEditor(), Qt::Key_F12, Qt::NoModifier);  // View/Toggle Form/Unit
        Window().Refresh();
        THostFormEditor* form = host_->Windows().FormInFront();
        EXPECT_TRUE(form && form->Root());
        return *form;
    }
    TQtFormDesigner& Designer() { return *Window().Designer(); }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* overlay = Designer().Overlay();
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, at, overlay->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(overlay, &e);
    }
    // Where the control lies in the form's client area.
    QRect Place(TControl* c) {
        QWidget* w = renderer_->WidgetFor(c);
        return w ? QRect(w->mapTo(Designer().Surface(), QPoint(0, 0)), w->size()) : QRect();
    }
    // A left click in the middle of the control.
    void Click(TControl* c) {
        Mouse(QEvent::MouseButtonPress, Place(c).center());
        Mouse(QEvent::MouseButtonRelease, Place(c).center());
    }
    // The handles' centres, in the order they were placed.
    std::vector<QPoint> HandleCentres() {
        std::vector<QPoint> out;
        for (QWidget* h : Designer().Handles()) out.push_back(h->geometry().center());
        return out;
    }
    static std::vector<QPoint> Around(QRect r) {
        std::vector<QPoint> out;
        const int xs[3] = {r.left(), r.center().x(), r.right() + 1};
        const int ys[3] = {r.top(), r.center().y(), r.bottom() + 1};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                if (x != 1 || y != 1) out.emplace_back(xs[x], ys[y]);
        return out;
    }
    static bool Near(const std::vector<QPoint>& a, const std::vector<QPoint>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if ((a[i] - b[i]).manhattanLength() > 2) return false;
        return true;
    }
};

TEST_F(DesignerTest, APressSelectsAndADragMovesTheSelectionThroughTheHost) {
    THostFormEditor& form = OpenDesigner();
    auto* button = dynamic_cast<TControl*>(form.FindByName("Button2"));
    auto* list = dynamic_cast<TControl*>(form.FindByName("ListBox1"));
    ASSERT_TRUE(button && list);
    int modified = 0;
    struct TCounter : TNotifierObject {
        int* Count;
        explicit TCounter(int* count) : Count(count) {}
        void Modified() override { ++*Count; }
    };
    form.AddNotifier(Intf<IOTANotifier>(new TCounter(&modified)));

    const QRect before = Place(button);
    ASSERT_FALSE(before.isEmpty());
    Mouse(QEvent::MouseButtonPress, before.center());
    EXPECT_EQ(form.Selection(), std::vector<TComponent*>{button});
    EXPECT_TRUE(Near(HandleCentres(), Around(before)));
    EXPECT_EQ(modified, 0) << "selecting changes nothing";

    // Shift adds the list box: handles around both (grey for several).
    const QRect listBefore = Place(list);
    Mouse(QEvent::MouseButtonPress, listBefore.center(), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(form.Selection(), (std::vector<TComponent*>{button, list}));
    std::vector<QPoint> both = Around(before);
    for (QPoint p : Around(listBefore)) both.push_back(p);
    EXPECT_TRUE(Near(HandleCentres(), both));

    // Dragging the button moves both; the form changes once, on release.
    Mouse(QEvent::MouseButtonRelease, listBefore.center());
    Mouse(QEvent::MouseButtonPress, before.center());
    Mouse(QEvent::MouseMove, before.center() + QPoint(10, 3));
    Mouse(QEvent::MouseMove, before.center() + QPoint(24, 16));
    EXPECT_EQ(button->Left, before.left()) << "the model moves when the button is let go";
    EXPECT_EQ(modified, 0);
    Mouse(QEvent::MouseButtonRelease, before.center() + QPoint(24, 16));
    EXPECT_EQ(QPoint(button->Left, button->Top), QPoint(before.left() + 24, before.top() + 16));
    EXPECT_EQ(QPoint(list->Left, list->Top), listBefore.topLeft() + QPoint(24, 16));
    EXPECT_EQ(modified, 1);
    EXPECT_TRUE(form.GetModified());
    EXPECT_EQ(Place(button), before.translated(24, 16));
    both = Around(before.translated(24, 16));
    for (QPoint p : Around(listBefore.translated(24, 16))) both.push_back(p);
    EXPECT_TRUE(Near(HandleCentres(), both));

    // A press on the form's empty area selects the form: no handles.
    Mouse(QEvent::MouseButtonPress, QPoint(Designer().Surface()->width() - 4, Designer().Surface()->height() - 4));
    Mouse(QEvent::MouseButtonRelease, QPoint(Designer().Surface()->width() - 4, Designer().Surface()->height() - 4));
    EXPECT_TRUE(form.Selection().empty());
    EXPECT_TRUE(Designer().Handles().empty());
    EXPECT_EQ(modified, 1);
}

TEST_F(DesignerTest, DraggingAHandleResizesTheControl) {
    THostFormEditor& form = OpenDesigner();
    auto* button = dynamic_cast<TControl*>(form.FindByName("Button2"));
    ASSERT_NE(button, nullptr);
    const QRect before(button->Left, button->Top, button->Width, button->Height);
    Click(button);
    ASSERT_EQ(Designer().Handles().size(), 8u);
    struct TCase {
        int Handle;
        QPoint By;
        QRect Expected;  // relative to the bounds before
    };
    // The bottom right handle grows it; the top left one moves its corner;
    // the right middle one cannot make it narrower than one pixel.
    const TCase cases[] = {
        {7, QPoint(20, 10), QRect(0, 0, 20, 10)},
        {0, QPoint(-5, -4), QRect(-5, -4, 25, 14)},
        {4, QPoint(-400, 30), QRect(-5, -4, 1 - before.width(), 14)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Handle);
        const QPoint from = Designer().Handles()[size_t(c.Handle)]->geometry().center();
        Mouse(QEvent::MouseButtonPress, from);
        Mouse(QEvent::MouseMove, from + c.By / 2);
        Mouse(QEvent::MouseMove, from + c.By);
        Mouse(QEvent::MouseButtonRelease, from + c.By);
        const QRect expected(before.x() + c.Expected.x(), before.y() + c.Expected.y(),
                             before.width() + c.Expected.width(), before.height() + c.Expected.height());
        EXPECT_EQ(QRect(button->Left, button->Top, button->Width, button->Height), expected);
        EXPECT_EQ(renderer_->WidgetFor(button)->geometry(), expected);
        EXPECT_TRUE(Near(HandleCentres(), Around(Place(button))));
    }
    EXPECT_TRUE(form.GetModified());
}

TEST_F(DesignerTest, APaletteClassDroppedOnTheFormIsNamedByTheHostAndThePrefixExpert) {
    THostFormEditor& form = OpenDesigner();
    // The palette: one page per installed package, its classes in order.
    Intf<IOTAPackageServices> packages = Supports<IOTAPackageServices>(BorlandIDEServices);
    TQtComponentPalette* palette = Designer().Palette();
    ASSERT_EQ(palette->count(), packages->GetPackageCount());
    for (int p = 0; p < packages->GetPackageCount(); ++p) {
        auto* page = qobject_cast<QListWidget*>(palette->widget(p));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(palette->tabText(p).toStdString(), packages->GetPackageName(p));
        ASSERT_EQ(page->count(), packages->GetComponentCount(p));
        for (int i = 0; i < page->count(); ++i)
            EXPECT_EQ(page->item(i)->text().toStdString(), packages->GetComponentName(p, i));
    }

    // TButton has no prefix yet: the Prefix Expert asks for one, then
    // proposes the name.  Both dialogs are answered in their windows, the
    // prefix typed key by key (the digit is refused as typed).
    std::vector<std::string> answered;
    driver_.Look = [&](TCustomForm& dialog, QWidget& window) {
        answered.push_back(dialog.Caption());
        if (dialog.Caption() == "Input Component Prefix") {
            ExpectAsDescribed(dialog, window, "TFormInput");
            auto* edit = window.findChild<QLineEdit*>("reePrefix");
            ASSERT_NE(edit, nullptr);
            Type(*edit, "b2tn");
            EXPECT_EQ(edit->text(), "btn");
            EXPECT_EQ(GetStrProp(dialog.FindComponent("reePrefix"), "Text"), "btn");
            // The idle step between messages enables OK for a valid prefix.
            ASSERT_NE(Button(window, "OK"), nullptr);
            EXPECT_FALSE(Button(window, "OK")->isEnabled());
            host_->App().DoIdle();
            EXPECT_TRUE(Button(window, "OK")->isEnabled());
            Button(window, "OK")->click();
        } else if (dialog.Caption() == "Modify Component Name") {
            ExpectAsDescribed(dialog, window, "TFormSuggest");
            auto* prefix = window.findChild<QLabel*>("lblPrefix");
            ASSERT_NE(prefix, nullptr);
            EXPECT_EQ(prefix->text(), "btn");
            ASSERT_NE(Button(window, "Ok"), nullptr);
            Button(window, "Ok")->click();
        }
    };
    auto* panel = dynamic_cast<TControl*>(form.FindByName("Panel1"));
    ASSERT_NE(panel, nullptr);
    const QPoint at = Place(panel).topLeft() + QPoint(440, 20);  // between Button2 and Button3
    QMimeData data;
    data.setData(kComponentClassMime, "TButton");
    // As a drag from the palette arrives: entering, then the drop.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Designer().Overlay(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Designer().Overlay(), &drop);
    EXPECT_EQ(answered, (std::vector<std::string>{"Input Component Prefix", "Modify Component Name"}));

    auto* added = dynamic_cast<TControl*>(form.FindByName("btnButton1"));
    ASSERT_NE(added, nullptr) << "the host's Button1, prefixed";
    EXPECT_EQ(added->Parent(), panel) << "dropped into the panel under the mouse";
    EXPECT_EQ(QRect(added->Left, added->Top, added->Width, added->Height), QRect(440, 20, 75, 25))
        << "a button's own size";
    EXPECT_EQ(form.Selection(), std::vector<TComponent*>{added});
    EXPECT_TRUE(Near(HandleCentres(), Around(Place(added))));
    ASSERT_NE(renderer_->WidgetFor(added), nullptr);
    EXPECT_TRUE(Designer().Surface()->isAncestorOf(renderer_->WidgetFor(added)));

    // Chosen in the palette, a class is placed where the form is clicked
    // (the prefix now known, only the name is confirmed).
    answered.clear();
    QListWidgetItem* entry = palette->EntryFor("TButton");
    ASSERT_NE(entry, nullptr);
    entry->listWidget()->setCurrentItem(entry);
    EXPECT_EQ(palette->ChosenClass(), "TButton");
    const QPoint onForm = Place(dynamic_cast<TControl*>(form.FindByName("ListBox1"))).bottomRight() + QPoint(12, -40);
    Mouse(QEvent::MouseButtonPress, onForm);
    Mouse(QEvent::MouseButtonRelease, onForm);
    EXPECT_EQ(answered, std::vector<std::string>{"Modify Component Name"});
    auto* second = dynamic_cast<TControl*>(form.FindByName("btnButton2"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Parent(), form.Root());
    EXPECT_EQ(QPoint(second->Left, second->Top), onForm);
    EXPECT_EQ(palette->ChosenClass(), "") << "the choice is used up";
}

TEST_F(DesignerTest, KeysMoveResizeAndDeleteTheSelection) {
    THostFormEditor& form = OpenDesigner();
    auto* button = dynamic_cast<TControl*>(form.FindByName("Button2"));
    ASSERT_NE(button, nullptr);
    const QRect before(button->Left, button->Top, button->Width, button->Height);
    Click(button);
    QWidget* overlay = Designer().Overlay();
    Press(*overlay, Qt::Key_Right, Qt::ControlModifier);
    Press(*overlay, Qt::Key_Right, Qt::ControlModifier);
    Press(*overlay, Qt::Key_Up, Qt::ControlModifier);
    Press(*overlay, Qt::Key_Down, Qt::ShiftModifier);
    Press(*overlay, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(QRect(button->Left, button->Top, button->Width, button->Height),
              QRect(before.x() + 2, before.y() - 1, before.width() - 1, before.height() + 1));
    EXPECT_EQ(renderer_->WidgetFor(button)->geometry(), QRect(button->Left, button->Top, button->Width, button->Height));
    EXPECT_TRUE(Near(HandleCentres(), Around(Place(button))));
    // Delete takes the component off the form and out of the unit.
    Press(*overlay, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(form.FindByName("Button2"), nullptr);
    EXPECT_TRUE(Designer().Handles().empty());
    auto* module = dynamic_cast<THostModule*>(form.GetModule().get());
    ASSERT_TRUE(module && module->SourceEditor());
    EXPECT_EQ(module->SourceEditor()->Buffer().Text().find("Button2: TButton;"), std::string::npos);
}

TEST_F(DesignerTest, ObjectInspectorEditsGoThroughTheFormEditor) {
    THostFormEditor& form = OpenDesigner();
    auto* button = dynamic_cast<TControl*>(form.FindByName("Button2"));
    ASSERT_NE(button, nullptr);
    Click(button);
    Window().Refresh();
    TQtPropertyEditor* inspector = Window().ObjectInspector();
    ASSERT_EQ(inspector->Inspected(), button);
    auto row = [&](const char* name) {
        for (int i = 0; i < inspector->rowCount(); ++i)
            if (inspector->item(i, 0)->text() == name) return i;
        return -1;
    };
    // A new Left moves the control on the form and changes the form.
    ASSERT_GE(row("Left"), 0);
    inspector->item(row("Left"), 1)->setText("300");
    EXPECT_EQ(button->Left, 300);
    EXPECT_EQ(renderer_->WidgetFor(button)->x(), 300);
    EXPECT_TRUE(form.GetModified());
    EXPECT_TRUE(Near(HandleCentres(), Around(Place(button))));
    // Invisible, it stays on the designed form (it hides when the program runs).
    inspector->item(row("Visible"), 1)->setText("False");
    EXPECT_FALSE(button->Visible());
    EXPECT_TRUE(renderer_->WidgetFor(button)->isVisibleTo(Designer().Surface()));
    // A new name is the designer's rename: the unit's field follows and the
    // Prefix Expert hears of it (it asks for TButton's prefix; cancelled).
    driver_.Shown.clear();
    inspector->item(row("Name"), 1)->setText("GoButton");
    EXPECT_EQ(button->Name(), "GoButton");
    auto* module = dynamic_cast<THostModule*>(form.GetModule().get());
    ASSERT_TRUE(module && module->SourceEditor());
    EXPECT_NE(module->SourceEditor()->Buffer().Text().find("GoButton: TButton;"), std::string::npos);
    EXPECT_EQ(driver_.Shown, std::vector<std::string>{"Input Component Prefix"});
}

TEST_F(DesignerTest, ARightClickOpensTheDesignersMenuWithTheAddinsItems) {
    {
        TRegistry reg;
        reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Quorvel\\FormEnh", true);
        reg.WriteBool("CopyCompName", true);
    }
    Restart();
    THostFormEditor& form = OpenDesigner();
    auto* button = dynamic_cast<TControl*>(form.FindByName("Button2"));
    ASSERT_NE(button, nullptr);
    std::vector<std::string> captions;
    Designer().ChooseFromMenu = [&](TPopupMenu& menu, QPoint) -> TMenuItem* {
        for (int i = 0; i < menu.Items()->Count(); ++i)
            captions.push_back(StripHotkey(menu.Items()->Items(i)->Caption()));
        return menu.Items()->Count() > 0 ? menu.Items()->Items(0) : nullptr;
    };
    // The control under the mouse is selected first, then the menu opens.
    Mouse(QEvent::MouseButtonPress, Place(button).center(), Qt::RightButton);
    EXPECT_EQ(form.Selection(), std::vector<TComponent*>{button});
    ASSERT_GE(captions.size(), 3u);
    EXPECT_EQ(captions[0], "Copy Component(s) Name(s}");
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Text DFM"), captions.end());
    EXPECT_EQ(Clipboard().AsText(), "Button2") << "the add-in's item ran";
}

}  // namespace
}  // namespace qv
