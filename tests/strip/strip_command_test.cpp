// The command "Comment Striper" of the add-in loaded into the headless IDE:
// its dialog answered through the application's dialog driver (what it
// offers, what it saves, Cancel), the progress window, and the walks over
// the current file, the project and the project group.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "host/Host.h"
#include "host/HostEditor.h"
#include "host/HostModuleServices.h"
#include "platform/rtl/Clipbrd.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/Shell.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/streaming/TypInfo.h"
#include "tests/support/AddinHostTest.h"
#include "tests/support/RecordingDialogDriver.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const char* const kSettings = "Software\\Borland\\Delphi\\6.0\\Quorvel\\";
const char* const kSection = "Software\\Borland\\Delphi\\6.0\\Quorvel\\CommentStriper";

TComponent* Part(TCustomForm& form, const std::string& name) {
    TComponent* c = form.FindComponent(name);
    if (!c) ADD_FAILURE() << form.Caption() << " has no " << name;
    return c;
}
bool Checked(TCustomForm& form, const std::string& name) { return GetOrdProp(Part(form, name), "Checked") != 0; }
bool Enabled(TCustomForm& form, const std::string& name) { return dynamic_cast<TControl*>(Part(form, name))->Enabled(); }
bool Visible(TCustomForm& form, const std::string& name) { return dynamic_cast<TControl*>(Part(form, name))->Visible(); }
void Check(TCustomForm& form, const std::string& name, bool value = true) {
    SetOrdProp(Part(form, name), "Checked", value ? 1 : 0);
}
// Clicks a control as the user would; the modal result it left (or none).
int Press(TCustomForm& form, const std::string& name) {
    dynamic_cast<TControl*>(Part(form, name))->Click();
    return form.ModalResult;
}

class StripCommand : public TAddinHostTest {
protected:
    StripCommand() : TAddinHostTest("qvstripcmd", driver_) {}
    void AdjustOptions(THostOptions& options) override { options.HelpControlLibrary = QV_HELP_LIBRARY; }
    Intf<IOTAModule> Open(const fs::path& file) { return host_->Modules().OpenModule(file.string()); }
    THostModule* Module(const fs::path& file) { return host_->Modules().FindHostModule(file.string()); }
    // The text of the open unit's source editor; "" (and a failure) when it is not open.
    std::string EditorText(const fs::path& file) {
        Intf<IOTAModule> module = host_->Modules().FindModule(file.string());
        if (!module) {
            ADD_FAILURE() << file << " is not open";
            return "";
        }
        auto editor = Supports<IOTASourceEditor>(module->GetModuleFileEditor(0));
        return dynamic_cast<THostSourceEditor*>(editor.get())->Buffer().Text();
    }
    // Runs the command with Answer answering its dialog.
    void Run(std::function<int(TCustomForm&)> answer) {
        driver_.Answer = std::move(answer);
        driver_.Shown.clear();
        ASSERT_TRUE(host_->ClickMenu("Quorvel/Comment Striper"));
    }
    // A project of two units, the first with a form, and one entry whose
    // file does not exist.
    fs::path WriteProject(const std::string& folder, const std::string& name) {
        Write(folder + "/" + name + "A.pas", "unit " + name + "A; { a }\r\ninterface\r\nimplementation\r\nend.\r\n");
        Write(folder + "/" + name + "A.dfm", "object F: TForm\r\n  Caption = '{ not a comment }'\r\nend\r\n");
        Write(folder + "/" + name + "B.pas", "unit " + name + "B; // b\r\ninterface\r\nimplementation\r\nend.\r\n");
        return Write(folder + "/" + name + ".dpr", "program " + name + ";\r\n{ p }\r\nuses\r\n  " + name + "A in '" + name +
                                                       "A.pas' {F},\r\n  " + name + "B in '" + name +
                                                       "B.pas',\r\n  Gone in 'Gone.pas';\r\n{$R *.res}\r\nbegin\r\nend.\r\n");
    }

    TRecordingDialogDriver driver_;
};

TEST_F(StripCommand, TheCommandSitsInTheMenuWithItsIcon) {
    auto* action = dynamic_cast<TCustomAction*>(host_->AppBuilder()->FindComponent("CommentAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->Caption(), "Comment Striper");
    EXPECT_EQ(action->Hint(), "Comment Striper Expert");
    EXPECT_EQ(action->Category, "Quorvel");
    EXPECT_GE(action->ImageIndex(), 0);
    TMenuItem* item = host_->FindMenuItem("Quorvel/Comment Striper");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Name(), "CommentActionMenuItem");
}

// What the dialog shows on a fresh registry, and what Cancel and Help do.
TEST_F(StripCommand, FreshDialogCancelTouchesNothingAndHelpOpensItsTopic) {
    const fs::path unit = Write("U.pas", "unit U; { c }\r\nend.\r\n");
    Open(unit);
    Clipboard().SetAsText("kept");
    Run([&](TCustomForm& form) {
        EXPECT_EQ(form.Caption(), "Comment Striper");
        EXPECT_EQ(form.ClientWidth, 447);
        EXPECT_EQ(form.ClientHeight, 254);
        EXPECT_EQ(GetEnumProp(&form, "BorderStyle"), "bsDialog");
        EXPECT_TRUE(Checked(form, "rbCurrFile"));
        EXPECT_FALSE(Checked(form, "rbAllProject") || Checked(form, "rbAllGroup") || Checked(form, "rbDirectory"));
        EXPECT_FALSE(Visible(form, "rbDirectory"));
        EXPECT_TRUE(Checked(form, "ckStripeTodo"));
        EXPECT_TRUE(Checked(form, "ckPrompt"));
        EXPECT_FALSE(Visible(form, "ckPrompt"));
        const std::pair<const char*, const char*> captions[] = {
            {"gbWhere", "Where"},
            {"rbCurrFile", "Current file Only"},
            {"rbAllProject", "All files in Project"},
            {"rbAllGroup", "All files in project group"},
            {"rbDirectory", "All files in directory"},
            {"GroupBox2", "Options"},
            {"ckStripeTodo", "Stripe todo list"},
            {"ckPrompt", "Prompt on stripe"},
            {"btnStripe", "Stripe"},
            {"Button2", "Cancel"},
            {"btnHelp", "Help"},
        };
        for (const auto& [name, caption] : captions)
            EXPECT_EQ(dynamic_cast<TControl*>(Part(form, name))->Caption(), caption) << name;
        // The parts of the directory choice are there, and disabled.
        auto* directory = dynamic_cast<TWinControl*>(Part(form, "rbDirectory"));
        std::vector<std::string> inner;
        for (TControl* c : directory ? directory->ControlList() : std::vector<TControl*>{}) {
            if (c->Caption() == "All files in directory") continue;  // the box's own caption button
            inner.push_back(std::string(c->ClassType()->Name) + " " + c->Caption() + (c->Enabled() ? " enabled" : ""));
        }
        EXPECT_EQ(inner, (std::vector<std::string>{"TLabel Directories:", "TComboBox ", "TSpeedButton ..."}));
        EXPECT_TRUE(Enabled(form, "btnStripe"));
        EXPECT_EQ(Press(form, "btnHelp"), mrNone);
        Check(form, "rbCurrFile", false);
        Check(form, "ckStripeTodo", false);
        return Press(form, "Button2");
    });
    EXPECT_EQ(driver_.Shown, std::vector<std::string>{"modal Comment Striper"});
    EXPECT_EQ(EditorText(unit), "unit U; { c }\r\nend.\r\n");
    EXPECT_EQ(Clipboard().AsText(), "kept");
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKeyReadOnly(kSection) && reg.ValueExists("Where"));
    ASSERT_EQ(launcher_.Calls.size(), 1u);
    EXPECT_EQ(fs::path(launcher_.Calls[0].File).filename(), "context-13.html");
}

// Which choices the dialog offers, and whether Stripe can be pressed, for
// what the IDE holds and the choice stored.
TEST_F(StripCommand, EnablingOfTheChoicesAndOfStripe) {
    const fs::path unit = Write("u/Unit1.Pas", "unit Unit1;\r\nend.\r\n");
    const fs::path inc = Write("u/Defs.inc", "{ x }\r\n");
    const fs::path project = WriteProject("p", "P");
    const fs::path group = Write("g/G.bpg", "PROJECTS = P.exe\r\n\r\nP.exe: ..\\p\\P.dpr\r\n  $(DCC)\r\n");
    struct Row {
        const char* what;
        std::vector<fs::path> open;
        int where;
        bool currFile, allProject, allGroup, stripe;
    };
    const Row rows[] = {
        {"nothing open", {}, 0, false, false, false, false},
        {"a unit", {unit}, 0, true, false, false, true},
        {"an include file in front", {unit, inc}, 0, false, false, false, false},
        {"an include file, project chosen, no project", {inc}, 1, false, false, false, false},
        {"a project", {project}, 1, true, true, false, true},
        {"a group", {group}, 2, true, true, true, true},
        {"a group, the current file chosen", {group, inc}, 0, false, true, true, false},
        {"the hidden directory choice", {}, 3, false, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TRegIniFile(kSettings).WriteInteger("CommentStriper", "Where", row.where);
        Restart();
        for (const fs::path& f : row.open) Open(f);
        Run([&](TCustomForm& form) {
            EXPECT_EQ(Checked(form, "rbDirectory"), row.where == 3);
            EXPECT_EQ(Enabled(form, "rbCurrFile"), row.currFile);
            EXPECT_EQ(Enabled(form, "rbAllProject"), row.allProject);
            EXPECT_EQ(Enabled(form, "rbAllGroup"), row.allGroup);
            EXPECT_EQ(Enabled(form, "btnStripe"), row.stripe);
            // A disabled Stripe does nothing when pressed.
            if (!row.stripe) {
                EXPECT_EQ(Press(form, "btnStripe"), mrNone);
            }
            return mrCancel;
        });
    }
}

// Stripe saves the choices before anything is stripped; the next dialog
// starts from them, also after a restart.
TEST_F(StripCommand, StripeSavesTheChoicesFirst) {
    const fs::path unit = Write("U.pas", "unit U; { c }\r\n{ TODO keep }\r\nend.\r\n");
    Open(unit);
    // Another writer holds the buffer: the strip fails, the choices stay saved.
    auto editor = Supports<IOTASourceEditor>(host_->Modules().FindModule(unit.string())->GetModuleFileEditor(0));
    Intf<IOTAEditWriter> held = editor->CreateUndoableWriter();
    Run([&](TCustomForm& form) {
        Check(form, "ckStripeTodo", false);
        return Press(form, "btnStripe");
    });
    ASSERT_EQ(driver_.Shown.size(), 2u);
    EXPECT_NE(driver_.Shown[1].find("Edit writer not available"), std::string::npos) << driver_.Shown[1];
    held.reset();
    TRegIniFile ini(kSettings);
    EXPECT_EQ(ini.ReadInteger("CommentStriper", "Where", -1), 0);
    EXPECT_FALSE(ini.ReadBool("CommentStriper", "RemoveTodo", true));
    EXPECT_TRUE(ini.ReadBool("CommentStriper", "PromptOnStripe", false));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kSection));
    EXPECT_TRUE(reg.ValueExists("Directory") && reg.ValueExists("FileMask"));
    for (const TCustomForm* f : host_->App().Forms()) EXPECT_NE(f->Caption(), "Processing Files");

    Run([&](TCustomForm& form) {
        EXPECT_FALSE(Checked(form, "ckStripeTodo"));
        return Press(form, "btnStripe");
    });
    EXPECT_EQ(EditorText(unit), "unit U; \r\n{ TODO keep }\r\nend.\r\n");

    Restart();
    Open(unit);
    Run([&](TCustomForm& form) {
        EXPECT_FALSE(Checked(form, "ckStripeTodo"));
        EXPECT_TRUE(Checked(form, "rbCurrFile"));
        return mrCancel;
    });
}

// The current file: the progress window shows its name while it is
// stripped and is gone afterwards; the clipboard holds the text before.
TEST_F(StripCommand, CurrentFileWithTheProgressWindow) {
    const std::string text = "unit U; { c }\r\nbegin{x}end. // y\r\n";
    const fs::path unit = Write("U.pas", text);
    Open(unit);
    std::string shownFile, shownCaption;
    int barMax = -1;
    // The window lets pending messages through while it shows the file.
    host_->App().PostCallback(host_->AppBuilder(), [&] {
        for (TCustomForm* f : host_->App().Forms()) {
            if (f->Caption() != "Processing Files") continue;
            shownCaption = f->Caption();
            shownFile = dynamic_cast<TControl*>(f->FindComponent("lblFile"))->Caption();
            barMax = dynamic_cast<TProgressBar*>(f->FindComponent("ProgBar"))->Max;
            EXPECT_TRUE(f->Visible());
            EXPECT_FALSE(f->IsModal());
            EXPECT_EQ(f->ClientWidth, 460);
            EXPECT_EQ(f->ClientHeight, 92);
            EXPECT_EQ(GetEnumProp(f, "FormStyle"), "fsStayOnTop");
            EXPECT_EQ(GetEnumProp(f, "Position"), "poDesktopCenter");
            EXPECT_EQ(GetEnumProp(f, "BorderStyle"), "bsDialog");
        }
    });
    Run([&](TCustomForm& form) { return Press(form, "btnStripe"); });
    EXPECT_EQ(shownCaption, "Processing Files");
    EXPECT_EQ(shownFile, unit.string());
    EXPECT_EQ(barMax, 1);
    EXPECT_EQ(EditorText(unit), "unit U; \r\nbegin end. \r\n");
    EXPECT_EQ(Clipboard().AsText(), text);
    for (const TCustomForm* f : host_->App().Forms()) EXPECT_NE(f->Caption(), "Processing Files");
    EXPECT_EQ(driver_.Shown, std::vector<std::string>{"modal Comment Striper"});
}

// While the progress window lets pending messages through, the command can
// be started again (a shortcut pressed meanwhile): the inner strip runs to
// its end, the outer one finds nothing left, and no window stays.
TEST_F(StripCommand, StartedAgainWhileItShowsTheFile) {
    const fs::path unit = Write("U.pas", "unit U; { c }\r\nbegin{x}end.\r\n");
    Open(unit);
    host_->App().PostCallback(host_->AppBuilder(), [&] { EXPECT_TRUE(host_->ClickMenu("Quorvel/Comment Striper")); });
    int shown = 0;
    Run([&](TCustomForm& form) {
        ++shown;
        return Press(form, "btnStripe");
    });
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(EditorText(unit), "unit U; \r\nbegin end.\r\n");
    for (const TCustomForm* f : host_->App().Forms()) EXPECT_NE(f->Caption(), "Processing Files");
    EXPECT_EQ(driver_.Shown, (std::vector<std::string>{"modal Comment Striper", "modal Comment Striper"}));
}

// A project: every module with a file is opened and its unit text
// stripped; an entry whose file is missing is passed over.  A group: every
// project's modules.
TEST_F(StripCommand, ProjectAndGroupWalks) {
    const fs::path project = WriteProject("p", "P");
    Open(project);
    ASSERT_EQ(Module(dir_ / "p/PB.pas"), nullptr);
    Run([&](TCustomForm& form) {
        Check(form, "rbAllProject");
        return Press(form, "btnStripe");
    });
    EXPECT_EQ(driver_.Shown, std::vector<std::string>{"modal Comment Striper"});
    EXPECT_EQ(EditorText(dir_ / "p/PA.pas"), "unit PA; \r\ninterface\r\nimplementation\r\nend.\r\n");
    EXPECT_EQ(EditorText(dir_ / "p/PB.pas"), "unit PB; \r\ninterface\r\nimplementation\r\nend.\r\n");
    EXPECT_EQ(EditorText(project).find("{ p }"), std::string::npos);
    EXPECT_NE(EditorText(project).find("{$R *.res}"), std::string::npos);
    EXPECT_EQ(TRegIniFile(kSettings).ReadInteger("CommentStriper", "Where", -1), 1);

    host_->CloseModules();
    WriteProject("q", "Q");
    const fs::path group = Write("G.bpg", "PROJECTS = P.exe Q.exe\r\n\r\nP.exe: p\\P.dpr\r\n  $(DCC)\r\n\r\n"
                                          "Q.exe: q\\Q.dpr\r\n  $(DCC)\r\n");
    Open(group);
    Run([&](TCustomForm& form) {
        EXPECT_TRUE(Checked(form, "rbAllProject"));  // the choice saved last time
        Check(form, "rbAllGroup");
        return Press(form, "btnStripe");
    });
    for (const char* u : {"p/PA.pas", "p/PB.pas", "q/QA.pas", "q/QB.pas"})
        EXPECT_EQ(EditorText(dir_ / u).find("{ a }"), std::string::npos) << u;
    EXPECT_EQ(EditorText(dir_ / "q/QB.pas"), "unit QB; \r\ninterface\r\nimplementation\r\nend.\r\n");
}

// The hidden directory choice, when stored, strips nothing.
TEST_F(StripCommand, TheDirectoryChoiceStripsNothing) {
    const fs::path unit = Write("U.pas", "unit U; { c }\r\nend.\r\n");
    TRegIniFile(kSettings).WriteInteger("CommentStriper", "Where", 3);
    Restart();
    Open(unit);
    Run([&](TCustomForm& form) { return Press(form, "btnStripe"); });
    EXPECT_EQ(EditorText(unit), "unit U; { c }\r\nend.\r\n");
    EXPECT_EQ(TRegIniFile(kSettings).ReadInteger("CommentStriper", "Where", -1), 3);
}

}  // namespace
}  // namespace qv
