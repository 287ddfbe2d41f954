// The rule editor "Configure Correct Property": the correction rules as rows
// of a grid, loaded from and saved to rule files, written back into the
// expert's rule list only on OK.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "addin/controls/QVActionControls.h"
#include "addin/correction/QVCorProp.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/RxCtrls.h"

namespace qv {

class TFormCorPropCfg : public TForm {
    QV_CLASS(TFormCorPropCfg)
public:
    explicit TFormCorPropCfg(TComponent* owner = nullptr);
    static TFormCorPropCfg* Create(TComponent* owner);

    // The list the dialog shows and, on OK, rebuilds (not owned).
    void SetPropDefList(TPropDefList* list) { propDefList_ = list; }

    // Published handlers, bound by name from the form description.
    void FormShow(TObject* sender);
    void PropGridCanEditCell(TObject* sender, int row, int col, bool& canEdit);
    void PropGridGetEditorType(TObject* sender, int col, int row, TEditorType& editor);
    void PropGridAutoRow(TObject* sender, int row);
    void ActionConfirmUpdate(TObject* sender);
    void ActionConfirmExecute(TObject* sender);
    void ActionSaveUpdate(TObject* sender);
    void ActionSaveExecute(TObject* sender);
    void ActionLoadExecute(TObject* sender);

    TAdvStringGrid* PropGrid = nullptr;
    TStrHolder* CompareHolder = nullptr;
    TStrHolder* ActionHolder = nullptr;
    TOpenDialog* OpenDialog = nullptr;
    TSaveDialog* SaveDialog = nullptr;
    TAction* ActionConfirm = nullptr;
    TAction* ActionLoad = nullptr;
    TAction* ActionSave = nullptr;

private:
    void FindControls();
    // Every rule row is complete and names its operator and action exactly.
    bool RowsConfirmable() const;
    // The grid shows these rules (one blank row for none).
    void FillGrid(const std::vector<const TPropDef*>& rules);
    // A rule of each row below the header, trimmed.
    std::vector<std::unique_ptr<TPropDef>> RulesOfGrid() const;

    TPropDefList* propDefList_ = nullptr;
    TActionControls actionControls_;
};

}  // namespace qv
