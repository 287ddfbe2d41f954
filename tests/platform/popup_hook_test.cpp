// Popup menus run through the popup list's window; window hooks chain on a
// control's window procedure; input messages carry the clock's time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/RxHook.h"

using namespace qv;

namespace {

// Records the messages the popup list's window sees, passing them on.
struct ListWatcher {
    std::vector<unsigned> Seen;
    TWndMethod Kept;
    // Records before passing on, so messages sent while this one is handled are listed after it.
    void Proc(TMessage& m) {
        Seen.push_back(m.Msg);
        Kept(m);
    }
    // Keeps the procedure found there and puts its own in front. The binding points at this
    // watcher, so Remove must run before the watcher goes out of scope.
    void Install() {
        Kept = PopupList().WindowProc;
        PopupList().WindowProc = Bind<&ListWatcher::Proc>(this);
    }
    void Remove() { PopupList().WindowProc = Kept; }
};

struct Clicks {
    std::vector<std::string> Log;
    // The cast is unchecked: bind this only where the sender is a menu item.
    void Item(TObject* sender) { Log.push_back(static_cast<TMenuItem*>(sender)->Caption()); }
    // Logs the hook's tag with the message number and marks just WM_USER + 1 as handled, which
    // lets a test see where the chain stops.
    void Hook(const std::string& tag, TMessage& m, bool& handled) {
        Log.push_back(tag + ":" + std::to_string(m.Msg));
        if (m.Msg == WM_USER + 1) handled = true;
    }
    void BeforeA(TObject*, TMessage& m, bool& h) { Hook("A<", m, h); }
    void AfterA(TObject*, TMessage& m, bool& h) { Hook("A>", m, h); }
    void BeforeB(TObject*, TMessage& m, bool& h) { Hook("B<", m, h); }
    void MouseDown(TObject*, TMouseButton b, TShiftState, int x, int y) {
        Log.push_back("down " + std::to_string(int(b)) + " " + std::to_string(x) + "," + std::to_string(y) + " @" +
                      std::to_string(GetMessageTime()));
    }
};

TEST(PopupList, RightClickRunsTheMenuLoopAndPostsTheChoice) {
    TApplication app;
    TForm form;
    auto* control = new TCustomControl(&form);
    control->SetParent(&form);
    auto* menu = new TPopupMenu(&form);
    control->PopupMenu = menu;
    Clicks clicks;
    for (const char* caption : {"One", "Two"}) {
        auto* item = new TMenuItem(&form);
        item->SetCaption(caption);
        item->OnClick = Bind<&Clicks::Item>(&clicks);
        menu->Items()->Add(item);
    }
    ASSERT_GE(PopupList().Count(), 1);
    // Menus are listed in the order they were made, so the newest is last, however many were there
    // before.
    EXPECT_EQ(PopupList().Items(PopupList().Count() - 1), menu);

    ListWatcher watcher;
    watcher.Install();
    TPopupMenu* seenActive = nullptr;
    // The chooser stands in for the user. It is called while the menu is up, the only time
    // ActiveMenu is expected to be set, and its answer, item 1, is "Two".
    PopupList().SetChooser([&](TPopupMenu& m) {
        seenActive = PopupList().ActiveMenu();
        return m.Items()->Items(1);
    });
    // The negative y checks that the sign survives packing both coordinates into one message
    // parameter.
    app.SendInput(control, WM_RBUTTONUP, 0, MakePointParam(12, -3));
    PopupList().SetChooser(nullptr);
    EXPECT_EQ(seenActive, menu);
    EXPECT_EQ(menu->PopupComponent, control);
    EXPECT_EQ(menu->PopupX, 12);
    EXPECT_EQ(menu->PopupY, -3);
    EXPECT_EQ(PopupList().ActiveMenu(), nullptr);
    EXPECT_TRUE(clicks.Log.empty()) << "the choice is posted, not run inside the loop";
    app.ProcessMessages();
    watcher.Remove();
    EXPECT_EQ(clicks.Log, std::vector<std::string>{"Two"});
    // WM_COMMAND comes last because the choice is posted and only delivered by ProcessMessages,
    // after the menu loop has ended.
    EXPECT_EQ(watcher.Seen, (std::vector<unsigned>{WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP, WM_COMMAND}));

    // Nobody choosing closes the menu with nothing done; a freed menu's
    // posted choice is dropped.
    menu->Popup(0, 0);
    app.ProcessMessages();
    EXPECT_EQ(clicks.Log.size(), 1u);
    PopupList().SetChooser([](TPopupMenu& m) { return m.Items()->Items(0); });
    menu->Popup(0, 0);
    PopupList().SetChooser(nullptr);
    // The choice is already in the queue here, so delivering it must not reach the freed item.
    delete menu;
    app.ProcessMessages();
    EXPECT_EQ(clicks.Log.size(), 1u);
}

TEST(PopupList, ContextMenuGoesToTheParentWithoutAMenuOfItsOwn) {
    TApplication app;
    TForm form;
    auto* outer = new TCustomControl(&form);
    outer->SetParent(&form);
    auto* inner = new TCustomControl(&form);
    inner->SetParent(outer);
    auto* menu = new TPopupMenu(&form);
    outer->PopupMenu = menu;
    // The inner control has no menu, so the message moves up; PopupComponent names the control
    // that owns the menu, not the one first asked.
    inner->Perform(WM_CONTEXTMENU);
    EXPECT_EQ(menu->PopupComponent, outer);
}

TEST(WindowHooks, ChainInOrderAndLeaveTheChainWhenFreed) {
    TApplication app;
    TForm form;
    auto* control = new TCustomControl(&form);
    Clicks log;
    control->OnMouseDown = Bind<&Clicks::MouseDown>(&log);
    const TWndMethod original = control->WindowProc;
    auto* a = new TRxWindowHook(&form);
    a->BeforeMessage = Bind<&Clicks::BeforeA>(&log);
    a->AfterMessage = Bind<&Clicks::AfterA>(&log);
    a->SetWinControl(control);
    auto* b = new TRxWindowHook(&form);
    b->BeforeMessage = Bind<&Clicks::BeforeB>(&log);
    // Attached last, B sits outermost: its BeforeMessage runs before A's.
    b->SetWinControl(control);

    app.AdvanceClock(1234);
    app.SendInput(control, WM_LBUTTONDOWN, 0, MakePointParam(5, 7));
    // 513 is WM_LBUTTONDOWN. The control's own handler runs between A's two events, and the time
    // is the clock's 1234.
    EXPECT_EQ(log.Log, (std::vector<std::string>{"B<:513", "A<:513", "down 0 5,7 @1234", "A>:513"}));

    log.Log.clear();
    control->Perform(WM_USER + 1);  // marked handled by B: A never sees it
    EXPECT_EQ(log.Log, (std::vector<std::string>{"B<:1025"}));

    // Taking the first hook out of the middle keeps the later one working.
    delete a;
    log.Log.clear();
    app.AdvanceClock(10);
    app.SendInput(control, WM_RBUTTONDOWN, 0, MakePointParam(1, 2));
    // The clock adds up, 1234 + 10 = 1244, and no A entry is left.
    EXPECT_EQ(log.Log, (std::vector<std::string>{"B<:516", "down 1 1,2 @1244"}));
    delete b;
    // B was attached on top of A, so it can only restore the original procedure if A's removal
    // relinked it.
    EXPECT_TRUE(control->WindowProc == original);

    // A hook whose control goes first is freed safely afterwards.
    auto* c = new TRxWindowHook(&form);
    c->SetWinControl(control);
    delete control;
    EXPECT_EQ(c->WinControl(), nullptr);
    delete c;
    EXPECT_EQ(GetDoubleClickTime(), 500u);
}

TEST(PopupList, AnItemLetGoOfItsActionKeepsItsExecuteHandler) {
    TApplication app;
    Clicks clicks;
    TAction action;
    action.SetCaption("Select &All");
    action.OnExecute = Bind<&Clicks::Item>(&clicks);
    TMenuItem item;
    item.SetAction(&action);
    item.SetAction(nullptr);
    EXPECT_EQ(item.Caption(), "Select &All");
    // The handler came from the action, yet the item itself is the sender, as the cast in
    // Clicks::Item requires.
    item.Click();
    EXPECT_EQ(clicks.Log, std::vector<std::string>{"Select &All"});
}

}  // namespace
