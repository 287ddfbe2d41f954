/*
 * Lets the user edit the prefix of each component class and exchange the prefixes with text files.
 * The caller hands over a list, which is copied and shown as rows merged with the installed
 * classes; edits and loaded files change the rows alone. CollectRows turns the rows back into the
 * working list, which the caller reads after OK. The file functions stand apart from the dialog:
 * reading checks each line and throws at the first bad one, naming file and line.
 */
#include "addin/naming/QVPrefixCfg.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "addin/controls/QVCheckGroupBox.h"
#include "addin/controls/REEdit.h"
#include "addin/core/QVFormResource.h"
#include "addin/core/QVOTALib.h"
#include "addin/core/QVStrLib.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

QV_CLASS_IMPL(TFormConfigPrefix, TForm)

namespace {

// Plain ASCII ranges, so the result does not depend on the locale, and accented letters are
// refused.
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
// The characters the prefix edit lets a user type.
bool IsPrefixChar(char c) { return IsIdentStart(c) || c == ' ' || c == ','; }

// Gives messages the form "file:3: fault", with lines counted from 1.
std::string LineFault(const std::string& fileName, int line, const std::string& fault) {
    return fileName + ":" + std::to_string(line) + ": " + fault;
}

}  // namespace

// --- prefix definition files ----------------------------------------------------
std::vector<std::pair<std::string, std::string>> ReadPrefixFile(const std::string& fileName) {
    // Binary mode keeps the line ends as they are in the file; the loop below splits them itself
    // on all platforms.
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EPrefixFileError(fileName + ": cannot be read");
    std::ostringstream whole;
    whole << in.rdbuf();
    if (in.bad()) throw EPrefixFileError(fileName + ": cannot be read");
    // An empty file gives an empty text, so the loop is skipped and no pairs are returned.
    const std::string text = whole.str();
    std::vector<std::pair<std::string, std::string>> pairs;
    int lineNo = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find_first_of("\r\n", at);
        // The last line may lack a line end; it then runs to the end of the text, and the next
        // position lies beyond it, which stops the loop.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        // Blank and comment lines count too, so the number in a message matches what an editor
        // shows.
        ++lineNo;
        // CR LF, CR or LF ends a line.
        at = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
        // The cast matters where char is signed: bytes above 127 would be negative there and pass
        // for control characters. Tabs are let through.
        for (char c : line)
            if (static_cast<unsigned char>(c) < 32 && c != '\t')
                throw EPrefixFileError(LineFault(fileName, lineNo, "not a text file (control character in the line)"));
        // A comment needs its semicolon in the first column; after a leading blank the line is
        // read as a definition.
        if (Trim(line).empty() || line[0] == ';') continue;
        // Splits at the first '='. In "TButton=a=b" the prefix would be "a=b", which the character
        // test below rejects.
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            throw EPrefixFileError(LineFault(fileName, lineNo, "expected a ClassName=prefix line, found \"" + line + "\""));
        // Neither part is trimmed: "TButton =btn" fails because of the blank in the class name,
        // while blanks in the prefix are kept.
        const std::string cls = line.substr(0, eq), prefix = line.substr(eq + 1);
        if (cls.empty() || !IsIdentStart(cls[0]) ||
            std::any_of(cls.begin(), cls.end(), [](char c) { return !IsIdentChar(c); }))
            throw EPrefixFileError(LineFault(fileName, lineNo, "\"" + cls + "\" is not a class name"));
        // Digits are refused. An empty prefix passes, so "TButton=" is a valid line that clears
        // the prefix of that class when loaded.
        if (std::any_of(prefix.begin(), prefix.end(), [](char c) { return !IsPrefixChar(c); }))
            throw EPrefixFileError(LineFault(fileName, lineNo,
                                             "\"" + prefix + "\" is not a prefix (letters, '_', ',' and blanks only)"));
        // Repeated classes are all kept in file order; the loading action applies them in turn, so
        // the last one wins.
        pairs.emplace_back(cls, prefix);
    }
    return pairs;
}

// The heading starts with a semicolon, so ReadPrefixFile skips it when the file is loaded again.
void WritePrefixFile(const std::string& fileName, const std::vector<std::pair<std::string, std::string>>& pairs) {
    TStringList lines;
    lines.Add("; Quorvel prefix definitions: ClassName=prefix");
    for (const auto& [cls, prefix] : pairs) lines.Add(cls + "=" + prefix);
    lines.SaveToFile(fileName);
}

// --- the dialog -----------------------------------------------------------------------
TFormConfigPrefix::TFormConfigPrefix(TComponent* owner) : TForm(owner), workingList_(std::make_unique<TStringList>()) {}
TFormConfigPrefix::~TFormConfigPrefix() = default;

TFormConfigPrefix* TFormConfigPrefix::Create(TComponent* owner) {
    // The unique_ptr deletes the half-built form if a later step throws; release() at the end
    // passes it to the caller.
    std::unique_ptr<TFormConfigPrefix> form(ReadFormResource<TFormConfigPrefix>(owner));
    TFormConfigPrefix* f = form.get();
    // These names must match those in the form description, since the components are looked up by
    // them.
    f->qvcgAutoPrefix = NamedComponent<TQVCheckGroupBox>(f, "qvcgAutoPrefix");
    f->ckbPopSuggestDlg = NamedComponent<TCheckBox>(f, "ckbPopSuggestDlg");
    f->chkShowPrefixdef = NamedComponent<TCheckBox>(f, "chkShowPrefixdef");
    f->reePrefix = NamedComponent<TREEdit>(f, "reePrefix");
    f->lvComp = NamedComponent<TListView>(f, "lvComp");
    f->ActionModi = NamedComponent<TAction>(f, "ActionModi");
    f->ActionConfirm = NamedComponent<TAction>(f, "ActionConfirm");
    f->ActionLoadPrefix = NamedComponent<TAction>(f, "ActionLoadPrefix");
    f->ActionSavePrefixes = NamedComponent<TAction>(f, "ActionSavePrefixes");
    f->OpenPrefixDialog = NamedComponent<TOpenDialog>(f, "OpenPrefixDialog");
    f->SavePrefixDialog = NamedComponent<TSaveDialog>(f, "SavePrefixDialog");
    // The description's columns, should the platform not have read them.
    if (f->lvComp->ColumnCount() == 0) {
        f->lvComp->AddColumn("ComponentName", 200);
        f->lvComp->AddColumn("Prefix", 100);
    }
    f->actionControls_.Link(f);
    return form.release();
}

void TFormConfigPrefix::SetWorkingList(const TStrings& prefixes) {
    // The list is copied, so the caller's own stays unchanged until it takes the result back.
    workingList_->Assign(prefixes);
    FillRows();
}

void TFormConfigPrefix::FillRows() {
    lvComp->ClearItems();
    std::unique_ptr<TStringList> installed(GetComponentClassNames());
    TStringList lines;
    // Installed classes enter as "TButton=", without a prefix, so that classes not yet defined can
    // be offered for editing as well.
    for (int i = 0; i < installed->Count(); ++i) lines.Add(installed->Strings(i) + "=");
    std::unique_ptr<TStringList> merged(MergeValues(lines, *workingList_));
    for (int i = 0; i < merged->Count(); ++i) {
        TListItem* row = lvComp->AddItem(merged->Names(i));
        row->SubItems.Add(merged->ValueFromIndex(i));
    }
}

// Searches from the top without regard to letter case; null means that the class has no row.
TListItem* TFormConfigPrefix::RowOf(const std::string& className) const {
    for (int i = 0; i < lvComp->ItemCount(); ++i)
        if (SameText(lvComp->Item(i)->Caption, className)) return lvComp->Item(i);
    return nullptr;
}

// Rebuilds the working list from the rows. Rows with a blank prefix are left out, which is how a
// prefix gets removed: the expert's SaveSettings deletes stored values whose class has no line.
// Trim serves the test only; the prefix is kept as typed.
void TFormConfigPrefix::CollectRows() {
    workingList_->Clear();
    for (int i = 0; i < lvComp->ItemCount(); ++i) {
        TListItem* row = lvComp->Item(i);
        const std::string prefix = row->SubItems.Count() > 0 ? row->SubItems.Strings(0) : "";
        if (!Trim(prefix).empty()) workingList_->Add(FormatSD("%s=%s", {row->Caption, prefix}));
    }
}

void TFormConfigPrefix::FormClose(TObject*) { CollectRows(); }

void TFormConfigPrefix::lvCompChange(TObject*) {
    TListItem* row = lvComp->Selected();
    // With no row selected the edit keeps its text.
    if (row && row->SubItems.Count() > 0) reePrefix->SetText(row->SubItems.Strings(0));
}

void TFormConfigPrefix::ActionModiUpdate(TObject*) {
    ActionModi->SetEnabled(lvComp->Selected() && !reePrefix->Empty() && reePrefix->Valid());
}

// Writes the edit's text into the selected row; the working list follows at the next CollectRows.
void TFormConfigPrefix::ActionModiExecute(TObject*) {
    TListItem* row = lvComp->Selected();
    if (!row) return;
    if (row->SubItems.Count() == 0) row->SubItems.Add(reePrefix->Text());
    else row->SubItems.SetString(0, reePrefix->Text());
}

// Setting the result ends ShowModal with mrOk, the value Configure waits for before it takes
// anything over.
void TFormConfigPrefix::ActionConfirmExecute(TObject*) { ModalResult = mrOk; }

void TFormConfigPrefix::ActionLoadPrefixExecute(TObject*) {
    if (!OpenPrefixDialog->Execute()) return;
    // The whole file is read before any row changes: a bad file changes nothing.
    const auto pairs = ReadPrefixFile(OpenPrefixDialog->FileName);
    // The file is laid over the rows: known classes get the new prefix, unknown ones a new row,
    // and rows the file does not mention stay. Cancelling the dialog afterwards still discards all
    // of it.
    for (const auto& [cls, prefix] : pairs) {
        TListItem* row = RowOf(cls);
        if (!row) {
            row = lvComp->AddItem(cls);
            row->SubItems.Add(prefix);
        } else if (row->SubItems.Count() == 0) {
            row->SubItems.Add(prefix);
        } else {
            row->SubItems.SetString(0, prefix);
        }
    }
}

void TFormConfigPrefix::ActionSavePrefixesUpdate(TObject*) { ActionSavePrefixes->SetEnabled(lvComp->ItemCount() > 0); }

void TFormConfigPrefix::ActionSavePrefixesExecute(TObject*) {
    if (!SavePrefixDialog->Execute()) return;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < lvComp->ItemCount(); ++i) {
        TListItem* row = lvComp->Item(i);
        // Rows without a prefix are written too, as "TButton=", so loading the file later also
        // clears prefixes that were empty when it was saved.
        pairs.emplace_back(row->Caption, row->SubItems.Count() > 0 ? row->SubItems.Strings(0) : "");
    }
    WritePrefixFile(SavePrefixDialog->FileName, pairs);
}

QV_PUBLISHED(TFormConfigPrefix) {
    // The form description binds its events by these strings, so renaming a handler must not
    // change its string unless the description changes with it.
    p.Method<&TFormConfigPrefix::FormClose>("FormClose");
    p.Method<&TFormConfigPrefix::lvCompChange>("lvCompChange");
    p.Method<&TFormConfigPrefix::ActionModiUpdate>("ActionModiUpdate");
    p.Method<&TFormConfigPrefix::ActionModiExecute>("ActionModiExecute");
    p.Method<&TFormConfigPrefix::ActionConfirmExecute>("ActionConfirmExecute");
    p.Method<&TFormConfigPrefix::ActionLoadPrefixExecute>("ActionLoadPrefixExecute");
    p.Method<&TFormConfigPrefix::ActionSavePrefixesUpdate>("ActionSavePrefixesUpdate");
    p.Method<&TFormConfigPrefix::ActionSavePrefixesExecute>("ActionSavePrefixesExecute");
    p.Creatable();
}

}  // namespace qv
