// Base objects of the platform: TObject with run-time class information,
// exceptions, reference-counted interfaces identified by GUIDs, and event
// handlers (object + method) that can be stored, compared and replaced.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace qv {

// ---------------------------------------------------------------------------
// Class information.  Every platform class names itself and its parent so
// that code can ask "is this a TButton or derived from one?" by name or by
// class, as the IDE's run-time type information allows.
struct TPropertyTable;  // published properties, filled by the reflection layer

struct TClassInfo {
    const char* Name;
    const TClassInfo* Parent;
    TPropertyTable* Properties = nullptr;

    bool InheritsFrom(const TClassInfo* other) const {
        for (const TClassInfo* c = this; c; c = c->Parent)
            if (c == other) return true;
        return false;
    }
};
using TClass = const TClassInfo*;

// Declares the class information of a class derived from Parent.  Use
// QV_CLASS_IMPL(Name, Parent) once in the class's .cpp file.
#define QV_CLASS(Name)                                            \
public:                                                           \
    static const ::qv::TClassInfo& StaticClass();                 \
    ::qv::TClass ClassType() const override { return &StaticClass(); }

#define QV_CLASS_IMPL(Name, Parent)                               \
    const ::qv::TClassInfo& Name::StaticClass() {                 \
        static ::qv::TClassInfo info{#Name, &Parent::StaticClass()}; \
        return info;                                              \
    }

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    static const TClassInfo& StaticClass();
    virtual TClass ClassType() const { return &StaticClass(); }
    std::string ClassName() const { return ClassType()->Name; }
    bool InheritsFrom(TClass c) const { return ClassType()->InheritsFrom(c); }
    template <class T> bool Is() const { return InheritsFrom(&T::StaticClass()); }
};

// ---------------------------------------------------------------------------
// Exceptions.  Errors are exceptions whose message a user may read.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

class EConvertError : public Exception { using Exception::Exception; };
class EListError : public Exception { using Exception::Exception; };
class EResNotFound : public Exception { using Exception::Exception; };
class ERegistryException : public Exception { using Exception::Exception; };
class EComponentError : public Exception { using Exception::Exception; };
class EMenuError : public Exception { using Exception::Exception; };
class EInvalidCast : public Exception { using Exception::Exception; };

// A failed programming check.  The message carries the text, the unit and
// the source line, as "<message> (<unit>, line <n>)".
class EAssertionFailed : public Exception {
public:
    EAssertionFailed(const std::string& text, const std::string& unit, int line);
    std::string Text;
    std::string Unit;
    int Line;
};

// Raises EAssertionFailed unless condition holds; text defaults to
// "Assertion failure".
void Assert(bool condition, const char* unit, int line, const std::string& text = "Assertion failure");

// ---------------------------------------------------------------------------
// Interfaces.
struct TGUID {
    uint32_t D1;
    uint16_t D2, D3;
    uint8_t D4[8];
    bool operator==(const TGUID& o) const { return std::memcmp(this, &o, sizeof(TGUID)) == 0; }
    // Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; throws EConvertError otherwise.
    static TGUID Parse(const char* text);
    std::string ToString() const;
};

// The root of every interface.  Objects are reference counted: the count
// starts at 0, and the object deletes itself when the last reference goes.
class IInterface {
public:
    static const TGUID IID;
    // Returns a pointer to the object's interface iid (already AddRef'ed):
    // an I* for the interface I whose IID is iid.  nullptr when the object
    // does not support it.
    virtual void* QueryInterface(const TGUID& iid) = 0;
    virtual int _AddRef() = 0;
    virtual int _Release() = 0;

protected:
    virtual ~IInterface() = default;
};

// A counted reference to an interface (what an interface variable is).
template <class T>
class Intf {
public:
    Intf() = default;
    Intf(std::nullptr_t) {}
    Intf(T* p) : p_(p) { if (p_) p_->_AddRef(); }
    Intf(const Intf& o) : p_(o.p_) { if (p_) p_->_AddRef(); }
    Intf(Intf&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Intf(const Intf<U>& o) : Intf(static_cast<T*>(o.get())) {}
    ~Intf() { reset(); }
    Intf& operator=(Intf o) noexcept { std::swap(p_, o.p_); return *this; }

    // Takes over a reference that is already counted (QueryInterface's result).
    static Intf Adopt(T* p) { Intf r; r.p_ = p; return r; }

    void reset() { if (T* p = std::exchange(p_, nullptr)) p->_Release(); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const Intf& o) const { return p_ == o.p_; }

private:
    T* p_ = nullptr;
};

// "Does it support X?": the object seen as interface T, or nil.
template <class T>
Intf<T> Supports(IInterface* obj) {
    if (!obj) return nullptr;
    return Intf<T>::Adopt(static_cast<T*>(obj->QueryInterface(T::IID)));
}
template <class T, class U>
Intf<T> Supports(const Intf<U>& obj) { return Supports<T>(static_cast<IInterface*>(obj.get())); }

// Identity of an object behind any of its interfaces (the IInterface view).
template <class U>
IInterface* InterfaceIdentity(const Intf<U>& obj) {
    if (!obj) return nullptr;
    auto* id = static_cast<IInterface*>(obj->QueryInterface(IInterface::IID));
    if (id) id->_Release();
    return id;
}

// Answers QueryInterface for the listed interfaces of `self`.
template <class... Is, class Self>
void* QueryOneOf(Self* self, const TGUID& iid) {
    void* found = nullptr;
    ((found == nullptr && iid == Is::IID ? void(found = static_cast<Is*>(self)) : void()), ...);
    if (found) self->_AddRef();
    return found;
}

// Reference-counted object.  Interfaces derive virtually from IInterface,
// so one count serves every interface the object implements.
class TInterfacedObject : public TObject, public virtual IInterface {
    QV_CLASS(TInterfacedObject)
public:
    void* QueryInterface(const TGUID& iid) override;
    int _AddRef() override { return ++refCount_; }
    int _Release() override;
    int RefCount() const { return refCount_; }

private:
    std::atomic<int> refCount_{0};
};

// ---------------------------------------------------------------------------
// Event handlers.  A handler is a method bound to an object: a data pointer
// and a code pointer, like the IDE's method pointers.  It can be read, kept,
// compared ("is the handler already ours?") and replaced.  It owns nothing,
// so a handler left in a host object after the library that set it is gone
// is harmless to destroy (it must not be called).
template <class... Args>
struct TEvent {
    using Code = void (*)(void*, Args...);
    void* Data = nullptr;
    Code Func = nullptr;

    TEvent() = default;
    TEvent(std::nullptr_t) {}
    TEvent(void* data, Code func) : Data(data), Func(func) {}

    explicit operator bool() const { return Func != nullptr; }
    bool operator==(const TEvent& o) const { return Data == o.Data && Func == o.Func; }
    void operator()(Args... args) const { if (Func) Func(Data, std::forward<Args>(args)...); }

};

template <auto Method, class C, class... Args>
struct EventThunk {
    static void Call(void* data, Args... args) { (static_cast<C*>(data)->*Method)(std::forward<Args>(args)...); }
};

template <auto Method, class C, class B, class... Args>
TEvent<Args...> BindImpl(C* obj, void (B::*)(Args...)) {
    return TEvent<Args...>(static_cast<void*>(static_cast<B*>(obj)), &EventThunk<Method, B, Args...>::Call);
}

// Bind<&TMyClass::Method>(obj) -> TEvent<Args...> calling obj->Method(args...).
// The method is a template argument, so the code pointer identifies it and
// two handlers for the same object and method compare equal.
template <auto Method, class C>
auto Bind(C* obj) {
    return BindImpl<Method>(obj, Method);
}

using TNotifyEvent = TEvent<TObject*>;

}  // namespace qv
