// Automation scripts against the real add-in in the headless host.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/Automation.h"
#include "platform/rtl/Registry.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

TEST(ScriptParse, BadScriptsAreRefusedNamingTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"menu Quorvel\nfrobnicate x\n", "t.qvs:2: unknown command 'frobnicate'"},
        {"print \"open\n", "t.qvs:1: the quoted text is not closed"},
        {"menu\n", "t.qvs:1: usage: menu MENU-PATH"},
        {"# fine\n\nshortcut Ctrl+Nope\n", "t.qvs:3: 'Ctrl+Nope' is not a shortcut (write it like Ctrl+Alt+N)"},
        {"advance -5\n", "t.qvs:1: '-5' is not a number of milliseconds"},
        {"advance 5 s\n", "t.qvs:1: usage: advance MILLISECONDS [ms]"},
        {"expect-registry Software\\X a b\n", "t.qvs:1: 'Software\\X' does not start with HKEY_CURRENT_USER or HKEY_CLASSES_ROOT"},
        {"expect-menu Quorvel purple\n", "t.qvs:1: usage: expect-menu"},
        {"answer-message Error Maybe\n", "t.qvs:1: 'Maybe' is not a message-box button"},
        {"dialog \"X\"\n  press OK\n", "t.qvs:1: the dialog block is not closed with 'end'"},
        {"end\n", "t.qvs:1: 'end' without 'dialog'"},
        {"press OK\n", "t.qvs:1: 'press' belongs inside a dialog block"},
        {"dialog X\n  menu Quorvel\nend\n", "t.qvs:2: 'menu' cannot be used inside the dialog block of line 1"},
        {"open /no/such/Unit1.pas\n", "t.qvs:1: there is no file /no/such/Unit1.pas"},
        {"select 1 1 2 0\n", "t.qvs:1: '0' is not a line or column number (counted from 1)"},
        {"select 1 1 2 2 diagonal\n", "t.qvs:1: 'diagonal' is not a block style (stream, inclusive, line or column)"},
        {"save some\n", "t.qvs:1: usage: save [all]"},
        {"answer-file maybe x\n", "t.qvs:1: usage: answer-file open FILE | save FILE | cancel"},
        {"answer-file cancel x\n", "t.qvs:1: usage: answer-file"},
        {"answer-file open\n", "t.qvs:1: usage: answer-file"},
        {"check ckbLoud\n", "t.qvs:1: 'check' belongs inside a dialog block"},
        {"dialog X\n  expect btnOK purple\nend\n", "t.qvs:2: 'purple' is not a control state"},
        {"dialog X\n  expect-row lvRows alpha purple\nend\n", "t.qvs:2: 'purple' is not a row state"},
        {"dialog X\n  select-row lvRows\nend\n", "t.qvs:2: usage: select-row LISTVIEW ROW"},
    };
    // The loop goes on after a mismatch, so one run reports all wrong cases. An exception of
    // another type is not caught here and ends the test.
    for (const Case& c : cases) {
        try {
            TAutomationScript::Parse(c.text, "t.qvs");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const EScriptError& e) {
            // Just the first strlen(c.error) characters are compared, which lets a case give
            // "usage: answer-file" without repeating the rest of the usage text. A message shorter
            // than the expected text still fails, since substr then returns the whole message and
            // the two differ.
            EXPECT_EQ(std::string(e.what()).substr(0, strlen(c.error)), c.error) << c.text;
        }
    }
    // The accepted script shows the rules for words: quotes keep a space inside one argument, text
    // after # is dropped, and a backslash outside quotes stays as it is.
    TAutomationScript ok = TAutomationScript::Parse("dialog \"A b\" # comment\n press \"O K\"\nend\nprint a\\b\n", "t");
    // Four source lines give two entries: the dialog command takes its steps into its own Block,
    // "end" gets no entry, and print is the second. This is an ASSERT because the checks below
    // index into the list.
    ASSERT_EQ(ok.Lines.size(), 2u);
    EXPECT_EQ(ok.Lines[0].Args[0], "A b");
    EXPECT_EQ(ok.Lines[0].Block[0].Args[0], "O K");
    EXPECT_EQ(ok.Lines[1].Args[0], "a\\b");
}

// Fixture for scripts that run in a host. Each test gets its own folder with its own registry
// file, in which the test experts and the add-in are listed as libraries. Run then takes a script
// from text to result. A test that calls Run several times keeps the same registry file and the
// same transcript stream throughout.
class ScriptRun : public ::testing::Test {
protected:
    // The order matters: the folder must exist before the registry file is opened in it, and the
    // registry must be open before the keys are written. All of it has to be done before a test
    // builds a host, because the hosts are created later, inside the test bodies.
    void SetUp() override {
        // The process id and the test name together keep tests that run at the same time in
        // separate processes from sharing a folder.
        dir_ = fs::temp_directory_path() / ("qvscript-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        RegistryOpen((dir_ / "registry.reg").string());
        TRegistry reg;
        // The second argument lets OpenKey create the key, which a new registry file does not have
        // yet.
        reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Experts", true);
        reg.WriteString("TestExperts", QV_TEST_EXPERTS_LIBRARY);
        reg.WriteString("Quorvel", QV_ADDIN_LIBRARY);
        // Three entries are separated by semicolons, each with four fields separated by colons.
        // The second field is the caption that scripts use in menu paths, such as "Quorvel/Ask
        // Expert", and the third is the name of the registry key that holds the settings, such as
        // PlainExpert.
        setenv("QVTEST_EXPERTS", "dialog:Ask Expert:AskExpert:AskAction;cmd:Plain Expert:PlainExpert:PlainAction;"
               "controls:Controls Expert:ControlsExpert:ControlsAction", 1);
    }
    // The registry is closed before its folder is removed, as its file lies in that folder. The
    // hosts are gone by then, because each runner is a local of Run or of the test body.
    void TearDown() override {
        unsetenv("QVTEST_EXPERTS");
        RegistryClose();
        fs::remove_all(dir_);
    }
    // Runs a script; returns the error text ("" when it passed).
    // Quiet unless the test reads the transcript.
    std::string Run(const std::string& text, bool quiet = true) {
        // The runner gets a function that makes a host, not a finished host, and a new runner is
        // made for each call. What must last from one call to the next therefore has to be in the
        // registry file or on disk.
        TAutomationRunner runner([] { return std::make_unique<THostIDE>(); }, out_);
        // Parsing is inside the try as well, so a script that cannot be parsed gives its error
        // text in the same way as one that fails while running. Other exception types pass through
        // and fail the test.
        try {
            runner.Run(TAutomationScript::Parse(text, "s.qvs"), quiet);
            return "";
        } catch (const EScriptError& e) {
            return e.what();
        }
    }
    fs::path dir_;
    // The transcript is never cleared between calls to Run, so a search in it covers all scripts
    // of the test so far.
    std::ostringstream out_;
};

// Answers are queued before the command that needs them. Pressing OK leads to the Confirm
// question, so the first menu command uses up two answers. The second presses the cancel button
// and no question follows, so it needs one. The buttons are named once as OK and once as
// btnCancel, which covers both ways of naming them. The transcript is read afterwards, hence the
// false for quiet.
TEST_F(ScriptRun, DialogsAndQuestionsAreAnsweredFromTheQueue) {
    EXPECT_EQ(Run("dialog \"Test Dialog\"\n  press OK\nend\n"
                  "answer-message Confirm Yes\n"
                  "menu \"Quorvel/Ask Expert\"\n"
                  "expect-shown \"answered Yes\"\n"
                  "dialog \"Test Dialog\"\n  press btnCancel\nend\n"
                  "menu \"Quorvel/Ask Expert\"\n",
                  false),
              "");
    EXPECT_NE(out_.str().find("dialog \"Test Dialog\" shown"), std::string::npos) << out_.str();
    // Each step is shown as it is taken, below the command that opened the dialog.
    EXPECT_NE(out_.str().find("> menu \"Quorvel/Ask Expert\"\n  dialog \"Test Dialog\" shown\n    press btnCancel\n"),
              std::string::npos)
        << out_.str();
}

TEST_F(ScriptRun, FailuresStopTheScriptNamingTheLine) {
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"menu \"Quorvel/Ask Expert\"\n",
         "s.qvs:1: the dialog \"Test Dialog\" was shown, but the script queued no answer for it"},
        {"dialog \"Test Dialog\"\n  press OK\nend\nmenu \"Quorvel/Ask Expert\"\nprint after\n",
         "s.qvs:4: the message \"Confirm: Really?\" asks a question, but the script queued no answer"},
        {"dialog \"Test Dialog\"\n  press Help\nend\nmenu \"Quorvel/Ask Expert\"\n",
         "s.qvs:2: the dialog \"Test Dialog\" has no button Help"},
        {"answer-message Confirm OK\ndialog \"Test Dialog\"\n  press OK\nend\nmenu \"Quorvel/Ask Expert\"\n",
         "s.qvs:5: the message \"Confirm: Really?\" has no button OK (answer queued on line 1)"},
        {"expect-menu \"Quorvel/Plain Expert\" shortcut Ctrl+P\n",
         "s.qvs:1: expected the shortcut Ctrl+P, found none"},
        {"menu Quorvel/Nowhere\n", "s.qvs:1: the main menu has no item \"Quorvel/Nowhere\""},
        {"shortcut Ctrl+Shift+F12\n", "s.qvs:1: no command has the shortcut Ctrl+Shift+F12"},
        {"answer-message Never OK\n", "s.qvs:1: the answer for \"Never\" was never asked for"},
    };
    // Each script gets a new runner and host, while the registry file stays the same for the whole
    // test.
    for (const Case& c : cases) EXPECT_EQ(Run(c.script), c.error) << c.script;
    EXPECT_EQ(out_.str().find("after"), std::string::npos);  // nothing ran past a failure
}

// The shortcut is written straight to the registry, so the running host still shows none and the
// menu changes only after the restart. In the same way Active 0 hides the item after the next
// restart, and the last line checks that switching the expert off keeps its stored shortcut.
TEST_F(ScriptRun, SettingsSurviveARestartAndShortCutsRunCommands) {
    // The value 16464 is 16384 + 80: the Ctrl bit of a VCL shortcut plus the key code of P, which
    // is why the menu shows Ctrl+P after the restart.
    EXPECT_EQ(Run("set-registry \"HKCU\\Software\\Borland\\Delphi\\6.0\\Quorvel\\PlainExpert\" ShortCut 16464\n"
                  "expect-menu \"Quorvel/Plain Expert\" shortcut none\n"
                  "restart\n"
                  "expect-menu \"Quorvel/Plain Expert\" shortcut Ctrl+P\n"
                  "shortcut Ctrl+P\n"
                  "expect-shown \"ran Plain Expert\"\n"
                  "set-registry \"HKCU\\Software\\Borland\\Delphi\\6.0\\Quorvel\\PlainExpert\" Active 0\n"
                  "restart\n"
                  "expect-menu \"Quorvel/Plain Expert\" hidden\n"
                  "expect-registry \"HKCU\\Software\\Borland\\Delphi\\6.0\\Quorvel\\PlainExpert\" ShortCut 16464\n"),
              "");
}

TEST_F(ScriptRun, EditorCommandsEditUndoAndSave) {
    // The file is written in binary mode with CR LF line ends, so that the saved bytes can be
    // compared exactly. The stream is a temporary that closes at the end of its statement, before
    // the script opens the file.
    fs::path unit = dir_ / "Unit1.pas";
    { std::ofstream(unit, std::ios::binary) << "unit Unit1;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n"; }
    std::string script = "open \"" + unit.string() + "\"\n"
                         "select 1 6 1 11\n"
                         "type Main\n"
                         "expect-line 1 \"unit Main;\"\n"
                         "menu Edit/Undo\n"
                         "expect-text \"unit Unit1;\\r\\n\\r\\ninterface\\r\\n\\r\\nimplementation\\r\\n\\r\\nend.\\r\\n\"\n"
                         "menu Edit/Redo\n"
                         "cursor 3 10\n"
                         "type \" { x }\"\n"
                         "expect-line 3 \"interface { x }\"\n"
                         "save\n"
                         "close\n"
                         "expect-line 1 x\n";
    EXPECT_EQ(Run(script, false), "s.qvs:13: no editor is open");
    // Each edit is shown as the lines before and after it.
    EXPECT_NE(out_.str().find("> type Main\n  - 1: unit Unit1;\n  + 1: unit Main;\n> expect-line"), std::string::npos)
        << out_.str();
    // Undo is shown as an edit of its own, with the old and new lines the other way round.
    EXPECT_NE(out_.str().find("> menu Edit/Undo\n  - 1: unit Main;\n  + 1: unit Unit1;\n"), std::string::npos);
    EXPECT_NE(out_.str().find("> save\n> close\n"), std::string::npos) << "nothing changed, nothing shown";
    // The file is read after Run has returned, again in binary mode. It holds both edits, as the
    // undo of the first was taken back by the redo before the save.
    std::ifstream in(unit, std::ios::binary);
    std::string saved((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(saved, "unit Main;\r\n\r\ninterface { x }\r\n\r\nimplementation\r\n\r\nend.\r\n");
    // Saving over an existing file also leaves a backup beside it, with a tilde at the start of
    // the extension.
    EXPECT_TRUE(fs::exists(dir_ / "Unit1.~pas"));
}

// Every kind of control a dialog step acts on, then the two file dialogs.
TEST_F(ScriptRun, DialogStepsSetEveryKindOfControl) {
    // The file answers are queued first, though their dialogs open only after OK. Ticking rows
    // does not move the selection: both rows are ticked, beta is unticked again, and the result is
    // ticked=alpha with row=beta. Shift+K becomes Alt+K, whose value 32843 is 32768 for Alt plus
    // 75 for K. The second run starts from the default state again, with the first page and no
    // row. Its expected texts leave out the name, as a part of the message is enough.
    EXPECT_EQ(Run("answer-file open " + (dir_ / "In.pas").string() + "\n"
                  "answer-file save " + (dir_ / "Out.pas").string() + "\n"
                  "dialog \"Test Controls\"\n"
                  "  expect btnLocked disabled\n"
                  "  expect ckbLoud unchecked\n"
                  "  set edName Bob\n"
                  "  check Loud\n"
                  "  check ckbLoud\n"          // already checked: stays checked
                  "  choose There\n"
                  "  page Second\n"
                  "  select-row lvRows beta\n"
                  "  tick-row lvRows alpha\n"
                  "  tick-row lvRows beta\n"
                  "  untick-row lvRows beta\n"
                  "  set hkKey Shift+K\n"      // refused combination: Alt applied
                  "  expect edInner enabled\n"
                  "  uncheck gbAuto\n"         // the caption check box of a check group box
                  "  expect gbAuto unchecked\n"
                  "  expect edInner disabled\n"
                  "  expect edName Text Bob\n"
                  "  expect ckbLoud checked\n"
                  "  expect rbHere Checked False\n"
                  "  expect pcPages ActivePage tsSecond\n"
                  "  expect-row lvRows alpha checked\n"
                  "  expect-row lvRows beta unchecked\n"
                  "  expect-row lvRows beta selected\n"
                  "  expect-row lvRows beta Value 2\n"
                  "  expect hkKey HotKey 32843\n"
                  "  press OK\n"
                  "end\n"
                  "menu \"Quorvel/Controls Expert\"\n"
                  "expect-shown \"name=Bob loud=yes where=there page=Second row=beta ticked=alpha key=Alt+K auto=off\"\n"
                  "expect-shown \"opened " + (dir_ / "In.pas").string() + " saved " + (dir_ / "Out.pas").string() + "\"\n"
                  "answer-file cancel\n"
                  "answer-file save " + (dir_ / "Out.pas").string() + "\n"
                  "dialog \"Test Controls\"\n"
                  "  set hkKey Ctrl+K\n"
                  "  uncheck Loud\n"
                  "  press btnOK\n"
                  "end\n"
                  "menu \"Quorvel/Controls Expert\"\n"
                  "expect-shown \"loud=no where=here page=First row=- ticked=key=Ctrl+K\"\n"
                  "expect-shown \"opened (cancelled) saved\"\n"),
              "");
}

// Each case is a list of steps for the same dialog, and the first step that cannot be done ends
// the script. Most cases press no button, because they fail before the dialog has to close.
TEST_F(ScriptRun, DialogStepsThatCannotBeDoneStopTheScript) {
    const std::string menu = "menu \"Quorvel/Controls Expert\"\n";
    struct Case {
        std::string steps;
        const char* error;
    } cases[] = {
        {"  press btnLocked\n", "s.qvs:2: the control btnLocked of \"Test Controls\" is disabled"},
        {"  press Nothing\n", "s.qvs:2: the dialog \"Test Controls\" has no button Nothing"},
        {"  check Nothing\n", "s.qvs:2: the dialog \"Test Controls\" has no control Nothing"},
        {"  check rbHere\n", "s.qvs:2: the control rbHere of \"Test Controls\" is not a check box"},
        {"  uncheck gbAuto\n  set edInner x\n", "s.qvs:3: the control edInner of \"Test Controls\" is disabled"},
        {"  choose ckbLoud\n", "s.qvs:2: the control ckbLoud of \"Test Controls\" is not a radio button"},
        {"  page edName\n", "s.qvs:2: the control edName of \"Test Controls\" is not a page"},
        {"  select-row edName x\n", "s.qvs:2: the control edName of \"Test Controls\" is not a list view"},
        {"  select-row lvRows gamma\n", "s.qvs:2: the list lvRows of \"Test Controls\" has no row \"gamma\""},
        {"  set ckbLoud x\n", "s.qvs:2: the control ckbLoud of \"Test Controls\" takes no text"},
        {"  set hkKey Nope\n", "s.qvs:2: 'Nope' is not a shortcut (or none)"},
        {"  set edName.Colour 1\n", "s.qvs:2: the control edName of \"Test Controls\" has no property Colour"},
        {"  set pcPages.ActivePage tsNone\n", "s.qvs:2: the dialog \"Test Controls\" has no component tsNone"},
        {"  set pcPages.ActivePage lvRows\n",
         "s.qvs:2: the control pcPages of \"Test Controls\" refused ActivePage = lvRows: Invalid class for property: TTabSheet"},
        {"  set edName Ann\n  expect edName Text Bob\n", "s.qvs:3: expected edName.Text to be \"Bob\", found \"Ann\""},
        {"  expect ckbLoud checked\n", "s.qvs:2: expected ckbLoud of \"Test Controls\" to be checked"},
        {"  expect btnOK disabled\n", "s.qvs:2: expected btnOK of \"Test Controls\" to be disabled"},
        {"  expect-row lvRows alpha checked\n", "s.qvs:2: expected the row \"alpha\" of lvRows to be checked"},
        {"  expect-row lvRows alpha Size 1\n", "s.qvs:2: the list lvRows of \"Test Controls\" has no column Size"},
        {"  expect-row lvRows alpha Value 2\n",
         "s.qvs:2: expected \"2\" in column Value of the row \"alpha\", found \"1\""},
        // The dialog is answered, but nothing answers the file dialog after it.
        {"  press OK\n", "s.qvs:4: the open file dialog \"Open Something\" was shown, but the script queued no answer-file for it"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run("dialog \"Test Controls\"\n" + c.steps + "end\n" + menu), c.error) << c.steps;
    EXPECT_EQ(Run("answer-file save Out.pas\ndialog \"Test Controls\"\n  press OK\nend\n" + menu),
              "s.qvs:5: the open file dialog \"Open Something\" was shown, but line 1 answers a save dialog");
}

// The runner is made here and not through Run, because the host and its loaded libraries must
// still be there after the script has ended.
TEST_F(ScriptRun, TheConfigurationDialogNeedsTheWizardObject) {
    TAutomationRunner runner([] { return std::make_unique<THostIDE>(); }, out_);
    // An empty script is enough to bring the host up with its libraries loaded, which the loop
    // below relies on.
    runner.Run(TAutomationScript::Parse("", "s.qvs"), true);
    // The pointer stays null when the library is not in the list or does not export the function.
    // The lookup uses the handle the host holds, so the call goes into the copy that is already
    // loaded.
    const char* (*call)() = nullptr;
    for (auto& lib : runner.Host().Libraries())
        if (lib.Name == "TestExperts") call = reinterpret_cast<const char* (*)()>(dlsym(lib.Handle, "QVTest_ConfigWithoutExperts"));
    ASSERT_NE(call, nullptr);
    // The expected text includes the unit and line that the assertion reports, so it has to change
    // together with them.
    EXPECT_STREQ(call(), "GlobalExperts<>nil (QVConfig, line 81)");
}

}  // namespace
