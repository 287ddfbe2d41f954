// The check window "Correct Property": checks the components of the
// project's forms (or of the current form) against the correction rules,
// corrects at once what the rules say to correct, and lists every rule that
// held.  It is modeless and stays until the application frees it, so a
// result must never outlive the rule or the objects it refers to: the rows
// of a freed component (a deleted component, a closed form) go from the
// list, and new rules clear it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "addin/controls/QVActionControls.h"
#include "addin/correction/QVCorProp.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/toolsapi/ToolsAPI.h"

namespace qv {

class TFormCorProp;
class TCorrectItemWatch;

// One rule that held on one object.  It owns nothing it refers to.
class TCorrectItem : public TPersistent {
    QV_CLASS(TCorrectItem)
public:
    TCorrectItem();
    ~TCorrectItem() override;

    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& v) { fileName_ = v; }
    // The object that owns the checked property: the component, or the
    // object a dotted path leads to.
    TObject* CorrComp() const { return corrComp_; }
    void SetCorrComp(TObject* v) { corrComp_ = v; }
    TPropDef* PropDef() const { return propDef_; }
    void SetPropDef(TPropDef* v) { propDef_ = v; }
    const std::string& PropName() const { return propName_; }
    void SetPropName(const std::string& v) { propName_ = v; }
    const std::string& OldValue() const { return oldValue_; }
    void SetOldValue(const std::string& v) { oldValue_ = v; }

    // The component the rule was checked on (the one a path starts from).
    TComponent* Component() const { return component_; }
    // The last component on the way to CorrComp: the designed object that
    // holds the property.
    TComponent* Holder() const { return holder_; }
    // What the "Component" column shows.
    std::string ComponentText() const;

private:
    friend class TFormCorProp;
    std::string fileName_, propName_, oldValue_;
    TObject* corrComp_ = nullptr;
    TPropDef* propDef_ = nullptr;
    TComponent* component_ = nullptr;
    TComponent* holder_ = nullptr;
    std::string pathHead_;  // the path up to CorrComp ("Font"), "" for none
    std::unique_ptr<TCorrectItemWatch> watch_;
};

class TFormCorProp : public TForm {
    QV_CLASS(TFormCorProp)
public:
    explicit TFormCorProp(TComponent* owner = nullptr);
    ~TFormCorProp() override;
    // Reads the window from its form description, owned by Owner.
    static TFormCorProp* Create(TComponent* owner);

    void SetPropDefList(TPropDefList* list);
    TPropDefList* PropDefList() const { return propDefList_; }
    // Shows the window without making it modal, as FormShow expects.
    void ShowWindow();

    int ResultCount() const { return int(results_.size()); }
    TCorrectItem* Result(int index) const { return results_.at(size_t(index)).get(); }
    // Removes every row and frees every result.
    void ClearResults();

    // Published handlers, bound by name from the form description.
    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void FormDestroy(TObject* sender);
    void ActionCorrectExecute(TObject* sender);
    void ActionCorrectUpdate(TObject* sender);
    void ActionCorrectCompExecute(TObject* sender);
    void ActionCorrectCompUpdate(TObject* sender);
    void ActionLocateCompExecute(TObject* sender);
    void ActionLocateCompUpdate(TObject* sender);
    void btnCloseClick(TObject* sender);
    void btnHelpClick(TObject* sender);

    TRadioButton* RadioButton1 = nullptr;
    TRadioButton* rbCurrent = nullptr;
    TListView* lvResult = nullptr;
    TImageList* ImageList1 = nullptr;
    TAction* ActionCorrect = nullptr;
    TAction* ActionCorrectComp = nullptr;
    TAction* ActionLocateComp = nullptr;

private:
    friend class TCorrectItemWatch;
    void FindControls();
    void EnableCurrentForm();
    // Drops the results of rules that are gone.
    void ForgetOldRules();
    void CheckAllModules();
    void CheckCurrentForm();
    void CheckModule(const Intf<IOTAModule>& module);
    void CheckComponent(const std::string& fileName, const Intf<IOTAComponent>& component);
    void ShowResults();
    // The result of the selected row, or nil.
    TCorrectItem* SelectedResult() const;
    // A watched component is being freed: its results go.
    void DropResultsOf(TCorrectItem* item);

    TPropDefList* propDefList_ = nullptr;
    uint64_t rulesGeneration_ = 0;
    std::vector<std::unique_ptr<TCorrectItem>> results_;
    bool listed_ = false;  // the rows stand for results_ one to one
    TActionControls actionControls_;
};

// Whether the comparison of a rule holds for a property value read by name.
bool RuleHolds(const TPropDef& rule, const Variant& value);
// Writes a rule's value into a property.  A designed component's Name goes
// through its designer's rename; the form that holds the written object is
// marked modified.
void WriteRuleValue(TObject* obj, TComponent* holder, const std::string& propName, const std::string& value);

}  // namespace qv
