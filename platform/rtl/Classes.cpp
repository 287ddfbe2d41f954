/*
 * Implements the ownership tree of components and the notices that keep pointers between them from
 * dangling. An owner lists its children in components_ and each child points back through owner_;
 * InsertComponent and RemoveComponent change both sides together. Destruction marks the tree,
 * tells the free watchers, frees the children and then leaves the owner. TFreeWatch builds on
 * those notices to clear its pointer.
 */
#include "platform/rtl/Classes.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"

namespace qv {

QV_CLASS_IMPL(TPersistent, TObject)
QV_CLASS_IMPL(TComponent, TPersistent)

bool IsValidIdent(const std::string& name) {
    if (name.empty()) return false;
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!alpha(name[0])) return false;
    for (char c : name)
        if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    // False after a normal delete, where BeforeDestruction has already done both steps.
    if (!announced_) {
        Destroying();
        NotifyFreeWatchers();
    }
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::operator delete(TComponent* component, std::destroying_delete_t) {
    // Taken while the object is still alive, since dynamic_cast cannot be used on it after the
    // destructor. The block can start before the TComponent part.
    void* block = dynamic_cast<void*>(component);  // the start of the most derived object
    component->BeforeDestruction();
    component->~TComponent();
    ::operator delete(block);
}

void* TComponent::operator new(std::size_t size) { return ::operator new(size); }

void TComponent::operator delete(void* block) { ::operator delete(block); }

void TComponent::BeforeDestruction() {
    if (announced_) return;
    announced_ = true;
    Destroying();
    NotifyFreeWatchers();
}

void TComponent::Destroying() {
    if (IsDestroying()) return;
    ComponentState |= csDestroying;
    for (TComponent* c : components_) c->Destroying();
}

void TComponent::NotifyFreeWatchers() {
    // Tell everyone who asked, then drop the links both ways.
    while (!freeNotifies_.empty()) {
        // The pair is unlinked before the call and the list is read afresh each round, so a
        // handler may add or drop links without upsetting the loop.
        TComponent* other = freeNotifies_.back();
        freeNotifies_.pop_back();
        auto& back = other->freeNotifies_;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
        other->Notification(this, TOperation::opRemove);
    }
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* c = components_.back();
        // Detached first, so the child's destructor finds no owner and does not come back to this
        // list. Its siblings hear of the removal while it is still whole.
        RemoveComponent(c);
        delete c;
    }
}

void TComponent::SetName(const std::string& name) {
    if (name == name_) return;
    if (!name.empty() && !IsValidIdent(name))
        throw EComponentError("Component name \"" + name + "\" is not a valid identifier");
    if (!name.empty() && owner_) {
        // The component itself is skipped, so changing only the case of its name, "edit1" to
        // "Edit1", is allowed.
        for (TComponent* c : owner_->components_)
            if (c != this && SameText(c->name_, name))
                throw EComponentError("A component named " + name + " already exists");
    }
    name_ = name;
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= int(components_.size()))
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return components_[size_t(index)];
}

int TComponent::ComponentIndex() const {
    if (!owner_) return -1;
    auto& v = owner_->components_;
    auto it = std::find(v.begin(), v.end(), this);
    return it == v.end() ? -1 : int(it - v.begin());
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    if (name.empty()) return nullptr;
    // Compares as SetName does, ignoring case; the first match in owner order wins.
    for (TComponent* c : components_)
        if (SameText(c->name_, name)) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* c) {
    // A component sits in one owner's list at a time. Inserting it again under the same owner
    // moves it to the end.
    if (c->owner_) c->owner_->RemoveComponent(c);
    components_.push_back(c);
    c->owner_ = this;
    Notification(c, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* c) {
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it == components_.end()) return;
    // Sent while c is still listed, so c hears of its own removal too.
    Notification(c, TOperation::opRemove);
    // Searched for again because a handler may have inserted or removed components, which makes
    // the earlier iterator stale.
    components_.erase(std::find(components_.begin(), components_.end(), c));
    c->owner_ = nullptr;
}

void TComponent::FreeNotification(TComponent* c) {
    if (!c || c == this) return;
    // The link is recorded on both sides, so whichever of the two is freed first can take itself
    // out of the other's list. It also means that each is told when the other goes.
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), c) == freeNotifies_.end()) freeNotifies_.push_back(c);
    if (std::find(c->freeNotifies_.begin(), c->freeNotifies_.end(), this) == c->freeNotifies_.end())
        c->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* c) {
    if (!c) return;
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), c), freeNotifies_.end());
    c->freeNotifies_.erase(std::remove(c->freeNotifies_.begin(), c->freeNotifies_.end(), this), c->freeNotifies_.end());
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    // Components inserted or removed while the notice goes round are
    // skipped or seen once; none is told after it left.
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->Notification(component, operation);
}

QV_CLASS_IMPL(TFreeWatch, TComponent)

void TFreeWatch::Watch(TComponent* target) {
    if (target_ == target) return;
    if (target_) RemoveFreeNotification(target_);
    target_ = target;
    if (target_) FreeNotification(target_);
}

void TFreeWatch::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == target_) target_ = nullptr;
}

TComponent* FindNestedComponent(TComponent* root, const std::string& path) {
    TComponent* c = root;
    size_t start = 0;
    while (c) {
        size_t dot = path.find('.', start);
        // "Panel.Edit" looks up "Panel" under root, then "Edit" under that. An empty part, as in
        // "A..B", finds nothing and ends the walk with null.
        c = c->FindComponent(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return c;
        start = dot + 1;
    }
    return nullptr;
}

}  // namespace qv
