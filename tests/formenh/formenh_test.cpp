// The form designer, Object Inspector, tools tool bar and run-without-
// debugging experts in the headless IDE: additions made once however often
// menus open, everything that runs the add-in's code taken out of the IDE
// when it unloads (so that the next load works as the first), the IDE's own
// commands left working, and hosts that lack what an expert works on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Host.h"
#include "host/HostFormEditor.h"
#include "host/HostIDEWindows.h"
#include "host/HostModuleServices.h"
#include "host/HostServices.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Menus.h"
#include "tests/support/AddinHostTest.h"
#include "tests/support/SilentDialogDriver.h"

namespace qv {
namespace {

// Runs the add-in in a headless host and checks which menu entries, actions and tool bars it adds,
// and what remains after Shutdown. Each test writes its registry values with Set before Restart or
// LoadInto, because the settings have to be in place when the add-in loads. Designer menus come
// from KeptDesignerMenu, and it is the popup loop run by PopupSomethingElse that brings the
// additions into them. The driver below is shared by all the tests through the fixture's
// constructor.
TSilentDialogDriver gDriver;

// Compared character for character with captions of both menu entries and actions, so it has to
// equal the add-in's text exactly.
constexpr const char* kCopyCaption = "Copy Component(s) Name(s}";

class FormEnh : public TAddinHostTest {
protected:
    FormEnh() : TAddinHostTest("qvformenh", gDriver) {}
    // LoadInto clears the flag before Restart, so the new host comes up without the add-in and can
    // still be changed.
    void AdjustOptions(THostOptions& options) override { options.LoadWizards = loadWizards_; }

    void Set(const std::string& section, const std::string& name, const std::string& value) {
        TRegistry reg;
        // The section is relative to the IDE's own key: "Transfer" is the IDE's list of tools,
        // while "Quorvel\\..." holds the add-in's settings. Passing true creates a key that is not
        // there yet.
        reg.OpenKey("Software\\Borland\\Delphi\\6.0\\" + section, true);
        reg.WriteString(name, value);
    }
    // The add-in loaded into a host changed first by `prepare`.
    template <class F>
    void LoadInto(F prepare) {
        loadWizards_ = false;
        Restart();
        prepare();
        // A failed ASSERT returns from LoadInto only; the calling test goes on with its own
        // checks.
        ASSERT_TRUE(host_->LoadWizardLibrary("Quorvel", QV_ADDIN_LIBRARY));
    }
    // An unnamed menu like the designer's, which nobody fills anew.
    TPopupMenu* KeptDesignerMenu() {
        // The main form owns the menu, so the tests do not delete it. It gets no name here because
        // a named menu receives no additions, as NamedMenu shows in the first test.
        auto* menu = new TPopupMenu(host_->AppBuilder());
        for (const char* caption : {"&Align...", "&Text DFM"}) {
            auto* item = new TMenuItem(menu);
            item->SetCaption(caption);
            menu->Items()->Add(item);
        }
        return menu;
    }
    // Another popup menu's loop: the inspector's.
    void PopupSomethingElse() {
        auto* inspector = host_->Windows().PropertyInspector();
        // The cast is not checked, so the inspector must still have its LocalPopupMenu; the test
        // that deletes that menu does not call this.
        dynamic_cast<TPopupMenu*>(inspector->FindComponent("LocalPopupMenu"))->Popup(0, 0);
    }
    // Top level only, in menu order; the entries of a submenu have to be checked separately.
    static std::vector<std::string> Captions(const TMenuItem* root) {
        std::vector<std::string> captions;
        for (int i = 0; i < root->Count(); ++i) captions.push_back(root->Items(i)->Caption());
        return captions;
    }
    TCustomAction* HostAction(const std::string& caption) {
        // Actions that are not a TCustomAction are passed over, and null means that no caption
        // matched.
        for (TContainedAction* a : host_->ActionList()->ActionsList())
            if (auto* custom = dynamic_cast<TCustomAction*>(a); custom && custom->Caption() == caption) return custom;
        return nullptr;
    }

    bool loadWizards_ = true;
};

TEST_F(FormEnh, AMenuThatIsNotFilledAnewGetsEachAdditionOnce) {
    Set("Quorvel\\FormEnh", "CopyCompName", "1");
    Set("Quorvel\\FormEnh", "FastAlign", "1");
    Restart();
    TPopupMenu* kept = KeptDesignerMenu();
    // Differs from the first menu only in having a name, while the next one has no name but lacks
    // the designer's entries. Neither may be changed.
    TPopupMenu* named = KeptDesignerMenu();
    named->SetName("NamedMenu");
    auto* other = new TPopupMenu(host_->AppBuilder());
    other->Items()->Add(new TMenuItem(other));
    // Three rounds show that the additions are not repeated: the menu ends with 3 added and 2 own
    // entries, not 9 and 2.
    for (int i = 0; i < 3; ++i) PopupSomethingElse();
    const std::vector<std::string> expected{kCopyCaption, "Fast Align", "-", "&Align...", "&Text DFM"};
    EXPECT_EQ(Captions(kept->Items()), expected);
    EXPECT_EQ(kept->Items()->Items(1)->Count(), 11);
    EXPECT_EQ(Captions(named->Items()), (std::vector<std::string>{"&Align...", "&Text DFM"}));
    EXPECT_EQ(other->Items()->Count(), 1);
}

TEST_F(FormEnh, UnloadTakesOutWhatRunsTheAddinsCodeAndTheNextLoadWorksAgain) {
    Set("Quorvel\\FormEnh", "CopyCompName", "1");
    Set("Quorvel\\FormEnh", "FastAlign", "1");
    Set("Quorvel\\Toolbar", "InstallToolsbar", "1");
    // Count is 1 and the numbering starts at 0, so the single tool is read from Title0 and Path0
    // and appears as Tools0.
    Set("Transfer", "Count", "1");
    Set("Transfer", "Title0", "Shell");
    Set("Transfer", "Path0", "/bin/sh");
    Restart();
    TPopupMenu* kept = KeptDesignerMenu();
    PopupSomethingElse();
    ASSERT_EQ(kept->Items()->Count(), 5);
    TForm* main = host_->AppBuilder();
    ASSERT_NE(HostAction(kCopyCaption), nullptr);
    ASSERT_NE(host_->Services().GetToolBar("Toolsbar"), nullptr);
    ASSERT_NE(main->FindComponent("Tools0"), nullptr);
    ASSERT_NE(main->FindComponent("ViewToolsbarCommand"), nullptr);
    auto* runNoDebug = dynamic_cast<TBasicAction*>(main->FindComponent("RunRunNoDebugCommand"));
    // Built from the same method and object as the host's handler, so equality means that nothing
    // has replaced it, even while the add-in is loaded.
    const TNotifyEvent hostRun = Bind<&THostIDEWindows::RunNoDebugExecute>(&host_->Windows());
    ASSERT_TRUE(runNoDebug->OnExecute == hostRun);

    // The add-in unloads, but the host and its main form stay alive, so the pointers fetched above
    // can still be used.
    host_->Shutdown();
    EXPECT_EQ(Captions(kept->Items()), (std::vector<std::string>{"&Align...", "&Text DFM"}));
    EXPECT_EQ(HostAction(kCopyCaption), nullptr);
    EXPECT_EQ(host_->Services().GetToolBar("Toolsbar"), nullptr);
    EXPECT_EQ(main->FindComponent("Tools0"), nullptr);
    EXPECT_EQ(main->FindComponent("ViewToolsbarCommand"), nullptr);
    EXPECT_TRUE(PopupList().WindowProc == Bind<&TPopupList::WndProc>(&PopupList()));
    EXPECT_TRUE(runNoDebug->OnExecute == hostRun) << "the IDE's command keeps its handler";
    // The same popup that added three entries before must now leave the two original ones alone.
    PopupSomethingElse();
    EXPECT_EQ(kept->Items()->Count(), 2);

    // Loaded again into the same IDE, it finds nothing of its own left.
    ASSERT_TRUE(host_->LoadWizardLibrary("Quorvel", QV_ADDIN_LIBRARY));
    TToolBar* bar = host_->Services().GetToolBar("Toolsbar");
    ASSERT_NE(bar, nullptr);
    // One configured tool gives one button; a leftover from the first load would show up here as a
    // second one.
    EXPECT_EQ(bar->ButtonCount(), 1);
    PopupSomethingElse();
    EXPECT_EQ(kept->Items()->Count(), 5);
}

TEST_F(FormEnh, HostsWithoutTheItemsTheExpertsWorkOn) {
    Set("Quorvel\\Toolbar", "InstallToolsbar", "1");
    Set("Quorvel\\ObjInspectorEnh", "InstallEditMenu", "1");
    // Everything is removed or renamed after the host starts and before the add-in looks for it.
    LoadInto([&] {
        delete host_->AppBuilder()->FindComponent("RunRunNoDebugItem");
        host_->StandardToolBar()->SetName("MainToolBar");
        delete host_->Windows().PropertyInspector()->FindComponent("LocalPopupMenu");
    });
    TMenuItem* root = host_->FindMenuItem("Quorvel");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(host_->FindMenuItem("Quorvel/Run Without Debugging"), nullptr);
    // An entry that does not depend on the removed items is still there, so one expert without its
    // target does not stop the rest from loading.
    EXPECT_NE(host_->FindMenuItem("Quorvel/Comment Striper"), nullptr);
    EXPECT_EQ(host_->Services().GetToolBar("Toolsbar"), nullptr);
    EXPECT_EQ(host_->AppBuilder()->FindComponent("ecCutItem"), nullptr);
}

// What a palette button's click handler was called with.
struct TClickRecorder {
    std::vector<TObject*> Senders;
    void Click(TObject* sender) { Senders.push_back(sender); }
};

TEST_F(FormEnh, AlignCommandsRunThePalettesButtonOrNothing) {
    Set("Quorvel\\FormEnh", "CopyCompName", "1");
    Set("Quorvel\\FormEnh", "FastAlign", "1");
    Restart();
    TPopupMenu* kept = KeptDesignerMenu();
    PopupSomethingElse();
    TMenuItem* fastAlign = kept->Items()->Find("Fast Align");
    ASSERT_NE(fastAlign, nullptr);
    TClickRecorder recorder;
    TForm* palette = host_->Windows().AlignPalette();
    auto* left = dynamic_cast<TControl*>(palette->FindComponent("bnLeft"));
    ASSERT_NE(left, nullptr);
    left->OnClick = Bind<&TClickRecorder::Click>(&recorder);
    left->SetEnabled(false);  // the handler is called directly
    // The handler must receive the palette's button as its sender, not the menu entry that was
    // clicked.
    fastAlign->Find("Align left edges")->Click();
    EXPECT_EQ(recorder.Senders, std::vector<TObject*>{left});

    delete left;  // a palette without the button: nothing happens
    fastAlign->Find("Align left edges")->Click();
    // Still one call, from the first click. Only the count is checked, since the recorded pointer
    // now refers to a deleted button.
    EXPECT_EQ(recorder.Senders.size(), 1u);
}

TEST_F(FormEnh, AToolsbarOfTheHostsOwnIsLeftAlone) {
    Set("Quorvel\\Toolbar", "InstallToolsbar", "1");
    Set("Transfer", "Count", "1");
    Set("Transfer", "Path0", "/bin/sh");
    TToolBar* own = nullptr;
    // Captured by reference, so the bar created between the host's start and the add-in's load can
    // be compared afterwards.
    LoadInto([&] {
        own = new TToolBar(host_->AppBuilder());
        own->SetName("Toolsbar");
        own->SetParent(host_->AppBuilder());
    });
    EXPECT_EQ(host_->Services().GetToolBar("Toolsbar"), own);
    EXPECT_EQ(own->ButtonCount(), 0);
    EXPECT_EQ(host_->AppBuilder()->FindComponent("Tools0"), nullptr);
    EXPECT_EQ(host_->AppBuilder()->FindComponent("ViewToolsbarCommand"), nullptr);
    host_->Shutdown();
    // Unloading may remove only a bar that the add-in made, so finding one by its name is not
    // enough reason to delete it.
    EXPECT_EQ(host_->Services().GetToolBar("Toolsbar"), own);
}

}  // namespace
}  // namespace qv
