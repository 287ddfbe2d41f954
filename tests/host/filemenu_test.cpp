// The File menu of the host on a copy of the example project: every command
// does what it says, with backups, and says so when it cannot.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "host/Host.h"
#include "host/HostModuleServices.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Menus.h"
#include "tests/support/BareHostTest.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Answers message boxes from a queue (recording each) and records errors.
class TAnsweringDriver : public IDialogDriver {
public:
    // Taken from the front, one for each message box. A test can check that the queue is empty
    // afterwards to prove that the question was asked.
    std::deque<int> Answers;
    std::vector<std::string> Shown;
    // Modal forms are recorded and cancelled at once, so no test waits for input.
    int ShowModal(TCustomForm& form) override {
        Shown.push_back("modal " + form.Caption());
        return mrCancel;
    }
    int MessageBox(const std::string& text, const std::string& caption, unsigned) override {
        Shown.push_back(caption + ": " + text);
        // A question that no test prepared for is cancelled rather than agreed to, and it still
        // appears in Shown.
        if (Answers.empty()) return IDCANCEL;
        int answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    // The prefix tells errors apart from message boxes, which are recorded with their caption in
    // front.
    void ShowException(const std::string& message) override { Shown.push_back("error: " + message); }
};

// Runs each test on a host over the example files and plays the user: driver_ answers message
// boxes, fileAnswer_ answers file dialogs, and Shown and dialogs_ record what came up.
class FileMenu : public TBareHostTest {
protected:
    FileMenu() : TBareHostTest("qvfilemenu", fs::path(QV_SOURCE_DIR) / "examples") {}
    void SetUp() override {
        // The base class goes first because host_ is used right after it.
        TBareHostTest::SetUp();
        host_->App().SetDialogDriver(&driver_);
        TCommonDialog::SetHandler([this](TCommonDialog& dialog) {
            // A save dialog passes this cast as well, so one handler serves both Open and Save As.
            // For other dialogs the pointer is null and only the class name is recorded.
            auto* files = dynamic_cast<TOpenDialog*>(&dialog);
            dialogs_.push_back(dialog.ClassName() + " " + (files ? files->Title : ""));
            // Returning false stands for a cancelled dialog.
            if (!files || fileAnswer_.empty()) return false;
            files->FileName = fileAnswer_;
            return true;
        });
    }
    void TearDown() override {
        // The handler is shared by all dialogs and captures this fixture, so it must be gone
        // before the fixture is.
        TCommonDialog::SetHandler(nullptr);
        TBareHostTest::TearDown();
    }
    THostModuleServices& M() { return host_->Modules(); }
    static std::string ReadFile(const std::string& path) { return qvtest::ReadFile(path); }
    // Opens rel and types text at its start.
    Intf<IOTAModule> Edit(const std::string& rel, const std::string& text) {
        Intf<IOTAModule> module = M().OpenModule(Path(rel));
        auto editor = Supports<IOTASourceEditor>(module->GetModuleFileEditor(0));
        // A new writer stands at the start of the text, so the insertion lands in front of the
        // first character. The writer is a temporary and ends with this statement, so the edit is
        // complete when the module is returned.
        editor->CreateUndoableWriter()->Insert(text.c_str());
        return module;
    }

    TAnsweringDriver driver_;
    // The file name the next dialogs return; empty means that the user cancels.
    std::string fileAnswer_;
    std::vector<std::string> dialogs_;
};

TEST_F(FileMenu, TheCommandsAreThereAndNeedAnOpenFile) {
    TMenuItem* file = host_->FindMenuItem("File");
    ASSERT_NE(file, nullptr);
    std::vector<std::string> captions;
    for (int i = 0; i < file->Count(); ++i) captions.push_back(file->Items(i)->Caption());
    // The captions are compared with their ampersands and the separator, while ClickMenu is given
    // the path without ampersands.
    EXPECT_EQ(captions, (std::vector<std::string>{"&New...", "&Open...", "&Reopen", "&Save", "Save &As...", "Save A&ll",
                                                  "&Close", "C&lose All", "-", "E&xit"}));
    // Reopen is among them because nothing has been opened yet and its list is empty.
    for (const char* command : {"File/Save", "File/Save As...", "File/Save All", "File/Close", "File/Close All", "File/Reopen"})
        EXPECT_FALSE(host_->ClickMenu(command)) << command << " with no file open";
    // A refused command must not ask or report anything either.
    EXPECT_TRUE(driver_.Shown.empty());
}

// Save, Save All and Close (answering Yes) write what was edited and keep the
// previous content as the backup.
TEST_F(FileMenu, SavingCommandsWriteTheEditsWithBackups) {
    struct Case {
        const char* Command;
        // The answers the command will ask for. The two Save rows have none, so a question from
        // them would be cancelled and the edit would not reach the file.
        std::vector<int> Answers;
    } cases[] = {{"File/Save", {}}, {"File/Save All", {}}, {"File/Close", {IDYES}}, {"File/Close All", {IDYES}}};
    for (const Case& c : cases) {
        const std::string file = Path("Notes/NoteStore.pas"), backup = Path("Notes/NoteStore.~pas");
        const std::string original = ReadFile(file);
        // Removes the backup of the row before, so that the one found below was written by this
        // row's command.
        fs::remove(backup);
        Edit("Notes/NoteStore.pas", "{ edited }");
        driver_.Answers.assign(c.Answers.begin(), c.Answers.end());
        ASSERT_TRUE(host_->ClickMenu(c.Command)) << c.Command;
        EXPECT_EQ(ReadFile(file), "{ edited }" + original) << c.Command;
        EXPECT_EQ(ReadFile(backup), original) << c.Command;
        // For the two Close rows this shows that the question really came up.
        EXPECT_TRUE(driver_.Answers.empty()) << c.Command;
        // The Save rows leave the module open. It has to be closed before the file is restored, or
        // the next row would edit the open module instead of reading the file again.
        M().CloseAll();
        std::ofstream(file, std::ios::binary) << original;  // the next row starts from the example again
    }
}

TEST_F(FileMenu, ClosingAModifiedFileAsks) {
    const std::string file = Path("Notes/NoteStore.pas");
    const std::string original = ReadFile(file);
    Edit("Notes/NoteStore.pas", "{ edited }");
    // Cancel must keep the module open with its edit, which the second attempt below relies on:
    // without the edit there would be no question to answer with No.
    driver_.Answers = {IDCANCEL};
    ASSERT_TRUE(host_->ClickMenu("File/Close"));
    EXPECT_EQ(driver_.Shown, std::vector<std::string>{"Confirm: Save changes to " + file + "?"});
    EXPECT_EQ(M().GetModuleCount(), 1);  // cancelled: still open
    driver_.Answers = {IDNO};
    ASSERT_TRUE(host_->ClickMenu("File/Close"));
    EXPECT_EQ(M().GetModuleCount(), 0);
    EXPECT_EQ(ReadFile(file), original);
    // Answering No writes nothing, so there is no backup either.
    EXPECT_FALSE(fs::exists(Path("Notes/NoteStore.~pas")));
}

TEST_F(FileMenu, SaveAsWritesTheNewFileAndTheModuleTakesItsName) {
    const std::string file = Path("Notes/NotesMain.pas");
    const std::string original = ReadFile(file), originalForm = ReadFile(Path("Notes/NotesMain.dfm"));
    Edit("Notes/NotesMain.pas", "{ edited }");
    // The dialog handler returns this name for the Save As dialog.
    fileAnswer_ = Path("Notes/Renamed.pas");
    ASSERT_TRUE(host_->ClickMenu("File/Save As..."));
    EXPECT_EQ(dialogs_, std::vector<std::string>{"TSaveDialog Save NotesMain.pas As"});
    EXPECT_EQ(ReadFile(Path("Notes/Renamed.pas")), "{ edited }" + original);
    // The form follows its unit to the new base name even though only the unit was edited.
    EXPECT_EQ(ReadFile(Path("Notes/Renamed.dfm")), originalForm);
    EXPECT_EQ(ReadFile(file), original);
    EXPECT_EQ(M().CurrentModule()->GetFileName(), Path("Notes/Renamed.pas"));
    EXPECT_TRUE(M().FindModule(Path("Notes/Renamed.pas")));
    // The text after the check is evaluated only when the check fails, that is when Shown has a
    // first entry.
    EXPECT_TRUE(driver_.Shown.empty()) << driver_.Shown[0];
}

TEST_F(FileMenu, OpenAndReopen) {
    fileAnswer_ = Path("Notes/NoteStore.pas");
    ASSERT_TRUE(host_->ClickMenu("File/Open..."));
    ASSERT_TRUE(M().FindModule(Path("Notes/NoteStore.pas")));
    // A second file, so that the order of the list can be seen. It is opened last and therefore
    // comes first.
    M().OpenModule(Path("Notes/AboutDlg.pas"));
    M().CloseAll();
    TMenuItem* reopen = host_->FindMenuItem("File/Reopen");
    ASSERT_NE(reopen, nullptr);
    ASSERT_EQ(reopen->Count(), 2);
    // The full path is in the hint; the caption has only a number and the file name.
    EXPECT_EQ(reopen->Items(0)->Hint, Path("Notes/AboutDlg.pas"));
    // The numbers count from 0, so NoteStore.pas, opened before AboutDlg.pas, is number 1 here.
    ASSERT_TRUE(host_->ClickMenu("File/Reopen/1 NoteStore.pas"));
    EXPECT_TRUE(M().FindModule(Path("Notes/NoteStore.pas")));
    EXPECT_EQ(reopen->Items(0)->Hint, Path("Notes/NoteStore.pas"));  // the latest first
    fileAnswer_.clear();  // the user cancels the dialog: nothing opens
    ASSERT_TRUE(host_->ClickMenu("File/Open..."));
    // The one module is NoteStore.pas from the Reopen command above.
    EXPECT_EQ(M().GetModuleCount(), 1);
    host_->Shutdown();  // the wizards go and come back; the list stays and goes on
    host_->Startup();
    M().OpenModule(Path("Notes/NotesMain.pas"));
    // The same item pointer is used as before the restart, so the menu item itself has to survive
    // it.
    EXPECT_EQ(reopen->Items(0)->Hint, Path("Notes/NotesMain.pas"));
}

// A save that fails says why, and the file stays as it was.
TEST_F(FileMenu, AFailedSaveIsShownAndChangesNothing) {
    const std::string file = Path("Notes/NoteStore.pas");
    const std::string original = ReadFile(file);
    // Takes away write permission for everyone, while the file can still be opened and edited in
    // the host.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    Edit("Notes/NoteStore.pas", "{ edited }");
    // The failed Save must leave the module modified; otherwise Save All would have nothing to
    // write and would report no error.
    for (const char* command : {"File/Save", "File/Save All"}) {
        driver_.Shown.clear();
        ASSERT_TRUE(host_->ClickMenu(command));
        ASSERT_EQ(driver_.Shown.size(), 1u) << command;
        EXPECT_EQ(driver_.Shown[0], "error: Cannot write file \"" + file + "\". It is read-only.") << command;
        EXPECT_EQ(ReadFile(file), original);
    }
    // The folder does not exist. Only the beginning of the message is checked, as the reason given
    // is a different one from the read-only case.
    fileAnswer_ = Path("Missing/Folder/NoteStore.pas");
    driver_.Shown.clear();
    ASSERT_TRUE(host_->ClickMenu("File/Save As..."));
    ASSERT_EQ(driver_.Shown.size(), 1u);
    EXPECT_NE(driver_.Shown[0].find("Cannot write file"), std::string::npos) << driver_.Shown[0];
    // The module may take the new name only once the file has been written.
    EXPECT_EQ(M().CurrentModule()->GetFileName(), file);  // still the file it was
}

}  // namespace
}  // namespace qv
