// Components: named objects with an owner that frees them, owned components
// in order, and notification when another component is freed.
#pragma once

#include <new>
#include <string>
#include <vector>

#include "platform/rtl/System.h"

namespace qv {

class TPersistent : public TObject {
    QV_CLASS(TPersistent)
};

enum class TOperation { opInsert, opRemove };

// Component state flags (a small set).
enum TComponentStateFlag : unsigned {
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csDesigning = 1u << 2,
    csDestroying = 1u << 3,
};

class TComponent : public TPersistent {
    QV_CLASS(TComponent)
public:
    explicit TComponent(TComponent* owner = nullptr);
    ~TComponent() override;

    // `delete` calls BeforeDestruction on the whole object before any
    // destructor runs, then destroys and frees it.  The plain pair serves
    // new, and a constructor that throws.
    void operator delete(TComponent* component, std::destroying_delete_t);
    static void* operator new(std::size_t size);
    static void operator delete(void* block);
    // Marks the component and everything it owns as destroying, then tells
    // everyone who asked FreeNotification, while every part of the object is
    // still there.  Overrides do their part first and call this last.  A
    // component not freed with delete (one on the stack) goes through the
    // same steps in ~TComponent, when its derived parts are already gone.
    virtual void BeforeDestruction();

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    // Renames the component.  A name must be empty or a valid identifier and
    // unique (ignoring case) among the owner's components.
    virtual void SetName(const std::string& name);
    long Tag = 0;

    int ComponentCount() const { return int(components_.size()); }
    TComponent* Components(int index) const;
    int ComponentIndex() const;
    const std::vector<TComponent*>& ComponentList() const { return components_; }
    // The owned component with exactly this name (case-sensitive), or nil.
    TComponent* FindComponent(const std::string& name) const;

    void InsertComponent(TComponent* c);
    void RemoveComponent(TComponent* c);

    // Asks to be told (Notification opRemove) when `c` is freed.
    void FreeNotification(TComponent* c);
    void RemoveFreeNotification(TComponent* c);

    unsigned ComponentState = 0;
    bool IsDestroying() const { return ComponentState & csDestroying; }
    void DestroyComponents();

protected:
    // True once BeforeDestruction ran.
    bool DestructionAnnounced() const { return announced_; }
    // Called on the owner when a component is inserted or removed, and on
    // every component that asked FreeNotification when one is freed.  The
    // owner passes it on to each component it owns, so every component of
    // the same owner hears of an insertion or removal; overrides call it.
    virtual void Notification(TComponent* component, TOperation operation);

    // Marks the component and everything it owns as destroying (the first
    // step of BeforeDestruction; overrides take it before their own part).
    void Destroying();

private:
    void NotifyFreeWatchers();

    TComponent* owner_ = nullptr;
    bool announced_ = false;
    std::string name_;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
};

// A pointer to a component that turns nil when the component is freed.
class TFreeWatch : public TComponent {
    QV_CLASS(TFreeWatch)
public:
    TComponent* Target() const { return target_; }
    void Watch(TComponent* target);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TComponent* target_ = nullptr;
};

// A component pointer that turns nil when the component is freed, whoever
// owns it: what every published reference to another component is.  It
// reads and assigns as a plain pointer.
template <class T>
class TComponentPtr {
public:
    TComponentPtr() = default;
    explicit TComponentPtr(T* target) { reset(target); }
    TComponentPtr(const TComponentPtr&) = delete;
    TComponentPtr& operator=(const TComponentPtr&) = delete;
    TComponentPtr(TComponentPtr&& o) noexcept : watch_(std::exchange(o.watch_, nullptr)) {}
    TComponentPtr& operator=(TComponentPtr&& o) noexcept {
        std::swap(watch_, o.watch_);
        return *this;
    }
    ~TComponentPtr() { delete watch_; }
    void reset(T* target = nullptr) {
        if (!watch_) watch_ = new TFreeWatch;
        watch_->Watch(target);
    }
    T* get() const { return watch_ ? static_cast<T*>(watch_->Target()) : nullptr; }
    T* operator->() const { return get(); }
    operator T*() const { return get(); }
    TComponentPtr& operator=(T* target) {
        reset(target);
        return *this;
    }

private:
    TFreeWatch* watch_ = nullptr;
};

// True when `name` is a valid Pascal identifier (letter or '_' first, then
// letters, digits and '_').
bool IsValidIdent(const std::string& name);

// Finds a component by (case-sensitive) name among c's owned components and,
// with a dotted path "A.B", walks down through them.
TComponent* FindNestedComponent(TComponent* root, const std::string& path);

}  // namespace qv
