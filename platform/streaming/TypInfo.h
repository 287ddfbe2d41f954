// Published properties: per class a table of named, typed properties with
// getter, setter, default and stored rule, found by name without regard to
// ASCII case and inherited along the class chain; per class a table of
// published methods, so event properties can be bound by name; and the
// operations that read and write a property by name, as text.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/System.h"

namespace qv {

class TComponent;

enum class TTypeKind : uint8_t { tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod };
const char* TypeKindName(TTypeKind kind);

// An unknown property name, a property of the wrong kind, or a write to a
// property without a setter.
class EPropertyError : public Exception { using Exception::Exception; };
// A text that does not convert to the property's type.
class EPropertyConvertError : public EConvertError { using EConvertError::EConvertError; };

// An enumeration type: identifiers numbered from 0.
struct TEnumTypeInfo {
    std::string Name;
    std::vector<std::string> Identifiers;
    // The value of an identifier (ASCII case ignored), or -1.
    int ValueOf(std::string_view ident) const;
};

// The enumeration type information of a C++ enum.  QV_DECLARE_ENUM(E) in a
// header makes it known; QV_DEFINE_ENUM(E, "id0", "id1", ...) in one .cpp
// file gives the identifiers (the enum's values must be 0, 1, 2, ...).
template <class E>
const TEnumTypeInfo& EnumTypeInfo();

#define QV_DECLARE_ENUM(E) \
    template <>            \
    const ::qv::TEnumTypeInfo& EnumTypeInfo<E>();

#define QV_DEFINE_ENUM(E, ...)                                          \
    template <>                                                         \
    const ::qv::TEnumTypeInfo& EnumTypeInfo<E>() {                      \
        static const ::qv::TEnumTypeInfo info{#E, {__VA_ARGS__}};       \
        return info;                                                    \
    }

const TEnumTypeInfo& BooleanTypeInfo();  // False, True

// Integer properties such as colours and cursors that have names for some
// of their values (clBtnFace, crDefault).
struct TIdentMap {
    std::vector<std::pair<std::string, int64_t>> Entries;
    std::optional<int64_t> ToInt(std::string_view ident) const;  // ASCII case ignored
    std::optional<std::string> ToIdent(int64_t value) const;
};

// A method bound to an object, whatever its signature: what an event
// property holds.
using TMethodCode = void (*)();
struct TMethod {
    void* Data = nullptr;
    TMethodCode Code = nullptr;
    explicit operator bool() const { return Code != nullptr; }
    bool operator==(const TMethod&) const = default;
};

template <class... Args>
TMethod ToMethod(const TEvent<Args...>& e) {
    return TMethod{e.Data, reinterpret_cast<TMethodCode>(e.Func)};
}
template <class... Args>
TEvent<Args...> FromMethod(const TMethod& m) {
    return TEvent<Args...>(m.Data, reinterpret_cast<typename TEvent<Args...>::Code>(m.Code));
}
// Identifies an event signature across libraries (by type name).
template <class Event>
std::string EventSignature() { return typeid(Event).name(); }


// Values of properties that a class publishes without a field of its own
// (the many properties a control keeps for the form file and the
// inspector but does nothing with).  A class mixes it in; missing values
// read as the property's default.
class TPropertyBag {
public:
    std::map<std::string, int64_t> Ords;
    std::map<std::string, long double> Floats;
    std::map<std::string, std::string> Strs;
    std::map<std::string, TObject*> Refs;
    std::map<std::string, TMethod> Methods;
    std::map<std::string, std::unique_ptr<TObject>> Owned;
};
TPropertyBag& BagOf(TObject* obj);  // EPropertyError when obj has none
// When both are components, asks to tell holder when target is freed (so
// its reference can be cleared).
void NoteReference(TObject* holder, TObject* target);
// Clears the bag's references to a component being freed.
void ForgetReference(TPropertyBag& bag, const TObject* target);

struct TPropInfo {
    std::string Name;
    TTypeKind Kind = TTypeKind::tkInteger;
    std::string TypeName;                    // "Integer", "Boolean", "TAlign", "TFont", "TNotifyEvent"
    const TEnumTypeInfo* EnumType = nullptr; // enumeration; the element type of a set
    const TIdentMap* Idents = nullptr;       // integer values with names
    int64_t MinValue = std::numeric_limits<int32_t>::min();
    int64_t MaxValue = std::numeric_limits<int32_t>::max();
    TClass PropClass = nullptr;              // object references: the declared class
    std::string Signature;                   // events: EventSignature<...>()

    // Accessors; which ones are set depends on Kind.  Ordinals (integer,
    // character, enumeration, set as a bit mask) use Ord.
    std::function<int64_t(TObject*)> GetOrd;
    std::function<void(TObject*, int64_t)> SetOrd;
    std::function<long double(TObject*)> GetFloat;
    std::function<void(TObject*, long double)> SetFloat;
    std::function<std::string(TObject*)> GetStr;
    std::function<void(TObject*, const std::string&)> SetStr;
    std::function<TObject*(TObject*)> GetObj;
    std::function<void(TObject*, TObject*)> SetObj;
    std::function<TMethod(TObject*)> GetMeth;
    std::function<void(TObject*, TMethod)> SetMeth;

    // The value not written to form files (ordinal properties).  None: the
    // value is always written.
    std::optional<int64_t> Default;
    // Whether the property is written at all; none means always.
    std::function<bool(TObject*)> Stored;

    bool Writable() const;
};

// A published method: the handler code for an object of the class.
struct TMethodEntry {
    std::string Name;
    std::string Signature;
    TMethodCode Code = nullptr;
    std::function<void*(TObject*)> DataOf;  // the object as the method expects it
};

struct TPropertyTable {
    std::vector<TPropInfo> Properties;      // in declaration order
    std::vector<TMethodEntry> Methods;
    // Called once a form file has been read into the object.
    std::function<void(TObject*)> Loaded;
    // Creates an instance (component classes): owner -> new object.
    std::function<TObject*(TObject* owner)> Create;
};

// The table of a class, created on first use.
TPropertyTable& PropertyTable(const TClassInfo& cls);

// --- Looking up.
const TPropInfo* GetPropInfo(TClass cls, std::string_view name);
const TPropInfo* GetPropInfo(const TObject* obj, std::string_view name);
// Every published property, ancestors' first; a descendant's property of
// the same name takes the ancestor's place.
std::vector<const TPropInfo*> GetPropList(TClass cls);
const TMethodEntry* FindPublishedMethod(TClass cls, std::string_view name);
// The published method of obj's class named `name`, bound to obj, or an
// empty method.
TMethod MethodAddress(TObject* obj, std::string_view name);
// The name of obj's published method that `method` is (bound to obj), or "".
std::string MethodName(TObject* obj, const TMethod& method);
// True when the class or an ancestor is named `name` (ASCII case ignored).
bool InheritsFromName(TClass cls, std::string_view name);

// The property, or EPropertyError "Property <name> does not exist".
const TPropInfo& FindPropInfo(const TObject* obj, std::string_view name);

// --- Values read by name.
class Variant {
public:
    enum class TKind : uint8_t { Empty, Integer, Float, Text };
    Variant() = default;
    static Variant Int(int64_t v);
    static Variant Float(double v);
    static Variant Text(std::string v);

    TKind Kind() const { return kind_; }
    bool IsEmpty() const { return kind_ == TKind::Empty; }
    // Conversions: an integer, or a text holding a whole number; a number,
    // or a text holding one; text always (floats with up to 15 significant
    // digits).  EConvertError otherwise.
    int64_t AsInteger() const;
    double AsFloat() const;
    std::string AsString() const;
    bool operator==(const Variant&) const = default;

private:
    TKind kind_ = TKind::Empty;
    int64_t int_ = 0;
    double float_ = 0;
    std::string text_;
};

// Number conversions of property texts.  EConvertError when the text is no
// whole number / no number.
int64_t TextToInteger(std::string_view text);
double TextToFloat(std::string_view text);
std::string FloatToText(long double v);

// Reads a property: integers and characters as integers, enumerations and
// sets as text, floats as floats, strings as text, object references as
// the reference as a number, events as the name of the owner's published
// method they are bound to ("" when unassigned).
Variant GetPropValue(TObject* obj, std::string_view name, bool preferStrings = true);
// Converts the text to the property's type and stores it; raises (and
// changes nothing) when the text does not convert or the name is unknown.
void SetPropValue(TObject* obj, std::string_view name, const std::string& value);
void SetPropValue(TObject* obj, const TPropInfo& info, const std::string& value);
// The property's value as the text SetPropValue takes.
std::string GetPropText(TObject* obj, const TPropInfo& info);

int64_t GetOrdProp(TObject* obj, std::string_view name);
void SetOrdProp(TObject* obj, std::string_view name, int64_t value);
std::string GetEnumProp(TObject* obj, std::string_view name);
void SetEnumProp(TObject* obj, std::string_view name, std::string_view ident);
std::string GetSetProp(TObject* obj, std::string_view name, bool brackets = false);
void SetSetProp(TObject* obj, std::string_view name, std::string_view text);
std::string GetStrProp(TObject* obj, std::string_view name);
void SetStrProp(TObject* obj, std::string_view name, const std::string& value);
long double GetFloatProp(TObject* obj, std::string_view name);
void SetFloatProp(TObject* obj, std::string_view name, long double value);
// The object held by an object-reference property; with minClass set, nil
// unless the object is of that class.
TObject* GetObjectProp(TObject* obj, std::string_view name, TClass minClass = nullptr);
void SetObjectProp(TObject* obj, std::string_view name, TObject* value);
TMethod GetMethodProp(TObject* obj, std::string_view name);
void SetMethodProp(TObject* obj, std::string_view name, TMethod value);

// Set texts: identifiers separated by commas, "[...]" around them allowed.
std::string SetToText(const TEnumTypeInfo& type, uint64_t bits, bool brackets);
uint64_t TextToSet(const TEnumTypeInfo& type, std::string_view text);

// True when the property's value is its default (nothing to write).
bool IsDefaultPropValue(TObject* obj, const TPropInfo& info);
bool IsStoredProp(TObject* obj, const TPropInfo& info);

// --- Declaring properties.  In a class's .cpp file:
//
//   QV_PUBLISHED(TButton) {
//       p.Prop("Default", &TButton::IsDefault, &TButton::SetDefault).Def(false);
//       p.Field("ModalResult", &TButton::ModalResult).Def(0);
//       p.Method<&TForm1::Button1Click>("Button1Click");
//   }
//
// Field deduces the kind from the member's type (integers, char, bool,
// enums with EnumTypeInfo, floats, std::string, pointers to TObject
// classes, TEvent handlers); Prop does the same from a getter's result.
template <class T, class = void>
struct TPropKindOf;

template <class T>
struct TPropKindOf<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>>> {
    static void Describe(TPropInfo& p) {
        p.Kind = TTypeKind::tkInteger;
        p.TypeName = std::is_unsigned_v<T> ? "Cardinal" : "Integer";
        p.MinValue = std::max<int64_t>(int64_t(std::numeric_limits<T>::min()), std::numeric_limits<int32_t>::min());
        p.MaxValue = std::is_unsigned_v<T> && sizeof(T) >= 4 ? int64_t(std::numeric_limits<uint32_t>::max())
                                                               : int64_t(std::numeric_limits<T>::max());
        if (p.MaxValue > int64_t(std::numeric_limits<uint32_t>::max())) p.MaxValue = std::numeric_limits<int32_t>::max();
    }
    static int64_t ToOrd(T v) { return int64_t(v); }
    static T FromOrd(int64_t v) { return T(v); }
};
template <>
struct TPropKindOf<char> {
    static void Describe(TPropInfo& p) { p.Kind = TTypeKind::tkChar; p.TypeName = "Char"; p.MinValue = 0; p.MaxValue = 255; }
    static int64_t ToOrd(char v) { return int64_t(uint8_t(v)); }
    static char FromOrd(int64_t v) { return char(uint8_t(v)); }
};
template <>
struct TPropKindOf<bool> {
    static void Describe(TPropInfo& p) {
        p.Kind = TTypeKind::tkEnumeration; p.TypeName = "Boolean"; p.EnumType = &BooleanTypeInfo();
        p.MinValue = 0; p.MaxValue = 1;
    }
    static int64_t ToOrd(bool v) { return v ? 1 : 0; }
    static bool FromOrd(int64_t v) { return v != 0; }
};
template <class T>
struct TPropKindOf<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Describe(TPropInfo& p) {
        p.Kind = TTypeKind::tkEnumeration; p.EnumType = &EnumTypeInfo<T>(); p.TypeName = p.EnumType->Name;
        p.MinValue = 0; p.MaxValue = int64_t(p.EnumType->Identifiers.size()) - 1;
    }
    static int64_t ToOrd(T v) { return int64_t(v); }
    static T FromOrd(int64_t v) { return T(v); }
};
template <class T>
struct TPropKindOf<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Describe(TPropInfo& p) { p.Kind = TTypeKind::tkFloat; p.TypeName = "Double"; }
};
template <>
struct TPropKindOf<std::string> {
    static void Describe(TPropInfo& p) { p.Kind = TTypeKind::tkString; p.TypeName = "String"; }
};
template <class T>
struct TPropKindOf<T*, std::enable_if_t<std::is_base_of_v<TObject, T>>> {
    static void Describe(TPropInfo& p) {
        p.Kind = TTypeKind::tkClass; p.PropClass = &T::StaticClass(); p.TypeName = p.PropClass->Name;
    }
};
template <class... Args>
struct TPropKindOf<TEvent<Args...>> {
    static void Describe(TPropInfo& p) {
        p.Kind = TTypeKind::tkMethod; p.Signature = EventSignature<TEvent<Args...>>();
        p.TypeName = std::is_same_v<TEvent<Args...>, TNotifyEvent> ? "TNotifyEvent" : "TEvent";
    }
};

template <class T>
constexpr bool kIsOrdinalProp = std::is_integral_v<T> || std::is_enum_v<T>;

// Fills the accessors of p from a typed getter and setter (setter may be null).
template <class T>
void BindAccessors(TPropInfo& p, std::function<T(TObject*)> get, std::function<void(TObject*, T)> set) {
    TPropKindOf<T>::Describe(p);
    if constexpr (kIsOrdinalProp<T>) {
        p.GetOrd = [get](TObject* o) { return TPropKindOf<T>::ToOrd(get(o)); };
        if (set) p.SetOrd = [set](TObject* o, int64_t v) { set(o, TPropKindOf<T>::FromOrd(v)); };
    } else if constexpr (std::is_floating_point_v<T>) {
        p.GetFloat = [get](TObject* o) { return static_cast<long double>(get(o)); };
        if (set) p.SetFloat = [set](TObject* o, long double v) { set(o, T(v)); };
    } else if constexpr (std::is_same_v<T, std::string>) {
        p.GetStr = get;
        if (set) p.SetStr = [set](TObject* o, const std::string& v) { set(o, v); };
    } else if constexpr (std::is_pointer_v<T>) {
        p.GetObj = [get](TObject* o) -> TObject* { return get(o); };
        if (set) {
            TClass cls = p.PropClass;
            p.SetObj = [set, cls](TObject* o, TObject* v) {
                if (v && !v->InheritsFrom(cls)) throw EPropertyError(std::string("Invalid class for property: ") + cls->Name);
                set(o, static_cast<T>(v));
            };
        }
    } else {
        p.GetMeth = [get](TObject* o) { return ToMethod(get(o)); };
        if (set) p.SetMeth = [set](TObject* o, TMethod m) { set(o, FromMethod(T{}, m)); };
    }
}
template <class... Args>
TEvent<Args...> FromMethod(const TEvent<Args...>&, const TMethod& m) { return FromMethod<Args...>(m); }

template <class C>
class TPublisher {
public:
    explicit TPublisher(TPropertyTable& table) : table_(table) {}

    // A public data member.
    template <class T, class B>
    TPublisher& Field(const char* name, T B::*member) {
        return Add<T>(name, [member](TObject* o) -> T { return static_cast<C*>(o)->*member; },
                      [member](TObject* o, T v) { static_cast<C*>(o)->*member = v; });
    }
    // A reference to a component that clears itself when the component goes.
    template <class T, class B>
    TPublisher& Field(const char* name, TComponentPtr<T> B::*member) {
        return Add<T*>(name, [member](TObject* o) -> T* { return (static_cast<C*>(o)->*member).get(); },
                       [member](TObject* o, T* v) { (static_cast<C*>(o)->*member).reset(v); });
    }
    // A getter and an optional setter (members of C or of an ancestor).
    template <class T, class B, class S = std::nullptr_t>
    TPublisher& Prop(const char* name, T (B::*getter)() const, S setter = nullptr) {
        using V = std::remove_cvref_t<T>;
        std::function<void(TObject*, V)> set;
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            set = [setter](TObject* o, V v) { (static_cast<C*>(o)->*setter)(v); };
        }
        return Add<V>(name, [getter](TObject* o) -> V { return (static_cast<C*>(o)->*getter)(); }, set);
    }
    // Any accessors given as functions of the object.
    template <class T>
    TPublisher& Add(const char* name, std::function<T(TObject*)> get, std::function<void(TObject*, T)> set) {
        TPropInfo p;
        p.Name = name;
        BindAccessors<T>(p, std::move(get), std::move(set));
        Replace(std::move(p));
        return *this;
    }
    // A set of an enumeration held as a bit mask (bit i = identifier i).
    template <class T, class B>
    TPublisher& SetField(const char* name, T B::*member, const TEnumTypeInfo& type, const char* typeName) {
        TPropInfo p;
        p.Name = name;
        p.Kind = TTypeKind::tkSet;
        p.TypeName = typeName;
        p.EnumType = &type;
        p.GetOrd = [member](TObject* o) { return int64_t(static_cast<C*>(o)->*member); };
        p.SetOrd = [member](TObject* o, int64_t v) { static_cast<C*>(o)->*member = T(v); };
        Replace(std::move(p));
        return *this;
    }

    // Properties kept in the object's TPropertyBag.
    TPublisher& BagInt(const char* name, int64_t def = 0, const char* typeName = "Integer") {
        TPropInfo p;
        p.Name = name;
        p.Kind = TTypeKind::tkInteger;
        p.TypeName = typeName;
        BindBagOrd(p, def);
        Replace(std::move(p));
        return Def(def);
    }
    TPublisher& BagEnum(const char* name, const TEnumTypeInfo& type, int64_t def = 0) {
        TPropInfo p;
        p.Name = name;
        p.Kind = TTypeKind::tkEnumeration;
        p.TypeName = type.Name;
        p.EnumType = &type;
        p.MinValue = 0;
        p.MaxValue = int64_t(type.Identifiers.size()) - 1;
        BindBagOrd(p, def);
        Replace(std::move(p));
        return Def(def);
    }
    TPublisher& BagBool(const char* name, bool def) { return BagEnum(name, BooleanTypeInfo(), def ? 1 : 0).Type("Boolean"); }
    TPublisher& BagSet(const char* name, const TEnumTypeInfo& type, const char* typeName, uint64_t def = 0) {
        TPropInfo p;
        p.Name = name;
        p.Kind = TTypeKind::tkSet;
        p.TypeName = typeName;
        p.EnumType = &type;
        BindBagOrd(p, int64_t(def));
        Replace(std::move(p));
        return Def(int64_t(def));
    }
    TPublisher& BagStr(const char* name) {
        TPropInfo p;
        p.Name = name;
        p.Kind = TTypeKind::tkString;
        p.TypeName = "String";
        std::string key = name;
        p.GetStr = [key](TObject* o) {
            auto& m = BagOf(o).Strs;
            auto it = m.find(key);
            return it == m.end() ? std::string() : it->second;
        };
        p.SetStr = [key](TObject* o, const std::string& v) { BagOf(o).Strs[key] = v; };
        Replace(std::move(p));
        return *this;
    }
    TPublisher& BagFloat(const char* name) {
        TPropInfo p;
        p.Name = name;
        p.Kind = TTypeKind::tkFloat;
        p.TypeName = "Double";
        std::string key = name;
        p.GetFloat = [key](TObject* o) {
            auto& m = BagOf(o).Floats;
            auto it = m.find(key);
            return it == m.end() ? 0.0L : it->second;
        };
        p.SetFloat = [key](TObject* o, long double v) { BagOf(o).Floats[key] = v; };
        Replace(std::move(p));
        return *this;
    }
    // A reference to another component (not owned).
    TPublisher& BagRef(const char* name, TClass cls) {
        TPropInfo p;
        p.Name = name;
        p.Kind = TTypeKind::tkClass;
        p.TypeName = cls->Name;
        p.PropClass = cls;
        std::string key = name;
        p.GetObj = [key](TObject* o) -> TObject* {
            auto& m = BagOf(o).Refs;
            auto it = m.find(key);
            return it == m.end() ? nullptr : it->second;
        };
        p.SetObj = [key, cls](TObject* o, TObject* v) {
            if (v && !v->InheritsFrom(cls)) throw EPropertyError(std::string("Invalid class for property: ") + cls->Name);
            BagOf(o).Refs[key] = v;
            NoteReference(o, v);
        };
        Replace(std::move(p));
        return *this;
    }
    // An object the component owns (a font, a list of strings), made on
    // first use.
    TPublisher& BagOwned(const char* name, TClass cls, std::function<TObject*()> make) {
        TPropInfo p;
        p.Name = name;
        p.Kind = TTypeKind::tkClass;
        p.TypeName = cls->Name;
        p.PropClass = cls;
        std::string key = name;
        p.GetObj = [key, make](TObject* o) -> TObject* {
            auto& slot = BagOf(o).Owned[key];
            if (!slot) slot.reset(make());
            return slot.get();
        };
        Replace(std::move(p));
        return *this;
    }
    TPublisher& BagEvent(const char* name, const std::string& signature) {
        TPropInfo p;
        p.Name = name;
        p.Kind = TTypeKind::tkMethod;
        p.TypeName = "TNotifyEvent";
        p.Signature = signature;
        std::string key = name;
        p.GetMeth = [key](TObject* o) {
            auto& m = BagOf(o).Methods;
            auto it = m.find(key);
            return it == m.end() ? TMethod{} : it->second;
        };
        p.SetMeth = [key](TObject* o, TMethod v) { BagOf(o).Methods[key] = v; };
        Replace(std::move(p));
        return *this;
    }
    // Several notify events at once.
    TPublisher& BagEvents(std::initializer_list<const char*> names) {
        for (const char* n : names) BagEvent(n, EventSignature<TNotifyEvent>());
        return *this;
    }

    // Modifiers of the property added last.
    TPublisher& Def(int64_t value) { Last().Default = value; return *this; }
    TPublisher& NoDefault() { Last().Default.reset(); return *this; }
    TPublisher& Range(int64_t lo, int64_t hi) { Last().MinValue = lo; Last().MaxValue = hi; return *this; }
    TPublisher& Type(const char* typeName) { Last().TypeName = typeName; return *this; }
    TPublisher& Idents(const TIdentMap& map) { Last().Idents = &map; return *this; }
    TPublisher& StoredIf(std::function<bool(C*)> stored) {
        Last().Stored = [stored](TObject* o) { return stored(static_cast<C*>(o)); };
        return *this;
    }
    // Calls `written` with the object after every write through the property.
    TPublisher& AfterWrite(std::function<void(C*)> written) {
        TPropInfo& p = Last();
        auto after = [written](TObject* o) { written(static_cast<C*>(o)); };
        if (p.SetOrd) p.SetOrd = [set = p.SetOrd, after](TObject* o, int64_t v) { set(o, v); after(o); };
        if (p.SetFloat) p.SetFloat = [set = p.SetFloat, after](TObject* o, long double v) { set(o, v); after(o); };
        if (p.SetStr) p.SetStr = [set = p.SetStr, after](TObject* o, const std::string& v) { set(o, v); after(o); };
        return *this;
    }
    TPublisher& NotStored() { Last().Stored = [](TObject*) { return false; }; return *this; }

    // A published method, bindable by name to event properties.
    template <auto M>
    TPublisher& Method(const char* name) { AddMethod<M>(name, M); return *this; }

    TPublisher& Loaded(std::function<void(C*)> loaded) {
        table_.Loaded = [loaded](TObject* o) { loaded(static_cast<C*>(o)); };
        return *this;
    }
    // The class can be created by name with an owner.
    template <class Owner = TComponent>
    TPublisher& Creatable() {
        table_.Create = [](TObject* owner) -> TObject* { return new C(static_cast<Owner*>(owner)); };
        return *this;
    }

private:
    template <auto M, class B, class... Args>
    void AddMethod(const char* name, void (B::*)(Args...)) {
        TMethodEntry e;
        e.Name = name;
        e.Signature = EventSignature<TEvent<Args...>>();
        e.Code = reinterpret_cast<TMethodCode>(&EventThunk<M, B, Args...>::Call);
        e.DataOf = [](TObject* o) -> void* { return static_cast<void*>(static_cast<B*>(static_cast<C*>(o))); };
        table_.Methods.push_back(std::move(e));
    }
    void Replace(TPropInfo p);
    static void BindBagOrd(TPropInfo& p, int64_t def) {
        std::string key = p.Name;
        p.GetOrd = [key, def](TObject* o) {
            auto& m = BagOf(o).Ords;
            auto it = m.find(key);
            return it == m.end() ? def : it->second;
        };
        p.SetOrd = [key](TObject* o, int64_t v) { BagOf(o).Ords[key] = v; };
    }
    TPropInfo& Last() { return table_.Properties.back(); }
    TPropertyTable& table_;
};

template <class C>
void TPublisher<C>::Replace(TPropInfo p) {
    // Ordinals default to 0 and booleans to False unless told otherwise, as
    // for the IDE's published ordinals without a default clause.
    if (p.Kind == TTypeKind::tkInteger || p.Kind == TTypeKind::tkChar || p.Kind == TTypeKind::tkEnumeration ||
        p.Kind == TTypeKind::tkSet)
        p.Default = 0;
    table_.Properties.push_back(std::move(p));
}

// Registers the published properties of class C (once, at load time).
// The table and the class name are withdrawn when the library that
// published them is unloaded (its accessors' code goes with it).
#define QV_PUBLISHED(C)                                                              \
    static void QvPublish_##C(::qv::TPublisher<C>& p);                               \
    static const ::qv::TPublishedClass qvPublished_##C{[] {                          \
        ::qv::TPublisher<C> publisher(::qv::PropertyTable(C::StaticClass()));        \
        QvPublish_##C(publisher);                                                    \
        ::qv::RegisterClassName(&C::StaticClass());                                  \
        return &C::StaticClass();                                                    \
    }()};                                                                            \
    static void QvPublish_##C([[maybe_unused]] ::qv::TPublisher<C>& p)

// --- Classes by name.
void RegisterClassName(TClass cls);
// Drops the class's table and its name (a library being unloaded).
void UnpublishClass(TClass cls);
struct TPublishedClass {
    TClass Class;
    explicit TPublishedClass(TClass cls) : Class(cls) {}
    TPublishedClass(const TPublishedClass&) = delete;
    TPublishedClass& operator=(const TPublishedClass&) = delete;
    ~TPublishedClass() { UnpublishClass(Class); }
};
// The registered class of that name (ASCII case ignored), or nil.
TClass FindClassName(std::string_view name);
std::vector<TClass> RegisteredClasses();
// A class made at run time (a form's own class, a class known only by its
// description): it lives as long as the process.  Its table starts empty.
TClassInfo* CreateRuntimeClass(const std::string& name, TClass parent);

}  // namespace qv
