/*
 * Answers Tools API calls about one component on a designed form. Reads use the component's
 * run-time type information, while renaming, property changes, selection and deletion go through
 * the form editor. Related components come back as wrappers from the editor's Wrap. Methods test
 * the pointers they need and answer with an empty, zero, null or false result when one is null.
 */
#include "host/HostComponent.h"

#include "host/HostFormEditor.h"
#include "platform/vcl/Controls.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/TypInfo.h"

namespace qv {

THostComponent::THostComponent(THostFormEditor* editor, TComponent* component)
    : editor_(editor), component_(component) {}

THostComponent::~THostComponent() {
    if (editor_) editor_->Unregister(this);
}

void* THostComponent::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IOTAComponent, INTAComponent>(this, iid)) return p;
    return TInterfacedObject::QueryInterface(iid);
}

std::string THostComponent::GetComponentType() { return component_ ? component_->ClassType()->Name : ""; }

// Prefers the visual parent, then the owner, then the root, taking the first two only if the
// editor holds them. A button on a panel gives the panel even if the form owns it; the root itself
// has no parent.
Intf<IOTAComponent> THostComponent::GetParent() {
    if (!component_ || !editor_ || component_ == editor_->Root()) return nullptr;
    if (auto* control = dynamic_cast<TControl*>(component_))
        if (control->Parent() && editor_->HoldsComponent(control->Parent())) return editor_->Wrap(control->Parent());
    return editor_->Wrap(component_->Owner() && editor_->HoldsComponent(component_->Owner()) ? component_->Owner()
                                                                                              : editor_->Root());
}

bool THostComponent::IsTControl() { return component_ && component_->Is<TControl>(); }

int THostComponent::GetPropCount() { return component_ ? int(GetPropList(component_->ClassType()).size()) : 0; }

std::string THostComponent::GetPropName(int index) {
    if (!component_) return "";
    auto props = GetPropList(component_->ClassType());
    return index >= 0 && index < int(props.size()) ? props[size_t(index)]->Name : "";
}

// Follows a dotted path: "Font.Name" first moves to the Font object, then reads its Name. On
// false, value is left unchanged.
bool THostComponent::GetPropValueByName(const std::string& name, std::string& value) {
    if (!component_) return false;
    TObject* obj = component_;
    std::string rest = name;
    for (size_t dot; (dot = rest.find('.')) != std::string::npos; rest.erase(0, dot + 1)) {
        const TPropInfo* p = GetPropInfo(obj, rest.substr(0, dot));
        // Also moves obj one level down; a null sub-object ends the search.
        if (!p || p->Kind != TTypeKind::tkClass || !(obj = p->GetObj(obj))) return false;
    }
    const TPropInfo* p = GetPropInfo(obj, rest);
    if (!p) return false;
    // An event is given as the name of its handler, looked up on the root.
    if (p->Kind == TTypeKind::tkMethod) value = MethodName(editor_ ? editor_->Root() : nullptr, p->GetMeth(obj));
    else value = GetPropText(obj, *p);
    return true;
}

bool THostComponent::SetPropByName(const std::string& name, const std::string& value) {
    if (!component_ || !editor_) return false;
    // Matched without regard to case and sent to Rename instead of the general property path.
    if (SameText(name, "Name")) {
        editor_->Rename(component_, value);
        return true;
    }
    return editor_->SetProperty(component_, name, value);
}

int THostComponent::GetComponentCount() {
    return component_ && editor_ ? int(editor_->OwnedComponents(component_).size()) : 0;
}

Intf<IOTAComponent> THostComponent::GetComponent(int index) {
    if (!component_ || !editor_) return nullptr;
    // The list is fetched anew on each call, so an index holds only until components are added or
    // removed.
    auto owned = editor_->OwnedComponents(component_);
    return index >= 0 && index < int(owned.size()) ? editor_->Wrap(owned[size_t(index)]) : nullptr;
}

bool THostComponent::Select(bool addToSelection) {
    if (!component_ || !editor_) return false;
    editor_->Select(component_, addToSelection);
    return true;
}

bool THostComponent::Delete() {
    // The root cannot be deleted through its wrapper.
    if (!component_ || !editor_ || component_ == editor_->Root()) return false;
    editor_->DeleteComponent(component_);
    return true;
}

}  // namespace qv
