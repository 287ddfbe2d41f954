// "Configure Prefix Expert": the expert's three switches and the prefix of
// every installed component class (and of classes with a prefix that are
// not installed), saved to and loaded from prefix definition files.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "addin/controls/QVActionControls.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace qv {

class TQVCheckGroupBox;
class TREEdit;

class TFormConfigPrefix : public TForm {
    QV_CLASS(TFormConfigPrefix)
public:
    explicit TFormConfigPrefix(TComponent* owner = nullptr);
    ~TFormConfigPrefix() override;
    static TFormConfigPrefix* Create(TComponent* owner);

    // ClassName=Prefix lines: set before the dialog is shown (the rows are
    // filled from it), rebuilt from the rows when it closes.
    TStringList& WorkingList() { return *workingList_; }
    void SetWorkingList(const TStrings& prefixes);
    // Rebuilds the working list from the rows that have a prefix.
    void CollectRows();

    // Published handlers, bound by name from the form description.
    void FormClose(TObject* sender);
    void lvCompChange(TObject* sender);
    void ActionModiUpdate(TObject* sender);
    void ActionModiExecute(TObject* sender);
    void ActionConfirmExecute(TObject* sender);
    void ActionLoadPrefixExecute(TObject* sender);
    void ActionSavePrefixesUpdate(TObject* sender);
    void ActionSavePrefixesExecute(TObject* sender);

    TQVCheckGroupBox* qvcgAutoPrefix = nullptr;
    TCheckBox* ckbPopSuggestDlg = nullptr;
    TCheckBox* chkShowPrefixdef = nullptr;
    TREEdit* reePrefix = nullptr;
    TListView* lvComp = nullptr;
    TAction* ActionModi = nullptr;
    TAction* ActionConfirm = nullptr;
    TAction* ActionLoadPrefix = nullptr;
    TAction* ActionSavePrefixes = nullptr;
    TOpenDialog* OpenPrefixDialog = nullptr;
    TSaveDialog* SavePrefixDialog = nullptr;

private:
    void FillRows();
    TListItem* RowOf(const std::string& className) const;

    std::unique_ptr<TStringList> workingList_;
    TActionControls actionControls_;
};

// Prefix definition files: "ClassName=prefix" lines, ";" comment lines and
// blank lines.  Reading refuses anything else with an EPrefixFileError
// naming the file and the line.
class EPrefixFileError : public Exception {
public:
    using Exception::Exception;
};
std::vector<std::pair<std::string, std::string>> ReadPrefixFile(const std::string& fileName);
void WritePrefixFile(const std::string& fileName, const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace qv
