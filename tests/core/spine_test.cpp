// The add-in library loaded into the headless host, driven through the
// menu, the actions, the clock and the registry, with the test experts of
// TestExperts.cpp registered before it starts.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "addin/core/QVActionManager.h"
#include "addin/core/QVGlobal.h"
#include "host/Host.h"
#include "host/HostServices.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/Shell.h"
#include "platform/rtl/SyncObjs.h"
#include "platform/vcl/ShortCuts.h"
#include "tests/support/RecordingDialogDriver.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

const char* const kSettings = "Software\\Borland\\Delphi\\6.0\\Quorvel\\";

// Test experts shaped like the add-in's own table: four with an action (three
// with icons), one without, two enhancements.  They register after the
// add-in's own experts, so their items come last before the separator.
const char* const kTableExperts =
    "cmd:Alpha Expert:AlphaExpert:AlphaAction:IDI_Quoted;"
    "cmd:Beta Expert:BetaExpert:BetaAction:IDI_Prefix;"
    "cmd:Gamma Expert:GammaExpert:GammaAction:IDI_Correct;"
    "noaction:Delta Expert:DeltaExpert;"
    "cmd:Epsilon Expert:EpsilonExpert:EpsilonAction;"
    "enh:Zeta Expert:ZetaEnh;enh:Eta Expert:EtaEnh";

const char* const kTestShortCutLines = "AlphaAction=0\r\nBetaAction=0\r\nGammaAction=0\r\nEpsilonAction=0\r\n";

class Spine : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qvspine-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        registry_ = (dir_ / "registry.reg").string();
        RegistryOpen(registry_);
        SetShellLauncher(&recorder_);
    }
    void TearDown() override {
        host_.reset();
        SetShellLauncher(nullptr);
        unsetenv("QVTEST_EXPERTS");
        RegistryClose();
        fs::remove_all(dir_);
    }

    // Lists the test library before the add-in under the IDE's experts key.
    void ListLibraries(bool withTestExperts = true) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Experts", true));
        if (withTestExperts) reg.WriteString("TestExperts", QV_TEST_EXPERTS_LIBRARY);
        reg.WriteString("Quorvel", QV_ADDIN_LIBRARY);
    }

    void Store(const std::string& section, const std::string& name, int value) {
        TRegIniFile ini(kSettings);
        ini.WriteInteger(section, name, value);
    }
    void StoreBool(const std::string& section, const std::string& name, bool value) {
        TRegIniFile ini(kSettings);
        ini.WriteBool(section, name, value);
    }

    void Start(const char* experts = kTableExperts) {
        Create(experts);
        host_->Startup();
    }
    // The host with its libraries listed, not started yet.
    void Create(const char* experts) {
        setenv("QVTEST_EXPERTS", experts, 1);
        ListLibraries();
        THostOptions options;
        options.Report = [this](const std::string& m) { reports_.push_back(m); };
        host_ = std::make_unique<THostIDE>(options);
        host_->App().SetDialogDriver(&driver_);
    }

    template <class F>
    F TestCall(const char* name) {
        for (auto& lib : host_->Libraries())
            if (lib.Name == "TestExperts") return reinterpret_cast<F>(dlsym(lib.Handle, name));
        ADD_FAILURE() << "test experts not loaded";
        return nullptr;
    }

    TMenuItem* Root() { return host_->FindMenuItem("Quorvel"); }
    // The index of the first test expert's item (after the add-in's own).
    int FirstTestItem() {
        TMenuItem* alpha = Root() ? Root()->Find("Alpha Expert") : nullptr;
        return alpha ? alpha->MenuIndex() : -1;
    }
    bool ShortCutListEndsWith(const std::string& tail) {
        std::string list = TestCall<const char* (*)()>("QVTest_ShortCutList")();
        bool ok = list.size() >= tail.size() && list.compare(list.size() - tail.size(), tail.size(), tail) == 0;
        if (!ok) ADD_FAILURE() << "shortcut list: " << list;
        return ok;
    }
    TCustomAction* ActionNamed(const std::string& name) {
        return dynamic_cast<TCustomAction*>(host_->AppBuilder()->FindComponent(name));
    }

    fs::path dir_;
    std::string registry_;
    std::unique_ptr<THostIDE> host_;
    TRecordingDialogDriver driver_;
    TRecordingLauncher recorder_;
    std::vector<std::string> reports_;
};

TEST_F(Spine, MenuLayoutOnAFreshRegistry) {
    Start();
    ASSERT_TRUE(reports_.empty()) << reports_.front();
    TMenuItem* top = host_->MainMenu()->Items();
    TMenuItem* root = Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "QuorvelMenu");
    // In front of the host's last two top-level menus.
    EXPECT_EQ(root->MenuIndex(), top->Count() - 3);
    EXPECT_EQ(top->Items(top->Count() - 1)->Name(), "HelpMenu");

    struct Row { const char* caption; const char* name; };
    const Row expected[] = {
        {"Alpha Expert", "AlphaActionMenuItem"}, {"Beta Expert", "BetaActionMenuItem"},
        {"Gamma Expert", "GammaActionMenuItem"},  {"Epsilon Expert", "EpsilonActionMenuItem"},
        {"-", "QVSeparator"}, {"Configuration...", "QVCONFIGMenuItem"}, {"Help...", "QVHELP"},
    };
    const int first = FirstTestItem();
    ASSERT_GE(first, 0);
    ASSERT_EQ(root->Count(), first + 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(root->Items(first + i)->Caption(), expected[i].caption) << i;
        EXPECT_EQ(root->Items(first + i)->Name(), expected[i].name) << i;
        EXPECT_TRUE(root->Items(first + i)->Visible()) << i;
        EXPECT_EQ(root->Items(first + i)->ShortCut(), 0) << i;
    }
    TMenuItem* help = root->Items(first + 6);
    const Row helpRows[] = {{"Contents...", "QVCONTENTSMenuItem"}, {"HomePage", "QVHOMEPAGEMenuItem"},
                            {"-", "QVSeparator2"}, {"About...", "QVABOUTMenuItem"}};
    ASSERT_EQ(help->Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(help->Items(i)->Caption(), helpRows[i].caption);
        EXPECT_EQ(help->Items(i)->Name(), helpRows[i].name);
    }
    // The manager's own actions: in the host's list, category "Quorvel", no image.
    for (const char* name : {"QVCONFIG", "QVCONTENTS", "QVHOMEPAGE", "QVABOUT"}) {
        TCustomAction* a = ActionNamed(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->ActionList(), host_->ActionList());
        EXPECT_EQ(a->Category, "Quorvel");
        EXPECT_EQ(a->ImageIndex(), -1);
        EXPECT_FALSE(bool(a->OnUpdate));
    }
    // Icons went into the host's image list; the expert without an action has no item.
    TCustomAction* withIcon = ActionNamed("AlphaAction");
    ASSERT_NE(withIcon, nullptr);
    EXPECT_GE(withIcon->ImageIndex(), 0);
    EXPECT_LT(withIcon->ImageIndex(), host_->ImageList()->Count());
    EXPECT_EQ(withIcon->Category, "Quorvel");
    EXPECT_EQ(ActionNamed("EpsilonAction")->ImageIndex(), -1);  // no icon
    EXPECT_TRUE(ShortCutListEndsWith(kTestShortCutLines));
    // Other programs can tell that the add-in runs.
    EXPECT_TRUE(NamedMutexExists("QVExperts.For.Borland.IDE"));
}

TEST_F(Spine, StoredSettingsShowOnTheMenu) {
    StoreBool("BetaExpert", "Active", false);
    Store("AlphaExpert", "ShortCut", scCtrl | scAlt | VK_N);
    Start();
    TMenuItem* root = Root();
    EXPECT_FALSE(root->Find("Beta Expert")->Visible());  // still there, hidden
    EXPECT_TRUE(TestCall<bool (*)(const char*)>("QVTest_FindExpert")("Beta Expert"));
    EXPECT_EQ(ShortCutToText(root->Find("Alpha Expert")->ShortCut()), "Ctrl+Alt+N");
    EXPECT_TRUE(ShortCutListEndsWith("AlphaAction=" + std::to_string(scCtrl | scAlt | VK_N) +
                                     "\r\nBetaAction=0\r\nGammaAction=0\r\nEpsilonAction=0\r\n"));
}

TEST_F(Spine, ResetShortCutComesBackWithinTenSecondsOrOnOpeningTheMenu) {
    Store("EpsilonExpert", "ShortCut", scShift | VK_F5);
    Start();
    TCustomAction* action = ActionNamed("EpsilonAction");
    ASSERT_EQ(action->ShortCut(), scShift | VK_F5);

    action->SetShortCut(0);  // the host takes it away
    host_->App().AdvanceClock(9999);
    EXPECT_EQ(action->ShortCut(), 0);
    host_->App().AdvanceClock(1);
    EXPECT_EQ(action->ShortCut(), scShift | VK_F5);
    EXPECT_EQ(Root()->Find("Epsilon Expert")->ShortCut(), scShift | VK_F5);

    action->SetShortCut(VK_F1);
    Root()->Click();  // opening the menu
    EXPECT_EQ(action->ShortCut(), scShift | VK_F5);
}

TEST_F(Spine, ShortCutListUpdatesAndRemovals) {
    Start();
    auto update = TestCall<const char* (*)(const char*, int)>("QVTest_UpdateShortCut");
    auto remove = TestCall<const char* (*)(const char*)>("QVTest_RemoveExpertAction");
    auto list = TestCall<const char* (*)()>("QVTest_ShortCutList");
    const std::string before = list();

    EXPECT_STREQ(update("NoSuchAction", 1), "无效的Action Name，无法找到对应的ShortCut");
    EXPECT_EQ(list(), before);

    // Names are matched ignoring case; the recorded value wins at the next restore.
    EXPECT_STREQ(update("betaaction", scCtrl | VK_P), "");
    host_->App().AdvanceClock(10000);
    EXPECT_EQ(ActionNamed("BetaAction")->ShortCut(), scCtrl | VK_P);

    EXPECT_STREQ(remove("Alpha Expert"), "");
    EXPECT_FALSE(bool(ActionNamed("AlphaAction")->OnExecute));
    EXPECT_STREQ(remove("Alpha Expert"), "无法删除ShortCut");
    // The action and its item stay.
    EXPECT_EQ(Root()->Find("Alpha Expert")->Name(), "AlphaActionMenuItem");
}

TEST_F(Spine, RegistrationRules) {
    Start("cmd:Same:S1:FirstAction;cmd:Same:S2:SecondAction;cmd:same:S3:ThirdAction;"
          "plain;plain-enh;wizard-enh:Half;enh:Good:G");
    auto find = TestCall<bool (*)(const char*)>("QVTest_FindExpert");
    auto has = TestCall<bool (*)(int)>("QVTest_HasExpert");
    auto hasEnh = TestCall<bool (*)(int)>("QVTest_HasEnhancement");
    // The add-in's own experts come first in both lists.
    const int experts = TestCall<int (*)()>("QVTest_ExpertCount")();
    const int enhancements = TestCall<int (*)()>("QVTest_EnhancementCount")();
    EXPECT_STREQ(TestCall<const char* (*)()>("QVTest_Errors")(),
                 "专家必须实现IQVXWizard接口\n专家必须实现IQVXWizard接口\n"
                 "IDE增强特性必须实现IQVXIDEEnhConfigIntf接口\n");
    // The second "Same" was released with its action; "same" differs in case.
    EXPECT_EQ(ActionNamed("SecondAction"), nullptr);
    EXPECT_NE(ActionNamed("FirstAction"), nullptr);
    EXPECT_NE(ActionNamed("ThirdAction"), nullptr);
    EXPECT_EQ(TestCall<int (*)()>("QVTest_LiveExperts")(), 3);  // Same, same, Good
    EXPECT_TRUE(find("Same"));
    EXPECT_TRUE(find("same"));
    EXPECT_FALSE(find("SAME"));
    EXPECT_TRUE(has(experts - 1));
    EXPECT_FALSE(has(experts));
    EXPECT_FALSE(has(-1));
    EXPECT_TRUE(hasEnh(enhancements - 1));
    EXPECT_FALSE(hasEnh(enhancements));
    EXPECT_FALSE(hasEnh(-1));
    EXPECT_STREQ(TestCall<const char* (*)()>("QVTest_LastExpertName")(), "same");
    // The wizard's own accessors index the list directly.
    const std::string past = std::to_string(experts);
    EXPECT_EQ(std::string(TestCall<const char* (*)(int)>("QVTest_ExpertAt")(experts)),
              "List index out of bounds (" + past + ")");
}

TEST_F(Spine, SavingWritesTheCurrentShortCut) {
    Start();
    ActionNamed("BetaAction")->SetShortCut(scAlt | VK_A);
    EXPECT_STREQ(TestCall<const char* (*)(const char*)>("QVTest_SaveSettings")("Beta Expert"), "");
    TRegIniFile ini(kSettings);
    EXPECT_EQ(ini.ReadInteger("BetaExpert", "ShortCut", -1), scAlt | VK_A);
    EXPECT_TRUE(ini.ReadBool("BetaExpert", "Active", false));
}

TEST_F(Spine, WizardIdentityAndCommands) {
    Start();
    ASSERT_EQ(host_->Services().WizardCount(), 1);
    Intf<IOTAWizard> wizard = host_->Services().Wizard(0);
    EXPECT_EQ(wizard->GetIDString(), "Tarnel.QVExperts");
    EXPECT_EQ(wizard->GetName(), "QVExperts");
    EXPECT_EQ(wizard->GetState(), TWizardState(wsEnabled));
    wizard->Execute();
    EXPECT_TRUE(driver_.Shown.empty());

    // The manager's interfaces answer through the wizard object.
    auto* manager = static_cast<IQVXActionManagerIntf*>(
        wizard->QueryInterface(TGUID::Parse("{9B3FE931-0C34-4206-A313-93782AD55AC5}")));
    ASSERT_NE(manager, nullptr);
    auto* managerEx = static_cast<IQVXActionManagerExIntf*>(
        wizard->QueryInterface(TGUID::Parse("{631B389B-D8AC-4FDA-9747-D8D972240BAB}")));
    ASSERT_NE(managerEx, nullptr);
    EXPECT_EQ(manager->GetMenuItem(), Root());
    manager->About();
    ASSERT_EQ(driver_.Shown.size(), 1u);
    EXPECT_EQ(driver_.Shown[0], "Quorvel: 关于...");
    driver_.Shown.clear();
    managerEx->_Release();
    manager->_Release();

    EXPECT_TRUE(host_->ClickMenu("Quorvel/Help.../HomePage"));
    ASSERT_EQ(recorder_.Calls.size(), 1u);
    EXPECT_EQ(recorder_.Calls[0].Verb, "Open");
    EXPECT_EQ(recorder_.Calls[0].File, "https://quorvel.dev/");

    EXPECT_TRUE(host_->ClickMenu("Quorvel/Configuration..."));
    ASSERT_EQ(driver_.Shown.size(), 1u);
    EXPECT_EQ(driver_.Shown[0], "modal Quorvel Configuration");
    EXPECT_TRUE(host_->ClickMenu("Quorvel/Test Command Missing") == false);
}

// OK in the configuration dialog is one user action: every expert's
// settings reach the registry file in one replacement of the file.
TEST_F(Spine, ConfigurationOKSavesTheRegistryOnce) {
    Start();
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir_.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    driver_.Answer = [](TCustomForm& form) {
        static_cast<TControl*>(form.FindComponent("btnOK"))->Click();
        return mrNone;
    };
    ASSERT_TRUE(host_->ClickMenu("Quorvel/Configuration..."));
    int replaced = 0;
    alignas(inotify_event) char events[65536];
    for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;)
        for (char* p = events; p < events + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len) {
            auto* e = reinterpret_cast<inotify_event*>(p);
            if ((e->mask & IN_MOVED_TO) && e->len && std::string(e->name) == "registry.reg") ++replaced;
        }
    close(watch);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(driver_.Shown, std::vector<std::string>{"modal Quorvel Configuration"});
    TRegIniFile ini(kSettings);
    EXPECT_TRUE(ini.ValueExists("EtaEnh", "Active"));  // the last expert's settings are in it too
    RegistryOpen(registry_);
    EXPECT_TRUE(TRegIniFile(kSettings).ValueExists("EtaEnh", "Active"));
}

TEST_F(Spine, ShutdownTakesEverythingAwayAndAReloadStartsClean) {
    Start();
    host_->Shutdown();
    EXPECT_EQ(Root(), nullptr);
    for (const char* name : {"QVCONFIG", "AlphaAction", "QVABOUT"}) EXPECT_EQ(ActionNamed(name), nullptr) << name;
    EXPECT_EQ(host_->Services().WizardCount(), 0);
    host_.reset();

    Start();
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->Count(), FirstTestItem() + 7);
    EXPECT_TRUE(TestCall<bool (*)()>("QVTest_GlobalExpertsSet")());
}

// Loading the library starts none of its units (static objects of files
// linked late would not exist yet); its entry starts them all.
TEST_F(Spine, UnitsStartFromTheEntryNotFromTheLoader) {
    void* lib = dlopen(QV_ADDIN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto expertCount = reinterpret_cast<int (*)()>(dlsym(lib, "_ZN2qv11ExpertCountEv"));
    ASSERT_NE(expertCount, nullptr);
    EXPECT_EQ(expertCount(), 0);
    Start("");
    EXPECT_EQ(expertCount(), 5);  // the quoted-string, prefix, correct-property, run-without-debugging and comment-striper experts
    host_.reset();
    dlclose(lib);
}

// The action manager builds its menu before it attaches it to the host: a
// step that fails leaves no item in the IDE's menu.  Without the IDE's main
// window the add-in refuses to start, and nothing of it stays behind.
TEST_F(Spine, AFailedStartLeavesNothingInTheIDE) {
    Start("");
    const int topItems = host_->MainMenu()->Items()->Count();
    EXPECT_STREQ(TestCall<const char* (*)()>("QVTest_ManagerWithoutMainWindow")(), "Can not Find AppBuilder Class");
    EXPECT_EQ(host_->MainMenu()->Items()->Count(), topItems);
    host_.reset();
    reports_.clear();

    Create("");
    host_->AppBuilder()->SetName("SomeOtherWindow");
    host_->Startup();
    EXPECT_EQ(Root(), nullptr);
    ASSERT_FALSE(reports_.empty());
    EXPECT_NE(reports_.back().find("Can not Find AppBuilder Class"), std::string::npos) << reports_.back();
    for (const char* name : {"QVCONFIG", "QVABOUT"}) EXPECT_EQ(host_->AppBuilder()->FindComponent(name), nullptr) << name;
    host_->Shutdown();
}

// An expert that took a host action (as the run-without-debugging expert
// does) gives it back its own handlers when the add-in unloads: none of the
// expert's stays on it.
TEST_F(Spine, UnloadGivesAHostActionBackItsHandlers) {
    Create("hostaction:Taker Expert:TakerExpert:EditRedoCommand");
    TCustomAction* action = ActionNamed("EditRedoCommand");
    ASSERT_NE(action, nullptr);
    const TNotifyEvent hostExecute = action->OnExecute, hostUpdate = action->OnUpdate;
    ASSERT_TRUE(hostExecute && hostUpdate);
    host_->Startup();
    ASSERT_TRUE(reports_.empty()) << reports_.front();
    EXPECT_FALSE(action->OnExecute == hostExecute);
    host_->Shutdown();
    EXPECT_TRUE(action->OnExecute == hostExecute);
    EXPECT_TRUE(action->OnUpdate == hostUpdate);
}

int OpenDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// Loading and unloading the add-in again and again leaves no descriptor
// open (its named mutex goes with it).
TEST_F(Spine, RestartsLeaveNoDescriptorOpen) {
    Start("");
    host_.reset();
    const int open = OpenDescriptors();
    for (int i = 0; i < 5; ++i) {
        Start("");
        EXPECT_TRUE(NamedMutexExists(QVMutexName));
        host_.reset();
    }
    EXPECT_EQ(OpenDescriptors(), open);
}

TEST_F(Spine, BrokenLibrariesAreReportedAndSkipped) {
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Experts", true));
        reg.WriteString("Missing", (dir_ / "nothere.so").string());
        reg.WriteString("NotALibrary", registry_);
        reg.WriteString("NoEntry", QV_PLATFORM_LIBRARY);
    }
    Start();
    ASSERT_EQ(reports_.size(), 3u);
    EXPECT_NE(reports_[0].find("\"Missing\""), std::string::npos);
    EXPECT_NE(reports_[1].find("\"NotALibrary\""), std::string::npos);
    EXPECT_NE(reports_[2].find("has no entry INITWIZARD0001"), std::string::npos);
    EXPECT_NE(Root(), nullptr);  // the host went on
}

}  // namespace
