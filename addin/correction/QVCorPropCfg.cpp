/*
 * The grid works as a scratch copy of the rule list. Showing the form turns the list's rules into
 * cell text, loading replaces that text with the rules of a file, and saving turns it into rules
 * for a file; none of these changes the list. Confirming alone rebuilds the list, from the rules
 * RulesOfGrid makes out of the cells. RowsConfirmable guards both confirming and saving, since
 * RulesOfGrid makes no check of its own. SetPropDefList has to come before the form is shown,
 * because showing and confirming assert on the list.
 */
#include "addin/correction/QVCorPropCfg.h"

#include "addin/core/QVFormResource.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

QV_CLASS_IMPL(TFormCorPropCfg, TForm)

static const char* const kUnit = "QVCorPropCfg";

// The headers and widths in FindControls follow this order by position. RowsConfirmable walks
// colCompName to colToValue as one range, so a column that may stay blank has to lie outside it.
enum : int { colActive, colCompName, colPropName, colCompare, colValue, colAction, colToValue };

TFormCorPropCfg::TFormCorPropCfg(TComponent* owner) : TForm(owner) {}

// The unique_ptr frees the form if a step before the end throws. Without an owner the caller has
// to free the result.
TFormCorPropCfg* TFormCorPropCfg::Create(TComponent* owner) {
    std::unique_ptr<TFormCorPropCfg> form(ReadFormResource<TFormCorPropCfg>(nullptr));
    form->FindControls();
    if (owner) owner->InsertComponent(form.get());
    return form.release();
}

void TFormCorPropCfg::FindControls() {
    PropGrid = NamedComponent<TAdvStringGrid>(this, "PropGrid");
    CompareHolder = NamedComponent<TStrHolder>(this, "CompareHolder");
    ActionHolder = NamedComponent<TStrHolder>(this, "ActionHolder");
    OpenDialog = NamedComponent<TOpenDialog>(this, "OpenDialog");
    SaveDialog = NamedComponent<TSaveDialog>(this, "SaveDialog");
    ActionConfirm = NamedComponent<TAction>(this, "ActionConfirm");
    ActionLoad = NamedComponent<TAction>(this, "ActionLoad");
    ActionSave = NamedComponent<TAction>(this, "ActionSave");
    static const char* const headers[] = {"", "Component", "Property ", "Compare", "Value", "Action", "To Value"};
    static const int widths[] = {21, 89, 89, 84, 75, 64, 64};
    for (int c = 0; c < 7; ++c) {
        PropGrid->SetCell(c, 0, headers[c]);
        PropGrid->SetColWidth(c, widths[c]);
    }
    actionControls_.Link(this);
}

void TFormCorPropCfg::FillGrid(const std::vector<const TPropDef*>& rules) {
    const int rows = int(rules.size()) + 1;
    // One row is the header. Three rules make four rows; no rules make one, raised to two so there
    // is a blank row to type in.
    PropGrid->SetRowCount(rows == 1 ? 2 : rows);
    for (int r = 1; r < PropGrid->RowCount(); ++r) {
        // Loading refills a grid already in use, so old boxes and text go first; otherwise an
        // empty rule set would leave the former first rule in row 1.
        PropGrid->RemoveCheckBox(colActive, r);
        for (int c = 0; c < PropGrid->ColCount(); ++c) PropGrid->SetCell(c, r, "");
    }
    PropGrid->Col = 0;
    PropGrid->Row = 1;
    if (rules.empty()) {
        PropGrid->AddCheckBox(colActive, 1, false);
        return;
    }
    for (size_t i = 0; i < rules.size(); ++i) {
        const TPropDef& rule = *rules[i];
        const int r = int(i) + 1;
        PropGrid->AddCheckBox(colActive, r, rule.Active());
        PropGrid->SetCell(colCompName, r, rule.CompName());
        PropGrid->SetCell(colPropName, r, rule.PropName());
        // An ordinal outside the table shows as a blank cell to choose anew.
        PropGrid->SetCell(colCompare, r, CompareOperText(rule.Compare()));
        PropGrid->SetCell(colValue, r, rule.Value());
        PropGrid->SetCell(colAction, r, PropActionText(rule.Action()));
        PropGrid->SetCell(colToValue, r, rule.ToValue());
    }
}

// Starts again from the list, so edits left unconfirmed are lost. The pointers are only borrowed
// for the copy into cells.
void TFormCorPropCfg::FormShow(TObject*) {
    Assert(propDefList_ != nullptr, kUnit, __LINE__);
    std::vector<const TPropDef*> rules;
    for (int i = 0; i < propDefList_->Count(); ++i) rules.push_back(propDefList_->Items(i));
    FillGrid(rules);
}

void TFormCorPropCfg::PropGridCanEditCell(TObject*, int row, int, bool& canEdit) { canEdit = row > 0; }

void TFormCorPropCfg::PropGridGetEditorType(TObject*, int col, int, TEditorType& editor) {
    const TStrHolder* holder = col == colCompare ? CompareHolder : col == colAction ? ActionHolder : nullptr;
    if (!holder) return;
    editor = TEditorType::edComboList;
    // Both columns share one combo list, so it is emptied before the strings of this column go in.
    PropGrid->ClearComboString();
    for (int i = 0; i < holder->Strings().Count(); ++i) PropGrid->AddComboString(holder->Strings()[i]);
}

// A row the grid adds starts ticked; with no box RulesOfGrid would take it as inactive.
void TFormCorPropCfg::PropGridAutoRow(TObject*, int row) { PropGrid->AddCheckBox(colActive, row, true); }

// Inactive rows have to be complete too, as the box is not looked at. With only the header row the
// loop does not run and the answer is true.
bool TFormCorPropCfg::RowsConfirmable() const {
    for (int r = 1; r < PropGrid->RowCount(); ++r) {
        for (int c = colCompName; c <= colToValue; ++c)
            if (Trim(PropGrid->Cell(c, r)).empty()) return false;
        // Text that came in past the drop-down lists must still be exact:
        // an unknown operator or action would silently become "<>" or
        // "AutoCorrect".
        if (!IsCompareOperText(Trim(PropGrid->Cell(colCompare, r)))) return false;
        if (!IsPropActionText(Trim(PropGrid->Cell(colAction, r)))) return false;
    }
    return true;
}

void TFormCorPropCfg::ActionConfirmUpdate(TObject*) { ActionConfirm->SetEnabled(RowsConfirmable()); }

std::vector<std::unique_ptr<TPropDef>> TFormCorPropCfg::RulesOfGrid() const {
    std::vector<std::unique_ptr<TPropDef>> rules;
    for (int r = 1; r < PropGrid->RowCount(); ++r) {
        auto rule = std::make_unique<TPropDef>();
        // A row without a box (text pasted past the grid's rows) is inactive.
        rule->SetActive(PropGrid->HasCheckBox(colActive, r) && PropGrid->GetCheckBoxState(colActive, r));
        rule->SetCompName(Trim(PropGrid->Cell(colCompName, r)));
        rule->SetPropName(Trim(PropGrid->Cell(colPropName, r)));
        rule->SetCompare(StrToCompareOper(Trim(PropGrid->Cell(colCompare, r))));
        rule->SetValue(Trim(PropGrid->Cell(colValue, r)));
        rule->SetAction(StrToPropAction(Trim(PropGrid->Cell(colAction, r))));
        rule->SetToValue(Trim(PropGrid->Cell(colToValue, r)));
        rules.push_back(std::move(rule));
    }
    return rules;
}

void TFormCorPropCfg::ActionConfirmExecute(TObject*) {
    Assert(propDefList_ != nullptr, kUnit, __LINE__);
    // The shortcut runs the action without its update: check once more.
    if (!RowsConfirmable()) return;
    // All rules are built before the list is cleared, so a failure in building leaves the old
    // rules in place.
    std::vector<std::unique_ptr<TPropDef>> rules = RulesOfGrid();
    propDefList_->Clear();
    for (auto& rule : rules) propDefList_->Add(rule.release());
    ModalResult = mrOk;
}

void TFormCorPropCfg::ActionSaveUpdate(TObject*) {
    // RowsConfirmable is true for a grid with no rule rows, so saving asks for at least one as
    // well.
    ActionSave->SetEnabled(RowsConfirmable() && PropGrid->RowCount() > 1);
}

void TFormCorPropCfg::ActionSaveExecute(TObject*) {
    if (!RowsConfirmable() || PropGrid->RowCount() <= 1) return;
    if (!SaveDialog->Execute()) return;
    std::vector<std::unique_ptr<TPropDef>> rules = RulesOfGrid();
    std::vector<const TPropDef*> view;
    for (const auto& r : rules) view.push_back(r.get());
    SaveRuleFile(SaveDialog->FileName, view);
}

void TFormCorPropCfg::ActionLoadExecute(TObject*) {
    if (!OpenDialog->Execute()) return;
    // Read whole before the grid changes: a damaged file leaves it as it was.
    std::vector<std::unique_ptr<TPropDef>> rules = LoadRuleFile(OpenDialog->FileName);
    std::vector<const TPropDef*> view;
    for (const auto& r : rules) view.push_back(r.get());
    // FillGrid copies the texts into cells, so the loaded rules may go when this method ends.
    FillGrid(view);
}

QV_PUBLISHED(TFormCorPropCfg) {
    p.Method<&TFormCorPropCfg::FormShow>("FormShow");
    p.Method<&TFormCorPropCfg::PropGridCanEditCell>("PropGridCanEditCell");
    p.Method<&TFormCorPropCfg::PropGridGetEditorType>("PropGridGetEditorType");
    p.Method<&TFormCorPropCfg::PropGridAutoRow>("PropGridAutoRow");
    p.Method<&TFormCorPropCfg::ActionConfirmUpdate>("ActionConfirmUpdate");
    p.Method<&TFormCorPropCfg::ActionConfirmExecute>("ActionConfirmExecute");
    p.Method<&TFormCorPropCfg::ActionSaveUpdate>("ActionSaveUpdate");
    p.Method<&TFormCorPropCfg::ActionSaveExecute>("ActionSaveExecute");
    p.Method<&TFormCorPropCfg::ActionLoadExecute>("ActionLoadExecute");
    p.Creatable();
}

}  // namespace qv
