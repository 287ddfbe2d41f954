// The UI object model: handlers, ownership, menus bound to actions, the
// application's clock, queue, idle step and dialog driver.
#include <gtest/gtest.h>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

using namespace qv;

namespace {

// Counts calls of Hit and keeps the components whose removal it is told of. The pointers in
// Removed are only compared, since their objects may be gone by then.
struct Counter : TComponent {
    using TComponent::TComponent;
    int Hits = 0;
    std::vector<TComponent*> Removed;
    void Hit(TObject*) { ++Hits; }
    void Other(TObject*) {}
    void Notification(TComponent* c, TOperation op) override {
        if (op == TOperation::opRemove) Removed.push_back(c);
    }
};

class AppTest : public ::testing::Test {
protected:
    TApplication app;
};

TEST(Events, HandlersCompareByObjectAndMethod) {
    Counter a, b;
    TNotifyEvent h1 = Bind<&Counter::Hit>(&a), h2 = Bind<&Counter::Hit>(&a);
    EXPECT_TRUE(h1 == h2);
    EXPECT_FALSE(h1 == Bind<&Counter::Hit>(&b));
    // The same object with a different method is a different handler, so both parts must take part
    // in the comparison.
    EXPECT_FALSE(h1 == Bind<&Counter::Other>(&a));
    EXPECT_FALSE(bool(TNotifyEvent()));
    h1(nullptr);
    TNotifyEvent kept = h1;  // keep, replace, call the kept one
    h1 = Bind<&Counter::Hit>(&b);
    kept(nullptr);
    h1(nullptr);
    // One hit came through h1 before it was replaced and one through kept, which still points to
    // a.
    EXPECT_EQ(a.Hits, 2);
    EXPECT_EQ(b.Hits, 1);
}

TEST(Components, OwnershipNamesAndFreeNotification) {
    // On the heap, because the test deletes the owner itself to see what goes with it.
    auto* owner = new TComponent(nullptr);
    auto* first = new TComponent(owner);
    auto* second = new Counter(owner);
    first->SetName("Button1");
    second->SetName("Edit1");
    EXPECT_EQ(owner->FindComponent("Button1"), first);
    EXPECT_EQ(owner->FindComponent("button1"), first);  // names are found ignoring case
    EXPECT_THROW(second->SetName("BUTTON1"), EComponentError);  // unique ignoring case
    EXPECT_THROW(second->SetName("1abc"), EComponentError);
    // Indexes count from 0 in the order of creation, so first has 0 and second has 1.
    EXPECT_EQ(second->ComponentIndex(), 1);

    Counter watcher;
    // The watcher neither owns first nor is owned by it, so this request is what brings it the
    // removal notice.
    watcher.FreeNotification(first);
    delete first;
    ASSERT_EQ(watcher.Removed.size(), 1u);
    EXPECT_EQ(watcher.Removed[0], first);
    EXPECT_EQ(owner->ComponentCount(), 1);

    // The pointer follows its component and turns null when that is freed, even though the delete
    // goes through the owner.
    TComponentPtr<TComponent> ptr(second);
    delete owner;  // frees second too
    EXPECT_EQ(ptr.get(), nullptr);
}

// Whoever hears of a component going (a free-notification watcher, the UI
// observer, the form's OnDestroy) meets it whole and marked as destroying.
std::vector<std::string> gSeenGoing;
// The observer is a plain function with no object of its own to write to, so it fills a global
// list, which the test empties before use. Events other than "Destroying" are passed over.
void RecordGoing(TComponent* c, const char* what) {
    if (std::string(what) == "Destroying") gSeenGoing.push_back(c->ClassName() + (c->IsDestroying() ? " destroying" : ""));
}

TEST(Components, ObserversMeetAGoingComponentWhole) {
    struct TWatcher : TComponent {
        std::vector<std::string> Seen;
        void Notification(TComponent* c, TOperation operation) override {
            TComponent::Notification(c, operation);
            if (operation == TOperation::opRemove) Seen.push_back(c->ClassName() + (c->IsDestroying() ? " destroying" : ""));
        }
    };
    // Not a TComponent: Bind also takes a method of a plain struct.
    struct TDestroyWatch {
        std::vector<std::string> Seen;
        void FormDestroy(TObject* sender) { Seen.push_back(sender->ClassName()); }
    };
    gSeenGoing.clear();
    SetUIObserver(&RecordGoing);
    TWatcher watcher;
    TDestroyWatch onDestroy;
    auto* form = new TForm(nullptr);
    form->OnDestroy = Bind<&TDestroyWatch::FormDestroy>(&onDestroy);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    watcher.FreeNotification(panel);
    watcher.FreeNotification(form);
    // The panel goes first and leaves its form's ownership, so deleting the form does not free it
    // again. This order gives the expected lists, panel before form.
    delete panel;
    delete form;
    // The observer is global and would otherwise go on recording components of later tests.
    SetUIObserver(nullptr);
    EXPECT_EQ(watcher.Seen, (std::vector<std::string>{"TPanel destroying", "TForm destroying"}));
    EXPECT_EQ(gSeenGoing, (std::vector<std::string>{"TPanel destroying", "TForm destroying"}));
    EXPECT_EQ(onDestroy.Seen, std::vector<std::string>{"TForm"});
}

TEST_F(AppTest, MenuItemsFollowTheirActionAndRunIt) {
    Counter handler;
    auto* action = new TAction(&app);
    action->SetCaption("Run");
    action->SetShortCut(TShortCut(scCtrl | VK_R));
    action->OnExecute = Bind<&Counter::Hit>(&handler);
    auto* item = new TMenuItem(action);  // owned by the action
    item->SetAction(action);
    EXPECT_EQ(item->Caption(), "Run");
    EXPECT_EQ(item->ShortCut(), scCtrl | VK_R);

    action->SetVisible(false);
    action->SetShortCut(0);
    EXPECT_FALSE(item->Visible());
    EXPECT_EQ(item->ShortCut(), 0);

    // The item is hidden by now and still runs its action: Click depends on Enabled, not on
    // Visible.
    item->Click();
    EXPECT_EQ(handler.Hits, 1);
    action->SetEnabled(false);
    item->Click();  // a disabled item does nothing
    EXPECT_EQ(handler.Hits, 1);

    TMainMenu menu;
    // Adding places the item in the menu but leaves it owned by the action, which is why deleting
    // the action below also empties the menu.
    menu.Items()->Add(item);
    delete action;  // takes its item out of the menu
    EXPECT_EQ(menu.Items()->Count(), 0);
}

TEST_F(AppTest, MenuTreeInsertDeleteAndFree) {
    auto* root = new TMenuItem(nullptr);
    auto* a = new TMenuItem(nullptr);
    auto* b = new TMenuItem(nullptr);
    auto* c = new Counter(nullptr);
    a->SetCaption("&A");
    b->SetCaption("B");
    root->Add(b);
    // Inserting at 0 moves b from index 0 to 1.
    root->Insert(0, a);
    EXPECT_EQ(a->MenuIndex(), 0);
    EXPECT_EQ(b->MenuIndex(), 1);
    // Find leaves out the accelerator mark, so "&A" is found as "A".
    EXPECT_EQ(root->Find("A"), a);
    // With two items in root, index 5 is out of range. The new item stays with its owner c, which
    // frees it at the end.
    EXPECT_THROW(root->Insert(5, new TMenuItem(c)), EMenuError);
    EXPECT_THROW(root->Add(a), EMenuError);  // already in a menu
    // Delete takes b out of the tree without freeing it, so it can be placed again under a.
    root->Delete(1);
    EXPECT_EQ(b->Parent(), nullptr);
    a->Add(b);
    auto* owned = new TMenuItem(c);  // owned by c, placed under a
    a->Add(owned);
    c->FreeNotification(owned);
    delete root;  // frees a, b and owned with it
    EXPECT_EQ(c->ComponentCount(), 1);  // the item inserted at index 5 was never placed
    ASSERT_EQ(c->Removed.size(), 2u);
    EXPECT_EQ(c->Removed.back(), owned);
    delete c;
}

TEST_F(AppTest, ActionsUpdateBeforeExecuteAndWhenIdle) {
    // Its Update handler copies Open to the action's enabled state, so the test steers the action
    // through this one flag.
    struct Gate : TComponent {
        bool Open = false;
        int Updates = 0, Runs = 0;
        void Update(TObject* sender) {
            ++Updates;
            static_cast<TCustomAction*>(sender)->SetEnabled(Open);
        }
        void Run(TObject*) { ++Runs; }
    } gate;
    auto* action = new TAction(&app);
    action->OnUpdate = Bind<&Gate::Update>(&gate);
    action->OnExecute = Bind<&Gate::Run>(&gate);
    // Execute calls OnUpdate first. With Open false that disables the action, so OnExecute is not
    // called and the result is false.
    EXPECT_FALSE(action->Execute());
    EXPECT_EQ(gate.Runs, 0);
    gate.Open = true;
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(gate.Runs, 1);
    // Both Execute calls have already updated the action, so the idle step is measured as a
    // difference.
    int before = gate.Updates;
    app.DoIdle();
    EXPECT_EQ(gate.Updates, before + 1);
}

TEST_F(AppTest, TimersFireOnTheVirtualClockInTimeOrder) {
    // Writes each tick as the clock's time and a letter for the timer, so "300f" is the fast timer
    // at 300.
    struct Log : TComponent {
        std::vector<std::string> Ticks;
        TTimer *Fast = nullptr, *Slow = nullptr;
        void Tick(TObject* sender) {
            Ticks.push_back(std::to_string(Application()->Now()) + (sender == Fast ? "f" : "s"));
        }
    } log;
    log.Fast = new TTimer(&app);
    log.Fast->SetInterval(300);
    log.Fast->OnTimer = Bind<&Log::Tick>(&log);
    log.Slow = new TTimer(&app);
    log.Slow->SetInterval(1000);
    log.Slow->OnTimer = Bind<&Log::Tick>(&log);
    // Stops one unit short of the slow timer's first tick; the fast one is due three times on the
    // way, at 300, 600 and 900.
    app.AdvanceClock(999);
    EXPECT_EQ(log.Ticks, (std::vector<std::string>{"300f", "600f", "900f"}));
    app.AdvanceClock(1);
    EXPECT_EQ(log.Ticks.back(), "1000s");
    log.Fast->SetEnabled(false);
    app.AdvanceClock(1000);
    EXPECT_EQ(log.Ticks.back(), "2000s");
    // Three fast ticks and the slow ones at 1000 and 2000. Left enabled, the fast timer would have
    // added ticks at 1200, 1500 and 1800.
    EXPECT_EQ(log.Ticks.size(), 5u);
    EXPECT_EQ(app.Now(), 2000);
}

TEST_F(AppTest, PostedCallsRunInOrderAndDropWithTheirTarget) {
    std::vector<int> ran;
    auto* keep = new TComponent(&app);
    auto* gone = new TComponent(&app);
    app.PostCallback(keep, [&] { ran.push_back(1); });
    app.PostCallback(gone, [&] { ran.push_back(2); });
    app.PostCallback(keep, [&] { ran.push_back(3); });
    // Deleted while its call still waits between the other two; that call is dropped and the rest
    // keep their order.
    delete gone;
    app.ProcessMessages();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST_F(AppTest, ShortCutsRunTheMainFormsCommands) {
    Counter handler;
    auto* form = new TForm(&app);
    app.MainForm = form;
    auto* list = new TActionList(form);
    auto* action = new TAction(form);
    action->SetActionList(list);
    action->SetShortCut(TShortCut(scShift | VK_F5));
    action->OnExecute = Bind<&Counter::Hit>(&handler);
    // IsShortCut does more than look: it runs the action it finds, which gives the one hit counted
    // below.
    EXPECT_TRUE(app.IsShortCut(TShortCut(scShift | VK_F5)));
    EXPECT_FALSE(app.IsShortCut(VK_F5));
    EXPECT_EQ(handler.Hits, 1);
}

TEST_F(AppTest, UnansweredDialogsAreErrorsNamingThem) {
    auto* form = new TForm(&app);
    form->SetName("FormConfig");
    form->SetCaption("Quorvel Configuration");
    try {
        form->ShowModal();
        FAIL() << "a modal form nobody answers must not pass";
    } catch (const EDialogNotAnswered& e) {
        // The message has to carry the caption, so that a failed run shows which dialog was
        // waiting.
        EXPECT_NE(std::string(e.what()).find("Quorvel Configuration"), std::string::npos);
    }
    // ShowModal was left by an exception, and the modal state must be undone on that way out too.
    EXPECT_FALSE(form->IsModal());
    // Yes or No is a choice that somebody has to make, whereas a box with only OK has one possible
    // answer and returns it.
    EXPECT_THROW(app.MessageBox("Strip now?", "Warning", MB_YESNO), EDialogNotAnswered);
    EXPECT_EQ(app.MessageBox("Done.", "Information", MB_OK), IDOK);
}

}  // namespace
