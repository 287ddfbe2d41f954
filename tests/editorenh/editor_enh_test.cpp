// The editor enhancements in the headless IDE: what the add-in puts into
// the edit windows goes again when it unloads, the IDE's own handlers come
// back and keep working; a popup that reaches two hooked controls leaves the
// popup list's window procedure as it was.
#include <gtest/gtest.h>

#include <string>

#include "host/Host.h"
#include "host/HostEditor.h"
#include "host/HostModuleServices.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/RxHook.h"
#include "tests/support/AddinHostTest.h"
#include "tests/support/SilentDialogDriver.h"

namespace qv {
namespace {

TSilentDialogDriver gDriver;

class EditorEnh : public TAddinHostTest {
protected:
    EditorEnh() : TAddinHostTest("qveditorenh", gDriver) {}

    // Every switch on, and the add-in loaded again to read them.
    void SwitchEverythingOn() {
        TRegistry reg;
        reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Quorvel\\EditorEnh", true);
        for (const char* name : {"BreakpointMenu", "SelectAllMenu", "DblClickClose", "FindImplMenu", "PersistBookmark"})
            reg.WriteString(name, "1");
        reg.CloseKey();
        Restart();
    }

    THostEditWindow& MainWindow() { return *host_->Modules().MainEditWindow().get(); }
    TWinControl* Control(const char* name) {
        return dynamic_cast<TWinControl*>(MainWindow().GetForm()->FindComponent(name));
    }
    int CountTag(long tag) {
        TMenuItem* items = MainWindow().LocalMenu()->Items();
        int n = 0;
        for (int i = 0; i < items->Count(); ++i) n += items->Items(i)->Tag == tag;
        return n;
    }
    int CountSeparators() {
        TMenuItem* items = MainWindow().LocalMenu()->Items();
        int n = 0;
        for (int i = 0; i < items->Count(); ++i) n += items->Items(i)->IsLine();
        return n;
    }
    void RightClick(TWinControl* control) {
        host_->App().SendInput(control, WM_RBUTTONUP, 0, 0);
        host_->App().ProcessMessages();
    }
    int HookCount() {
        int n = 0;
        for (TComponent* c : MainWindow().GetForm()->ComponentList()) n += c->Is<TRxWindowHook>();
        return n;
    }
};

TEST_F(EditorEnh, UnloadTakesEverythingOutAndPutsTheHostsHandlersBack) {
    SwitchEverythingOn();
    const std::string unit1 = Write("Unit1.pas", "unit Unit1;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n").string();
    const std::string unit2 = Write("Unit2.pas", "unit Unit2;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n").string();

    // What the host has before the add-in touches anything.
    TForm* main = host_->AppBuilder();
    auto* newViewItem = dynamic_cast<TMenuItem*>(main->FindComponent("ViewNewEditorItem"));
    auto* newViewAction = dynamic_cast<TBasicAction*>(host_->EditorActionLists()->FindComponent("ecNewEditWindow"));
    auto* optionsAction = dynamic_cast<TBasicAction*>(main->FindComponent("ToolsOptionsCommand"));
    ASSERT_TRUE(newViewItem && newViewAction && optionsAction);
    const TNotifyEvent hostNewView = newViewAction->OnExecute;
    const TWndMethod popupListProc = PopupList().WindowProc;

    host_->Modules().OpenModule(unit1);
    host_->Modules().OpenModule(unit2);
    host_->App().AdvanceClock(1000);
    TWinControl* editor = Control("Editor");
    auto* tabs = dynamic_cast<TTabControl*>(Control("TabControl"));
    const TMouseEvent hostTabs = Bind<&THostEditWindow::TabMouseDown>(&MainWindow());
    const TWndMethod editorProc = Bind<&TWinControl::WndProc>(editor);
    ASSERT_FALSE(tabs->OnMouseDown == hostTabs) << "the tab control is hooked";
    EXPECT_FALSE(editor->WindowProc == editorProc) << "the text area is hooked";
    RightClick(editor);
    EXPECT_EQ(CountTag(333) + CountTag(444) + CountTag(555), 3);
    EXPECT_EQ(CountSeparators(), 7);
    EXPECT_EQ(HookCount(), 4);
    EXPECT_TRUE(PopupList().WindowProc == popupListProc) << "the popup hook ends with the popup";

    // A right click on the tab control goes on to its parent, which is
    // hooked too: only the first hook takes the popup list's procedure.
    RightClick(tabs);
    EXPECT_TRUE(PopupList().WindowProc == popupListProc);
    RightClick(editor);
    EXPECT_TRUE(PopupList().WindowProc == popupListProc);

    // A hook freed by someone else is not freed again.
    for (TComponent* c : MainWindow().GetForm()->ComponentList())
        if (c->Is<TRxWindowHook>()) {
            delete c;
            break;
        }
    EXPECT_EQ(HookCount(), 3);

    host_->Shutdown();  // the add-in unloads
    EXPECT_EQ(CountTag(333) + CountTag(444) + CountTag(555), 0);
    EXPECT_EQ(CountSeparators(), 6);
    EXPECT_EQ(HookCount(), 0);
    EXPECT_TRUE(tabs->OnMouseDown == hostTabs);
    EXPECT_TRUE(editor->WindowProc == editorProc);
    EXPECT_FALSE(bool(newViewItem->OnClick));
    EXPECT_TRUE(newViewAction->OnExecute == hostNewView);
    EXPECT_TRUE(bool(optionsAction->OnExecute));
    // Every hook the add-in put on the popup list's window is gone.
    EXPECT_TRUE(PopupList().WindowProc == Bind<&TPopupList::WndProc>(&PopupList()));

    // The IDE's own commands still work, and its windows go cleanly.
    host_->Modules().OpenModule(unit1);
    host_->Modules().OpenModule(unit2);
    const int windows = host_->Modules().EditWindowCount();
    newViewItem->Click();
    EXPECT_EQ(host_->Modules().EditWindowCount(), windows + 1);
    RightClick(editor);
    host_->App().SendInput(tabs, WM_LBUTTONDOWN, 0, MakePointParam(10, 5));
    EXPECT_EQ(MainWindow().TopView()->Editor()->GetFileName(), unit1);
    host_->CloseModules();
}

TEST_F(EditorEnh, NewEditWindowWorksThroughTheHookedItemAndAction) {
    SwitchEverythingOn();
    host_->Modules().OpenModule(Write("Unit1.pas", "unit Unit1;\r\n\r\nend.\r\n").string());
    host_->App().AdvanceClock(500);
    auto* item = dynamic_cast<TMenuItem*>(host_->AppBuilder()->FindComponent("ViewNewEditorItem"));
    auto* action = dynamic_cast<TBasicAction*>(host_->EditorActionLists()->FindComponent("ecNewEditWindow"));
    const int windows = host_->Modules().EditWindowCount();
    item->Click();
    EXPECT_EQ(host_->Modules().EditWindowCount(), windows + 1);
    action->Execute();  // the edit window's own "New Edit Window" item runs the action
    EXPECT_EQ(host_->Modules().EditWindowCount(), windows + 2);
    host_->App().AdvanceClock(500);
    THostEditWindow* third = host_->Modules().EditWindow(windows + 1);
    int selectAll = 0;
    for (int i = 0; i < third->LocalMenu()->Items()->Count(); ++i) selectAll += third->LocalMenu()->Items()->Items(i)->Tag == 333;
    EXPECT_EQ(selectAll, 1);
    host_->CloseModules();
}

// With another add-in installed that clears foreign items from the context
// menu, the add-in puts its items back, but not while it unloads.
TEST_F(EditorEnh, ItemsRemovedByAnotherAddinComeBackButNotAtUnload) {
    {
        TRegistry reg;
        reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Known IDE Packages", true);
        reg.WriteString("$(DELPHI)\\Bin\\CodeRush60.bpl", "CodeRush");
    }
    SwitchEverythingOn();
    host_->Modules().OpenModule(Write("Unit1.pas", "unit Unit1;\r\n\r\nimplementation\r\n\r\nend.\r\n").string());
    host_->App().AdvanceClock(500);
    TMenuItem* items = MainWindow().LocalMenu()->Items();
    for (long tag : {333L, 444L, 555L}) {
        TMenuItem* ours = nullptr;
        for (int i = 0; i < items->Count(); ++i)
            if (items->Items(i)->Tag == tag) ours = items->Items(i);
        ASSERT_NE(ours, nullptr) << tag;
        delete ours;
        EXPECT_EQ(CountTag(tag), 1) << tag << " is back";
    }
    host_->Shutdown();
    EXPECT_EQ(CountTag(333) + CountTag(444) + CountTag(555), 0);
}

}  // namespace
}  // namespace qv
