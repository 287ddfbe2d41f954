// The prefix expert: every component on a form gets a name that begins with
// the prefix chosen for its class.  This unit holds the shared class-to-prefix
// table, the expert with its switches, own prefix list and rename list, the
// two IDE notifiers that rename a component as soon as it gets a name
// without its prefix, and the batch command over the current form or every
// form of the active project.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "addin/core/QVExpert.h"
#include "platform/rtl/StringList.h"
#include "platform/toolsapi/ToolsAPI.h"

namespace qv {

// --- the shared prefix table -------------------------------------------------
// ClassName=Prefix lines in the order they were loaded or added; looked up
// without regard to case, the first line for a class wins.
TStringList& PrefixTable();
// The prefix of the class in the shared table; "" when it has none.
std::string PrefixOfClass(std::string_view className);
// Replaces the prefix of the class's first line, or appends a line.
void SetPrefixOfClass(TStrings& list, const std::string& className, const std::string& prefix);

// The name already begins with the prefix (letter case ignored).
bool NameHasPrefix(std::string_view prefix, std::string_view name);
// What the automatic renaming asks the designer to make unique: the prefix
// and the current name with the digits at its end taken off.
std::string AutoNameBase(std::string_view prefix, std::string_view name);

// Writes one prefix, or the "PopPrefixDefine" switch, into the registry at once.
void StorePrefix(const std::string& className, const std::string& prefix);
void StorePopPrefixDefine(bool value);

class TFormSuggest;

// Shows "Modify Component Name"; the confirmed name, or "" for Cancel.
std::string AskForNewName(const std::string& prefix, const std::string& fileName, const std::string& oldName,
                          const std::string& proposal);

// "Modify Component Name" for a run of questions: the dialog is read from
// its description at the first and shown anew, filled afresh, for each.
class TNewNameDialog {
public:
    TNewNameDialog();
    ~TNewNameDialog();
    TNewNameDialog(const TNewNameDialog&) = delete;
    TNewNameDialog& operator=(const TNewNameDialog&) = delete;
    // The confirmed name, or "" for Cancel.
    std::string Ask(const std::string& prefix, const std::string& fileName, const std::string& oldName,
                    const std::string& proposal);

private:
    std::unique_ptr<TFormSuggest> form_;
};

// --- the expert ----------------------------------------------------------------
class TQVPrefixExpert : public TCustomQVExpert, public virtual IQVXConfigIntf {
    QV_CLASS(TQVPrefixExpert)
public:
    TQVPrefixExpert();
    ~TQVPrefixExpert() override;
    void* QueryInterface(const TGUID& iid) override;

    std::string GetSectionName() override { return "PrefixExpert"; }
    std::string GetIDString() override { return "Quorvel.PrefixExpert"; }
    std::string GetName() override { return "Prefix Expert"; }
    std::string GetIconName() override { return "IDI_Prefix"; }
    void Execute() override {}
    void LoadSettings() override;
    void SaveSettings() override;
    void Configure() override;

    // The action's handlers: the batch command and its enabling rule.
    void PrefixActionExecute(TObject* sender);
    void PrefixActionUpdate(TObject* sender);

    // The batch walks; each rename made is appended to the rename list.
    void RenameFormComponents(const Intf<IOTAFormEditor>& formEditor, TNewNameDialog& dialog);
    void RenameProjectComponents(TNewNameDialog& dialog);
    // Asks for a file and writes the rename list into it as an ini file;
    // nothing when the list is empty or the user cancels.
    void SaveRenameList();

    TStringList& PrefixList() { return *prefixList_; }
    // Three entries per rename: form file, old name, new name.
    TStringList& RenameList() { return *renameList_; }

    bool AutoPopSuggestDlg = true;
    bool PopPrefixDefine = true;
    bool AutoPrefix = true;

private:
    std::unique_ptr<TStringList> prefixList_;
    std::unique_ptr<TStringList> renameList_;
};

// The expert the unit created (the notifiers read its switches); nil
// outside the unit's lifetime.
TQVPrefixExpert* PrefixExpert();

// --- the notifiers ---------------------------------------------------------------
// One rename reported by the form designer.
class TRenameObj : public TPersistent {
    QV_CLASS(TRenameObj)
public:
    TRenameObj() = default;
    TRenameObj(std::string oldName, std::string newName) : OldName(std::move(oldName)), NewName(std::move(newName)) {}
    std::string OldName, NewName;
};

// Watches one open form module: records the renames the designer reports
// and, at the modification notice that follows, renames each component
// that lacks its class's prefix.
class TPreFFormNotifier : public TNotifierObject, public virtual IOTAModuleNotifier, public virtual IOTAFormNotifier {
    QV_CLASS(TPreFFormNotifier)
public:
    explicit TPreFFormNotifier(std::string fileName) : fileName_(std::move(fileName)) {}
    void* QueryInterface(const TGUID& iid) override;

    void Modified() override;
    bool CheckOverwrite() override { return true; }
    void ModuleRenamed(const std::string& newName) override;
    void FormActivated() override {}
    void FormSaving() override {}
    void ComponentRenamed(TOTAHandle componentHandle, const std::string& oldName, const std::string& newName) override;

    const std::string& FileName() const { return fileName_; }
    int RecordCount() const { return int(records_.size()); }

private:
    void RenameRecorded();

    std::string fileName_;
    std::string lastOldName_, lastNewName_;
    bool pending_ = false;
    bool running_ = false;
    std::vector<std::unique_ptr<TRenameObj>> records_;
};

// Attaches a form notifier to each form module the IDE opens and detaches
// it when the file closes.
class TPreFIdeNotifier : public TNotifierObject, public virtual IOTAIDENotifier {
    QV_CLASS(TPreFIdeNotifier)
public:
    void* QueryInterface(const TGUID& iid) override;
    void FileNotification(TOTAFileNotification code, const std::string& fileName, bool& cancel) override;
    void BeforeCompile(IOTAProject*, bool&) override {}
    void AfterCompile(bool) override {}

private:
    void FileOpened(const std::string& fileName);
    void FileClosing(const std::string& fileName);
};

// The notifier index tables: file name of a watched form module, with the
// index the form editor (or the module) gave its notifier.  Sorted, names
// compared without regard to case.
TStringList& FormNotifierTable();
TStringList& ModuleNotifierTable();

void QVPrefix_Initialization();
void QVPrefix_Finalization();

}  // namespace qv
