/*
 * A run walks from the modules to their form editors, then to the root and its components, and
 * tries the active rules on each. A rule that holds may write its new value at once and leaves a
 * TCorrectItem in results_; ShowResults then makes one row per result in the same order, so the
 * selected row's index finds its result. Results keep bare pointers to rules and live objects. The
 * list's generation number tells when the rules have changed, and a watch in each result tells
 * when a component is freed. A run needs SetPropDefList first.
 */
#include "addin/correction/QVFrmCorProp.h"

#include <algorithm>
#include <memory>

#include "addin/controls/QVActionControls.h"
#include "addin/core/QVFormResource.h"
#include "addin/core/QVOTALib.h"
#include "addin/core/QVStrLib.h"
#include "addin/correction/QVRTTILib.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Graphics.h"

namespace qv {

QV_CLASS_IMPL(TCorrectItem, TPersistent)
QV_CLASS_IMPL(TFormCorProp, TForm)

static const char* const kUnit = "QVFrmCorProp";

// Tells the window when a component that a result depends on is freed.
class TCorrectItemWatch : public TComponent {
    QV_CLASS(TCorrectItemWatch)
public:
    TCorrectItemWatch(TFormCorProp* window, TCorrectItem* item) : window_(window), item_(item) {}
    void Watch(TComponent* c) {
        if (c) FreeNotification(c);
    }

protected:
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        // Dropping the result frees this watch too, so the call has to stay the last statement.
        // While the watch itself is being destroyed its result is already going, and nothing more
        // is to be dropped.
        if (operation == TOperation::opRemove && !IsDestroying()) window_->DropResultsOf(item_);
    }

private:
    TFormCorProp* window_;
    TCorrectItem* item_;
};
QV_CLASS_IMPL(TCorrectItemWatch, TComponent)

// --- TCorrectItem ------------------------------------------------------------------
TCorrectItem::TCorrectItem() = default;
// Defined here because the header only declares TCorrectItemWatch, and the unique_ptr needs the
// whole class to delete it.
TCorrectItem::~TCorrectItem() = default;

std::string TCorrectItem::ComponentText() const {
    if (!component_) return "";
    // For a rule on "Font.Size" of Button1 the text is "Button1.Font"; for one on "Caption" it is
    // "Button1".
    return pathHead_.empty() ? component_->Name() : component_->Name() + "." + pathHead_;
}

QV_PUBLISHED(TCorrectItem) {
    p.Prop("FileName", &TCorrectItem::FileName, &TCorrectItem::SetFileName);
    p.Prop("CorrComp", &TCorrectItem::CorrComp, &TCorrectItem::SetCorrComp);
    p.Prop("PropDef", &TCorrectItem::PropDef, &TCorrectItem::SetPropDef);
    p.Prop("PropName", &TCorrectItem::PropName, &TCorrectItem::SetPropName);
    p.Prop("OldValue", &TCorrectItem::OldValue, &TCorrectItem::SetOldValue);
}

// --- comparing and writing ---------------------------------------------------------
bool RuleHolds(const TPropDef& rule, const Variant& value) {
    const unsigned op = unsigned(rule.Compare());
    // An ordinal beyond the last operator would reach the default branch and act as "not equal".
    // The unsigned cast makes a negative one large, so this test catches it too.
    if (op > unsigned(TCompareOper::coNotEqual)) return false;
    const TCompareOper oper = rule.Compare();
    // The property value stands on the left: coLarge with a rule value of 10 holds for 12, not for
    // 10.
    auto order = [oper](auto p, auto v) {
        switch (oper) {
        case TCompareOper::coLarge: return p > v;
        case TCompareOper::coLess: return p < v;
        case TCompareOper::coLargeEqual: return p >= v;
        case TCompareOper::coLessEqual: return p <= v;
        case TCompareOper::coEqual: return p == v;
        default: return p != v;
        }
    };
    try {
        // The rule's text, not the property's type, picks the comparison: "10" compares as
        // integers, "1.5" as floating point, "clRed" as text. The integer test comes first so that
        // whole numbers are compared exactly.
        if (IsIntegerText(rule.Value())) {
            const int64_t v = StrToInt(rule.Value());
            return order(value.AsInteger(), v);
        }
        if (IsFloatText(rule.Value())) {
            const double v = TextToFloat(rule.Value()), p = value.AsFloat();
            // Equality goes by the printed form, so two numbers that differ only in digits that
            // are not printed count as equal. Ordering uses the numbers themselves.
            if (oper == TCompareOper::coEqual || oper == TCompareOper::coNotEqual)
                return order(Variant::Float(p).AsString(), Variant::Float(v).AsString());
            return order(p, v);
        }
        // Text has no order here: "greater" or "less" against a word does not hold.
        if (oper != TCompareOper::coEqual && oper != TCompareOper::coNotEqual) return false;
        return order(value.AsString(), rule.Value());
    } catch (const EConvertError&) {
        // A value that cannot be converted fails the rule whatever its operator, "not equal"
        // included.
        return false;
    }
}

namespace {

TComponent* NativeOf(const Intf<IOTAComponent>& component) {
    auto native = Supports<INTAComponent>(component);
    return native ? native->GetComponent() : nullptr;
}

// The open form editor whose form is or owns `c`, or nil.
Intf<IOTAFormEditor> FormEditorOf(TComponent* c) {
    if (!c) return nullptr;
    auto services = Supports<IOTAModuleServices>(BorlandIDEServices);
    if (!services) return nullptr;
    for (int m = 0; m < services->GetModuleCount(); ++m) {
        Intf<IOTAModule> module = services->GetModule(m);
        if (!module) continue;
        for (int e = 0; e < module->GetModuleFileCount(); ++e) {
            auto form = Supports<IOTAFormEditor>(module->GetModuleFileEditor(e));
            if (!form) continue;
            TComponent* root = NativeOf(form->GetRootComponent());
            // Only direct ownership by the root counts; a component owned by another component on
            // the form does not match.
            if (root && (c == root || c->Owner() == root)) return form;
        }
    }
    return nullptr;
}

void MarkModified(const Intf<IOTAFormEditor>& form) {
    if (auto nta = Supports<INTAFormEditor>(form))
        if (Intf<IDesigner> designer = nta->GetFormDesigner()) designer->Modified();
}

// The rule named as a user finds it in the rule editor: its row, class and
// property.
std::string RuleTitle(const TPropDefList& rules, const TPropDef& rule) {
    // Rules are matched by address, not by content, so duplicates keep their own numbers. Index 0
    // is row 1, as in the editor's grid; a rule not in the list gives 0.
    int row = 0;
    for (int i = 0; i < rules.Count(); ++i)
        if (rules.Items(i) == &rule) row = i + 1;
    return "Rule " + std::to_string(row) + " (" + rule.CompName() + ", " + rule.PropName() + ")";
}

// The path "A.B.C" resolved from obj as ResolvePropertyPath does, one
// segment at a time, noting the last component on the way.
bool ResolveNotingHolder(TObject*& obj, std::string& path, TComponent*& holder) {
    holder = dynamic_cast<TComponent*>(obj);
    for (size_t dot; (dot = path.find('.')) != std::string::npos;) {
        // The dot stays on the step because ResolvePropertyPath follows only what stands before a
        // dot. "Font.Size" gives the step "Font." and leaves "Size" in path, the name to read from
        // obj. Since Font is no component, holder stays at the one before it. On failure obj and
        // path are already changed.
        std::string step = path.substr(0, dot + 1);
        path.erase(0, dot + 1);
        if (!ResolvePropertyPath(obj, step)) return false;
        if (auto* c = dynamic_cast<TComponent*>(obj)) holder = c;
    }
    return true;
}

}  // namespace

void WriteRuleValue(TObject* obj, TComponent* holder, const std::string& propName, const std::string& value) {
    Intf<IOTAFormEditor> form = FormEditorOf(holder);
    auto* component = dynamic_cast<TComponent*>(obj);
    if (component && form && SameText(propName, "Name")) {
        // A designed component is renamed by its designer, which renames
        // its field in the unit and tells whoever listens.
        Intf<IOTAComponent> designed = form->FindComponent(component->Name());
        // The lookup goes by name and may miss the form itself or find a namesake, so the root is
        // tried next. Identity is checked again below before anything is renamed.
        if (!designed || NativeOf(designed) != component) designed = form->GetRootComponent();
        if (NativeOf(designed) == component) {
            if (!designed->SetPropByName("Name", value))
                throw Exception("The component " + component->Name() + " cannot be renamed to " + value);
            return;
        }
    }
    // Other properties are written directly, as is a Name whose designed component was not found.
    // Without a form the value is still written, but nothing is marked modified.
    SetPropValue(obj, propName, value);
    if (form) MarkModified(form);
}

// --- TFormCorProp ------------------------------------------------------------------
TFormCorProp::TFormCorProp(TComponent* owner) : TForm(owner) {}

// Rows and results go while the window's members are still whole, as the watches point back to it.
TFormCorProp::~TFormCorProp() { FormDestroy(this); }

TFormCorProp* TFormCorProp::Create(TComponent* owner) {
    std::unique_ptr<TFormCorProp> form(ReadFormResource<TFormCorProp>(nullptr));
    form->FindControls();
    if (owner) owner->InsertComponent(form.get());
    // Called only after FindControls, because FormCreate uses ImageList1 and rbCurrent.
    if (form->OnCreate) form->OnCreate(form.get());
    return form.release();
}

void TFormCorProp::FindControls() {
    RadioButton1 = NamedComponent<TRadioButton>(this, "RadioButton1");
    rbCurrent = NamedComponent<TRadioButton>(this, "rbCurrent");
    lvResult = NamedComponent<TListView>(this, "lvResult");
    ImageList1 = NamedComponent<TImageList>(this, "ImageList1");
    ActionCorrect = NamedComponent<TAction>(this, "ActionCorrect");
    ActionCorrectComp = NamedComponent<TAction>(this, "ActionCorrectComp");
    ActionLocateComp = NamedComponent<TAction>(this, "ActionLocateComp");
    // The buttons and menu items bound to actions follow them.
    actionControls_.Link(this);
}

void TFormCorProp::SetPropDefList(TPropDefList* list) {
    // Results point into the old list, so a different list drops them. Setting the same list again
    // keeps the rows.
    if (list != propDefList_) ClearResults();
    propDefList_ = list;
    rulesGeneration_ = list ? list->Generation() : 0;
}

void TFormCorProp::ShowWindow() {
    Show();
    FormShow(this);
}

void TFormCorProp::EnableCurrentForm() {
    const std::string name = GetCurrentFileName();
    const size_t dot = name.rfind('.'), sep = name.find_last_of("/\\");
    // A dot before the last separator belongs to a folder: "C:\a.b\Unit1" has no extension, while
    // "C:\a.b\Unit1.DFM" gives ".DFM", which matches once in lower case.
    const std::string ext = dot == std::string::npos || (sep != std::string::npos && dot < sep) ? "" : name.substr(dot);
    rbCurrent->SetEnabled(LowerCase(ext) == ".dfm");
}

void TFormCorProp::FormCreate(TObject*) {
    // Image 0 marks a corrected row, image 1 a warning.
    ImageList1->Clear();
    // The order of the names sets the image indexes that ShowResults assigns and
    // ActionCorrectCompUpdate tests.
    for (const char* name : {"IDI_CORRECTED", "IDI_WARNING"}) {
        TResourceStream stream(AddinModule(), name, "IMG");
        TIcon icon;
        icon.LoadFromStream(stream);
        ImageList1->AddIcon(icon);
    }
    EnableCurrentForm();
}

void TFormCorProp::FormShow(TObject*) {
    ForgetOldRules();
    EnableCurrentForm();
}

void TFormCorProp::FormDestroy(TObject*) {
    // lvResult is null until FindControls has run, so a window freed before that passes here.
    if (lvResult) lvResult->ClearItems();
    results_.clear();
}

void TFormCorProp::ClearResults() {
    if (lvResult) lvResult->ClearItems();
    results_.clear();
    listed_ = false;
}

void TFormCorProp::ForgetOldRules() {
    // A changed generation means the rules that results point to may be gone. The handlers for the
    // selected row therefore call this before they touch a result.
    if (propDefList_ && propDefList_->Generation() != rulesGeneration_) {
        ClearResults();
        rulesGeneration_ = propDefList_->Generation();
    }
}

void TFormCorProp::DropResultsOf(TCorrectItem* item) {
    auto it = std::find_if(results_.begin(), results_.end(), [item](const auto& r) { return r.get() == item; });
    if (it == results_.end()) return;
    const int index = int(it - results_.begin());
    // Rows match results_ by index only once listed_ is set. A component freed in the middle of a
    // run has no row yet, and only its result goes.
    if (listed_ && index < lvResult->ItemCount()) lvResult->DeleteItem(index);
    // This frees the watch that is telling us; it touches nothing after.
    results_.erase(it);
}

void TFormCorProp::ActionCorrectUpdate(TObject*) {}

void TFormCorProp::ActionCorrectExecute(TObject*) {
    Assert(propDefList_ != nullptr, kUnit, __LINE__);
    // Earlier results go before the new generation is taken over, so results_ never mixes rules of
    // two generations.
    ClearResults();
    rulesGeneration_ = propDefList_->Generation();
    // What was corrected is listed even when a rule stops the run.
    TScopeGuard show([&] { ShowResults(); });
    if (RadioButton1->Checked()) CheckAllModules();
    else CheckCurrentForm();
}

void TFormCorProp::CheckAllModules() {
    Intf<IOTAProject> project = GetCurrentProject();
    Assert(project != nullptr, kUnit, __LINE__);
    for (int i = 0; i < project->GetModuleCount(); ++i) {
        Intf<IOTAModuleInfo> info = project->GetModule(i);
        Assert(info != nullptr, kUnit, __LINE__);
        if (Trim(info->GetFileName()).empty()) continue;
        if (Intf<IOTAModule> module = info->OpenModule()) CheckModule(module);
    }
}

void TFormCorProp::CheckCurrentForm() {
    std::string name = GetCurrentFileName();
    // Swaps the last four characters, so "Unit1.dfm" becomes "Unit1.pas", the name the module is
    // looked up by. This relies on a four-character extension, which holds when EnableCurrentForm
    // has enabled the choice.
    name = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0) + ".pas";
    if (Intf<IOTAModule> module = TOTA::FindModule(name)) CheckModule(module);
}

void TFormCorProp::CheckModule(const Intf<IOTAModule>& module) {
    for (int i = 0; i < module->GetModuleFileCount(); ++i) {
        auto form = Supports<IOTAFormEditor>(module->GetModuleFileEditor(i));
        if (!form) continue;
        Intf<IOTAComponent> root = form->GetRootComponent();
        const std::string fileName = form->GetFileName();
        // Corrections already written are saved with the form, even when a
        // rule stops the run.
        TScopeGuard mark([&] { MarkModified(form); });
        CheckComponent(fileName, root);
        for (int c = 0; c < root->GetComponentCount(); ++c) CheckComponent(fileName, root->GetComponent(c));
    }
}

void TFormCorProp::CheckComponent(const std::string& fileName, const Intf<IOTAComponent>& component) {
    TComponent* live = NativeOf(component);
    for (int i = 0; i < propDefList_->Count(); ++i) {
        TPropDef* rule = propDefList_->Items(i);
        // A null live matches no class, so the code below may use live without a test.
        if (!rule->Active() || !InheritsFromClassName(live, rule->CompName())) continue;
        TObject* obj = live;
        std::string name = rule->PropName();
        TComponent* holder = nullptr;
        try {
            // A path that meets a null object on its way is no error; the rule just does not apply
            // to this component.
            if (!ResolveNotingHolder(obj, name, holder)) continue;
            const Variant value = GetPropValue(obj, name, true);
            if (!RuleHolds(*rule, value)) continue;
            // The value was read before this write, so OldValue keeps what stood there. Rules run
            // in list order, and a later rule sees what an earlier one wrote: if the first turns
            // Tag from 0 to 1, a second that looks for 1 holds too. A write that throws leaves no
            // result.
            if (rule->Action() == TPropAction::paCorrect) WriteRuleValue(obj, holder, name, rule->ToValue());
            auto item = std::make_unique<TCorrectItem>();
            item->SetFileName(fileName);
            item->SetPropDef(rule);
            item->SetPropName(name);
            item->SetCorrComp(obj);
            item->SetOldValue(value.AsString());
            item->component_ = live;
            item->holder_ = holder;
            const std::string& path = rule->PropName();
            // "Font.Size" has 9 characters and "Size" 4, so the first 9 - 4 - 1 = 4 remain:
            // "Font". A path without a dot equals name and leaves "".
            item->pathHead_ = path.size() > name.size() ? path.substr(0, path.size() - name.size() - 1) : "";
            item->watch_ = std::make_unique<TCorrectItemWatch>(this, item.get());
            // Losing any of these would leave a dangling pointer in the result. An object that is
            // no component, such as a font, casts to null and is skipped by Watch; it is covered
            // by its holder.
            item->watch_->Watch(live);
            item->watch_->Watch(holder);
            item->watch_->Watch(dynamic_cast<TComponent*>(obj));
            results_.push_back(std::move(item));
        } catch (const std::exception& e) {
            // Rethrown with the rule and component named. This ends the whole run, not just this
            // rule.
            throw Exception(RuleTitle(*propDefList_, *rule) + " on " + live->Name() + ": " + e.what());
        }
    }
}

void TFormCorProp::ShowResults() {
    lvResult->ClearItems();
    for (const auto& item : results_) {
        const bool corrected = unsigned(item->PropDef()->Action()) == unsigned(TPropAction::paCorrect);
        TListItem* row = lvResult->AddItem(corrected ? "Corrected" : "Warning");
        row->ImageIndex = corrected ? 0 : 1;
        row->SubItems.Add(item->FileName());
        row->SubItems.Add(item->ComponentText());
        row->SubItems.Add(item->OldValue());
        row->SubItems.Add(item->PropDef()->ToValue());
    }
    // Set only after all rows are in, since SelectedResult and DropResultsOf then trust the
    // indexes.
    listed_ = true;
    lvResult->Changed("Items");
}

TCorrectItem* TFormCorProp::SelectedResult() const {
    if (!listed_) return nullptr;
    const int index = lvResult->ItemIndex();
    return index >= 0 && index < int(results_.size()) ? results_[size_t(index)].get() : nullptr;
}

void TFormCorProp::ActionCorrectCompUpdate(TObject*) {
    ForgetOldRules();
    TListItem* row = lvResult->Selected();
    // Image 0 marks a row already corrected, which is not offered again.
    ActionCorrectComp->SetEnabled(row && row->ImageIndex != 0 && SelectedResult());
}

void TFormCorProp::ActionCorrectCompExecute(TObject*) {
    ForgetOldRules();
    TCorrectItem* item = SelectedResult();
    if (!item) return;
    WriteRuleValue(item->CorrComp(), item->Holder(), item->PropName(), item->PropDef()->ToValue());
    // The row changes only after the write went through; if it throws, the row stays a warning.
    if (TListItem* row = lvResult->Selected()) {
        row->ImageIndex = 0;
        row->Caption = "Corrected";
        lvResult->Changed("Items");
    }
}

void TFormCorProp::ActionLocateCompUpdate(TObject*) {
    ForgetOldRules();
    ActionLocateComp->SetEnabled(lvResult->Selected() != nullptr && SelectedResult());
}

void TFormCorProp::ActionLocateCompExecute(TObject*) {
    ForgetOldRules();
    TCorrectItem* item = SelectedResult();
    if (!item || !item->Component()) return;
    Intf<IOTAFormEditor> form = FormEditorOf(item->Component());
    if (!form) throw Exception("Sorry, no form holds the component " + item->Component()->Name());
    form->Show();
    Intf<IOTAComponent> designed = form->FindComponent(item->Component()->Name());
    // The form itself may not be found among its own components by name, so the root stands in.
    // Select(false) replaces the current selection instead of adding to it.
    if (!designed || NativeOf(designed) != item->Component()) designed = form->GetRootComponent();
    designed->Select(false);
}

void TFormCorProp::btnCloseClick(TObject*) { Close(); }

void TFormCorProp::btnHelpClick(TObject*) { ShowHelp(10); }

// The strings are what the form description refers to, so renaming a method must leave its string
// alone. FormDestroy is not listed; the destructor calls it.
QV_PUBLISHED(TFormCorProp) {
    p.Method<&TFormCorProp::FormCreate>("FormCreate");
    p.Method<&TFormCorProp::FormShow>("FormShow");
    p.Method<&TFormCorProp::ActionCorrectExecute>("ActionCorrectExecute");
    p.Method<&TFormCorProp::ActionCorrectUpdate>("ActionCorrectUpdate");
    p.Method<&TFormCorProp::ActionCorrectCompExecute>("ActionCorrectCompExecute");
    p.Method<&TFormCorProp::ActionCorrectCompUpdate>("ActionCorrectCompUpdate");
    p.Method<&TFormCorProp::ActionLocateCompExecute>("ActionLocateCompExecute");
    p.Method<&TFormCorProp::ActionLocateCompUpdate>("ActionLocateCompUpdate");
    p.Method<&TFormCorProp::btnCloseClick>("btnCloseClick");
    p.Method<&TFormCorProp::btnHelpClick>("btnHelpClick");
    p.Creatable();
}

}  // namespace qv
