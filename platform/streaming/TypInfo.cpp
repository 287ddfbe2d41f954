/*
 * Finds published properties and methods by name and converts property values to and from text.
 * Each class reaches its table through its TClassInfo, and lookups climb the Parent chain from the
 * object's own class, so a descendant's entry is met before an ancestor's. The readers and writers
 * resolve a TPropInfo first, then check its kind and, for writes, its setter, and only then run
 * the accessor stored in it. One process-wide registry owns the tables and the run-time classes,
 * so a class has to be published before its properties can be found and must stay published while
 * they are used.
 */
#include "platform/streaming/TypInfo.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

const char* TypeKindName(TTypeKind kind) {
    switch (kind) {
        case TTypeKind::tkInteger: return "tkInteger";
        case TTypeKind::tkChar: return "tkChar";
        case TTypeKind::tkEnumeration: return "tkEnumeration";
        case TTypeKind::tkFloat: return "tkFloat";
        case TTypeKind::tkString: return "tkString";
        case TTypeKind::tkSet: return "tkSet";
        case TTypeKind::tkClass: return "tkClass";
        case TTypeKind::tkMethod: return "tkMethod";
    }
    // Reached only by a value outside the enumeration, such as one cast from a number.
    return "tkUnknown";
}

// The position in the list is the value, so the identifiers must stand in the order of the enum:
// with BooleanTypeInfo, "true" gives 1. If a name occurs twice, the first position wins.
int TEnumTypeInfo::ValueOf(std::string_view ident) const {
    for (size_t i = 0; i < Identifiers.size(); ++i)
        if (SameText(Identifiers[i], ident)) return int(i);
    return -1;
}

const TEnumTypeInfo& BooleanTypeInfo() {
    // A function-local static is built on first use, so publishers running during static
    // initialisation can call this from any source file. Its address stays fixed, which matters
    // because TPropInfo keeps a pointer to it.
    static const TEnumTypeInfo info{"Boolean", {"False", "True"}};
    return info;
}

std::optional<int64_t> TIdentMap::ToInt(std::string_view ident) const {
    for (const auto& [name, value] : Entries)
        if (SameText(name, ident)) return value;
    return std::nullopt;
}

// When several names share a value, the earliest entry is the one written out, so the order of
// Entries chooses the preferred name.
std::optional<std::string> TIdentMap::ToIdent(int64_t value) const {
    for (const auto& [name, v] : Entries)
        if (v == value) return name;
    return std::nullopt;
}

// TPropertyBag is a mixin unrelated to TObject, so only a dynamic_cast can cross from one to the
// other. obj must not be null, since the error message asks it for its class name.
TPropertyBag& BagOf(TObject* obj) {
    auto* bag = dynamic_cast<TPropertyBag*>(obj);
    if (!bag) throw EPropertyError("Class " + obj->ClassName() + " keeps no published values");
    return *bag;
}

// The bag's reference setter calls this after storing a target. A null target or a non-component
// on either side makes a cast yield null and nothing is asked; a component that refers to itself
// needs no notice of its own end.
void NoteReference(TObject* holder, TObject* target) {
    auto* h = dynamic_cast<TComponent*>(holder);
    auto* t = dynamic_cast<TComponent*>(target);
    if (h && t && h != t) t->FreeNotification(h);
}

// Compares addresses without touching the target, so it works while the target is being destroyed.
// Entries are nulled rather than erased; the getter reads both cases as null.
void ForgetReference(TPropertyBag& bag, const TObject* target) {
    for (auto& [name, ref] : bag.Refs)
        if (ref == target) ref = nullptr;
}

bool TPropInfo::Writable() const {
    switch (Kind) {
        case TTypeKind::tkFloat: return bool(SetFloat);
        case TTypeKind::tkString: return bool(SetStr);
        case TTypeKind::tkClass: return bool(SetObj);
        case TTypeKind::tkMethod: return bool(SetMeth);
        // Integers, characters, enumerations and sets share the one ordinal setter.
        default: return bool(SetOrd);
    }
}

// ---------------------------------------------------------------------------
// Tables and classes.
namespace {

struct TClassRegistry {
    // Held by pointer so that a table keeps its address when others are added or erased;
    // TClassInfo::Properties refers to it directly.
    std::deque<std::unique_ptr<TPropertyTable>> tables;
    std::vector<TClass> classes;                             // in registration order
    std::unordered_map<std::string, TClass> byLowerName;     // ASCII lower case
    // A deque never moves its elements when growing at the end, so the TClassInfo pointers handed
    // out by CreateRuntimeClass stay valid.
    std::deque<std::pair<std::string, TClassInfo>> runtimeClasses;
};

TClassRegistry& Registry() {
    // Publishing happens in static initialisers, so the registry must come into being on first
    // use. It is then complete before the TPublishedClass that triggered it, and at process exit
    // outlives that object, whose destructor still calls UnpublishClass.
    static TClassRegistry registry;
    return registry;
}

}  // namespace

// Repeated calls return the same table, so publishing a class again adds to what is there.
// Ancestors' tables are not consulted.
TPropertyTable& PropertyTable(const TClassInfo& cls) {
    // The link to the table is stored in the class record itself, which therefore must not be
    // defined as a const object.
    auto& info = const_cast<TClassInfo&>(cls);
    if (!info.Properties) {
        Registry().tables.push_back(std::make_unique<TPropertyTable>());
        info.Properties = Registry().tables.back().get();
    }
    return *info.Properties;
}

void RegisterClassName(TClass cls) {
    auto& reg = Registry();
    // try_emplace leaves an existing entry alone and returns it, so slot->second below is still
    // the class that held the name before.
    auto [slot, added] = reg.byLowerName.try_emplace(LowerCase(cls->Name), cls);
    if (added) {
        reg.classes.push_back(cls);
        return;
    }
    // A second class of the same name takes over the first one's place in the order. This has to
    // precede the assignment to the slot, which is the only record here of which class to replace.
    std::replace(reg.classes.begin(), reg.classes.end(), slot->second, cls);
    slot->second = cls;
}

void UnpublishClass(TClass cls) {
    auto& reg = Registry();
    std::erase(reg.classes, cls);
    auto named = reg.byLowerName.find(LowerCase(cls->Name));
    // The name may have passed to a newer class of the same name in the meantime; that
    // registration must survive the withdrawal of the older one.
    if (named != reg.byLowerName.end() && named->second == cls) reg.byLowerName.erase(named);
    auto& info = const_cast<TClassInfo&>(*cls);
    if (!info.Properties) return;
    // Destroys the table, and with it every TPropInfo and TMethodEntry pointer that lookups
    // returned for this class. The link is cleared only afterwards because the comparison needs
    // it.
    std::erase_if(reg.tables, [&](const std::unique_ptr<TPropertyTable>& t) { return t.get() == info.Properties; });
    // Lookups skip a class without a table, and a later PropertyTable call starts a fresh one.
    info.Properties = nullptr;
}

TClass FindClassName(std::string_view name) {
    const auto& byName = Registry().byLowerName;
    auto it = byName.find(LowerCase(name));
    return it == byName.end() ? nullptr : it->second;
}

// Returns a copy, so a caller can walk it while classes are registered or withdrawn.
std::vector<TClass> RegisteredClasses() { return Registry().classes; }

// Does not register the name: FindClassName finds the class only after RegisterClassName.
TClassInfo* CreateRuntimeClass(const std::string& name, TClass parent) {
    auto& slot = Registry().runtimeClasses.emplace_back(name, TClassInfo{nullptr, parent});
    // The name is set only now because it must point into the string at its final place in the
    // deque; a pointer taken from the argument would end with the caller's string.
    slot.second.Name = slot.first.c_str();
    return &slot.second;
}

// The result points into a class's table, so it lasts until another property is added to that
// table or the class is unpublished.
const TPropInfo* GetPropInfo(TClass cls, std::string_view name) {
    for (TClass c = cls; c; c = c->Parent) {
        if (!c->Properties) continue;
        for (const TPropInfo& p : c->Properties->Properties)
            if (SameText(p.Name, name)) return &p;
    }
    return nullptr;
}

const TPropInfo* GetPropInfo(const TObject* obj, std::string_view name) {
    // A null object gives null here, which FindPropInfo then reports as a property that does not
    // exist.
    return obj ? GetPropInfo(obj->ClassType(), name) : nullptr;
}

// The chain is collected upwards and walked backwards to put ancestors first. If an ancestor
// publishes Left and Caption and its descendant Caption and Color, the list is Left, the
// descendant's Caption, Color.
std::vector<const TPropInfo*> GetPropList(TClass cls) {
    std::vector<TClass> chain;
    for (TClass c = cls; c; c = c->Parent) chain.push_back(c);
    std::vector<const TPropInfo*> list;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!(*it)->Properties) continue;
        for (const TPropInfo& p : (*it)->Properties->Properties) {
            bool replaced = false;
            // Iterating by reference to the pointer lets the assignment below swap the entry in
            // place and keep its position.
            for (const TPropInfo*& have : list) {
                if (SameText(have->Name, p.Name)) {
                    have = &p;
                    replaced = true;
                    break;
                }
            }
            if (!replaced) list.push_back(&p);
        }
    }
    return list;
}

const TMethodEntry* FindPublishedMethod(TClass cls, std::string_view name) {
    for (TClass c = cls; c; c = c->Parent) {
        if (!c->Properties) continue;
        for (const TMethodEntry& m : c->Properties->Methods)
            if (SameText(m.Name, name)) return &m;
    }
    return nullptr;
}

TMethod MethodAddress(TObject* obj, std::string_view name) {
    if (!obj) return {};
    const TMethodEntry* m = FindPublishedMethod(obj->ClassType(), name);
    if (!m) return {};
    // DataOf converts obj to the base class that declares the method. With multiple inheritance
    // that address can differ from obj, and the code expects the converted one.
    return TMethod{m->DataOf(obj), m->Code};
}

std::string MethodName(TObject* obj, const TMethod& method) {
    if (!obj || !method) return {};
    for (TClass c = obj->ClassType(); c; c = c->Parent) {
        if (!c->Properties) continue;
        // The reverse of MethodAddress: code and converted address must both match, so a handler
        // bound to a different object yields an empty name even if the code is the same.
        for (const TMethodEntry& m : c->Properties->Methods)
            if (m.Code == method.Code && m.DataOf(obj) == method.Data) return m.Name;
    }
    return {};
}

bool InheritsFromName(TClass cls, std::string_view name) {
    for (TClass c = cls; c; c = c->Parent)
        if (SameText(c->Name, name)) return true;
    return false;
}

const TPropInfo& FindPropInfo(const TObject* obj, std::string_view name) {
    const TPropInfo* p = GetPropInfo(obj, name);
    if (!p) throw EPropertyError("Property " + std::string(name) + " does not exist");
    return *p;
}

// ---------------------------------------------------------------------------
// Numbers and texts.
int64_t TextToInteger(std::string_view text) {
    int64_t v = 0;
    if (!TryStrToInt64(text, v)) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

double TextToFloat(std::string_view text) {
    std::string s = Trim(text);
    bool ok = !s.empty();
    // strtod alone would also take "inf", "nan" and hexadecimal numbers; limiting the characters
    // keeps those out.
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' ||
              c == 'E'))
            ok = false;
    double v = 0;
    if (ok) {
        char* end = nullptr;
        // strtod sets errno on a range error but never clears it, so an old ERANGE would reject a
        // good number.
        errno = 0;
        v = std::strtod(s.c_str(), &end);
        // The end check refuses texts that pass the character test but are no single number: for
        // "1-2" strtod stops after the 1. ERANGE catches values too large for a double, such as
        // "1e999".
        ok = end == s.c_str() + s.size() && errno != ERANGE && std::isfinite(v);
    }
    if (!ok) throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return v;
}

std::string FloatToText(long double v) {
    char buf[64];
    // Fifteen significant digits hide the binary tail of a double, so 0.1 gives "0.1". Large
    // values take exponent form, as in "1e+20", which TextToFloat accepts.
    std::snprintf(buf, sizeof buf, "%.15Lg", v);
    return buf;
}

// The fields of the other kinds keep their defaults here and in the other factories. Equality
// compares all members, so Int(1) equals another Int(1) but not Float(1).
Variant Variant::Int(int64_t v) {
    Variant r;
    r.kind_ = TKind::Integer;
    r.int_ = v;
    return r;
}

Variant Variant::Float(double v) {
    Variant r;
    r.kind_ = TKind::Float;
    r.float_ = v;
    return r;
}

Variant Variant::Text(std::string v) {
    Variant r;
    r.kind_ = TKind::Text;
    r.text_ = std::move(v);
    return r;
}

int64_t Variant::AsInteger() const {
    switch (kind_) {
        case TKind::Integer: return int_;
        case TKind::Text: return TextToInteger(text_);
        case TKind::Float:
            // Only whole numbers convert: 3.0 gives 3, while 2.5 raises. The limit stays just
            // below 2^63, past which the cast would be undefined; it also stops infinity, and NaN
            // fails the equality.
            if (std::nearbyint(float_) == float_ && std::fabs(float_) < 9.2e18) return int64_t(float_);
            throw EConvertError("Could not convert variant of type (Double) into type (Integer)");
        case TKind::Empty: break;
    }
    throw EConvertError("Could not convert variant of type (Empty) into type (Integer)");
}

double Variant::AsFloat() const {
    switch (kind_) {
        // Integers beyond 2^53 may be rounded, as a double cannot hold them all.
        case TKind::Integer: return double(int_);
        case TKind::Float: return float_;
        case TKind::Text: return TextToFloat(text_);
        case TKind::Empty: break;
    }
    throw EConvertError("Could not convert variant of type (Empty) into type (Double)");
}

std::string Variant::AsString() const {
    switch (kind_) {
        case TKind::Integer: return IntToStr(int_);
        case TKind::Float: return FloatToText(float_);
        case TKind::Text: return text_;
        // Unlike the numeric conversions, an empty variant gives an empty text instead of raising.
        case TKind::Empty: break;
    }
    return {};
}

// Bit i stands for identifier i: with identifiers a, b, c and bits 5 the result is "a,c", or
// "[a,c]" with brackets. The empty set gives "" or "[]". Bits without an identifier are left out.
std::string SetToText(const TEnumTypeInfo& type, uint64_t bits, bool brackets) {
    std::string out;
    // The limit of 64 keeps the shift within the width of the mask.
    for (size_t i = 0; i < type.Identifiers.size() && i < 64; ++i) {
        if (!(bits & (uint64_t(1) << i))) continue;
        if (!out.empty()) out += ',';
        out += type.Identifiers[i];
    }
    return brackets ? "[" + out + "]" : out;
}

// Undoes SetToText: with identifiers a, b, c, "[a, c]" loses its brackets, then sets bit 0 and bit
// 2, giving 5. Repeated identifiers set the same bit again and do no harm.
uint64_t TextToSet(const TEnumTypeInfo& type, std::string_view text) {
    std::string s = Trim(text);
    if (!s.empty() && s.front() == '[') {
        // A lone "[" fails here too, since its last character is no "]". The text therefore has at
        // least two characters when the brackets are cut off.
        if (s.back() != ']') throw EPropertyConvertError("Invalid property element: " + std::string(text));
        s = Trim(std::string_view(s).substr(1, s.size() - 2));
    }
    uint64_t bits = 0;
    size_t start = 0;
    // An empty text skips the loop and means the empty set. Allowing start to equal the size makes
    // a trailing comma produce an empty identifier, which is looked up like the others instead of
    // being ignored.
    while (!s.empty() && start <= s.size()) {
        size_t comma = s.find(',', start);
        std::string ident = Trim(std::string_view(s).substr(start, comma == std::string::npos ? std::string::npos
                                                                                            : comma - start));
        int v = type.ValueOf(ident);
        if (v < 0 || v >= 64) throw EPropertyConvertError("Invalid property element: " + ident);
        bits |= uint64_t(1) << v;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return bits;
}

// ---------------------------------------------------------------------------
// Reading and writing.
namespace {

// Being noreturn, it can end GetPropValue without a return value after it.
[[noreturn]] void WrongKind(const TPropInfo& p) {
    throw EPropertyError("Invalid property type: " + p.TypeName + " (property " + p.Name + ")");
}

void RequireWritable(const TPropInfo& p) {
    if (!p.Writable()) throw EPropertyError("Property " + p.Name + " is read-only");
}

// These kinds share GetOrd and SetOrd; for the others those accessors are empty and must not be
// called.
bool IsOrdinal(const TPropInfo& p) {
    return p.Kind == TTypeKind::tkInteger || p.Kind == TTypeKind::tkChar || p.Kind == TTypeKind::tkEnumeration ||
           p.Kind == TTypeKind::tkSet;
}

// The root whose published methods event handlers are: the owner of a
// component, or the object itself when it owns nothing above it.
TObject* HandlerRoot(TObject* obj) {
    if (obj && obj->Is<TComponent>()) {
        // The climb stops one level below the top, and the owner returned is the topmost one: for
        // A owned by B owned by C, c moves to B and the result is C.
        auto* c = static_cast<TComponent*>(obj);
        while (c->Owner() && c->Owner()->Owner()) c = c->Owner();
        return c->Owner() ? c->Owner() : c;
    }
    // Null passes through, and an object that is no component, such as a font, is its own root.
    return obj;
}

int64_t EnumValue(const TPropInfo& p, std::string_view ident) {
    // A property without enumeration information is treated like an unknown identifier. Blanks
    // around the name are ignored.
    int v = p.EnumType ? p.EnumType->ValueOf(Trim(ident)) : -1;
    if (v < 0) throw EPropertyConvertError("Invalid property element: " + std::string(ident));
    return v;
}

}  // namespace

// preferStrings matters only for enumerations and sets; with false these come back as their
// ordinal or bit mask.
Variant GetPropValue(TObject* obj, std::string_view name, bool preferStrings) {
    const TPropInfo& p = FindPropInfo(obj, name);
    switch (p.Kind) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkChar: return Variant::Int(p.GetOrd(obj));
        case TTypeKind::tkEnumeration:
            if (!preferStrings) return Variant::Int(p.GetOrd(obj));
            return Variant::Text(GetPropText(obj, p));
        case TTypeKind::tkSet:
            if (!preferStrings) return Variant::Int(p.GetOrd(obj));
            return Variant::Text(SetToText(*p.EnumType, uint64_t(p.GetOrd(obj)), false));
        case TTypeKind::tkFloat: return Variant::Float(double(p.GetFloat(obj)));
        case TTypeKind::tkString: return Variant::Text(p.GetStr(obj));
        // The number is just the address: good for comparing references, but it does not keep the
        // object alive.
        case TTypeKind::tkClass: return Variant::Int(int64_t(reinterpret_cast<intptr_t>(p.GetObj(obj))));
        case TTypeKind::tkMethod: return Variant::Text(MethodName(HandlerRoot(obj), p.GetMeth(obj)));
    }
    WrongKind(p);
}

std::string GetPropText(TObject* obj, const TPropInfo& p) {
    switch (p.Kind) {
        case TTypeKind::tkInteger: {
            int64_t v = p.GetOrd(obj);
            // A value with a name is written by that name, and SetPropValue tries the same map
            // before reading a number.
            if (p.Idents)
                if (auto ident = p.Idents->ToIdent(v)) return *ident;
            return IntToStr(v);
        }
        // A character travels as its code in both directions, so 'A' is written as 65.
        case TTypeKind::tkChar: return IntToStr(p.GetOrd(obj));
        case TTypeKind::tkEnumeration: {
            int64_t v = p.GetOrd(obj);
            // The stored ordinal may lie outside the identifiers; the check guards the index, and
            // such a value appears as a number.
            if (v >= 0 && size_t(v) < p.EnumType->Identifiers.size()) return p.EnumType->Identifiers[size_t(v)];
            return IntToStr(v);
        }
        case TTypeKind::tkSet: return SetToText(*p.EnumType, uint64_t(p.GetOrd(obj)), false);
        case TTypeKind::tkFloat: return FloatToText(p.GetFloat(obj));
        case TTypeKind::tkString: return p.GetStr(obj);
        case TTypeKind::tkClass: {
            TObject* v = p.GetObj(obj);
            // The same word that SetPropValue accepts for an empty reference.
            if (!v) return "nil";
            if (v->Is<TComponent>()) return static_cast<TComponent*>(v)->Name();
            return "(" + v->ClassName() + ")";
        }
        case TTypeKind::tkMethod: return MethodName(HandlerRoot(obj), p.GetMeth(obj));
    }
    return {};
}

void SetPropValue(TObject* obj, std::string_view name, const std::string& value) {
    SetPropValue(obj, FindPropInfo(obj, name), value);
}

// Each case finishes its conversion before it calls the setter, so a text that fails to convert
// raises with the object untouched.
void SetPropValue(TObject* obj, const TPropInfo& p, const std::string& value) {
    RequireWritable(p);
    switch (p.Kind) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkChar: {
            int64_t v = 0;
            std::optional<int64_t> named = p.Idents ? p.Idents->ToInt(Trim(value)) : std::nullopt;
            v = named ? *named : TextToInteger(value);
            // Names are held to the range as well as numbers. An 8-bit unsigned field has the
            // limits 0..255, so "256" raises here instead of being cut down to 0 by the setter's
            // cast.
            if (v < p.MinValue || v > p.MaxValue)
                throw EPropertyConvertError("Value " + Trim(value) + " out of range for property " + p.Name + " (" +
                                            IntToStr(p.MinValue) + ".." + IntToStr(p.MaxValue) + ")");
            p.SetOrd(obj, v);
            return;
        }
        case TTypeKind::tkEnumeration: p.SetOrd(obj, EnumValue(p, value)); return;
        case TTypeKind::tkSet: p.SetOrd(obj, int64_t(TextToSet(*p.EnumType, value))); return;
        case TTypeKind::tkFloat: p.SetFloat(obj, TextToFloat(value)); return;
        case TTypeKind::tkString: p.SetStr(obj, value); return;
        case TTypeKind::tkClass: {
            std::string s = Trim(value);
            TObject* target = nullptr;
            // An empty text clears the reference just as "nil" does.
            if (!s.empty() && !SameText(s, "nil")) {
                auto* root = dynamic_cast<TComponent*>(HandlerRoot(obj));
                TComponent* found = root ? FindNestedComponent(root, s) : nullptr;
                // The root is tried last, so a component found beneath it wins over the root when
                // both bear the name.
                if (!found && root && SameText(root->Name(), s)) found = root;
                if (!found) throw EPropertyConvertError("Invalid property value: no component named " + s);
                target = found;
            }
            // The class is not checked here: the setters built by BindAccessors and BagRef raise
            // when the target does not inherit from the declared class.
            p.SetObj(obj, target);
            return;
        }
        case TTypeKind::tkMethod: {
            std::string s = Trim(value);
            // Stays unbound for an empty text, which unassigns the event.
            TMethod m;
            if (!s.empty()) {
                TObject* root = HandlerRoot(obj);
                const TMethodEntry* e = root ? FindPublishedMethod(root->ClassType(), s) : nullptr;
                if (!e) throw EPropertyConvertError("Invalid property value: no published method " + s);
                // TMethodCode erases the parameter types, so this is the last point where a
                // mismatch can be seen; calling the code through another signature would be
                // undefined.
                if (e->Signature != p.Signature)
                    throw EPropertyConvertError("Method " + s + " does not match the type of property " + p.Name);
                // The handler is bound to the root that publishes it, not to obj, which merely
                // holds the event.
                m = TMethod{e->DataOf(root), e->Code};
            }
            p.SetMeth(obj, m);
            return;
        }
    }
}

int64_t GetOrdProp(TObject* obj, std::string_view name) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (!IsOrdinal(p)) WrongKind(p);
    return p.GetOrd(obj);
}

// MinValue and MaxValue are not consulted; only the text path through SetPropValue applies them.
void SetOrdProp(TObject* obj, std::string_view name, int64_t value) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (!IsOrdinal(p)) WrongKind(p);
    RequireWritable(p);
    p.SetOrd(obj, value);
}

std::string GetEnumProp(TObject* obj, std::string_view name) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkEnumeration) WrongKind(p);
    // The kind check above leaves only the enumeration branch of GetPropText, so the result is an
    // identifier, or a number for an ordinal outside the list.
    return GetPropText(obj, p);
}

void SetEnumProp(TObject* obj, std::string_view name, std::string_view ident) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkEnumeration) WrongKind(p);
    RequireWritable(p);
    p.SetOrd(obj, EnumValue(p, ident));
}

std::string GetSetProp(TObject* obj, std::string_view name, bool brackets) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkSet) WrongKind(p);
    return SetToText(*p.EnumType, uint64_t(p.GetOrd(obj)), brackets);
}

void SetSetProp(TObject* obj, std::string_view name, std::string_view text) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkSet) WrongKind(p);
    RequireWritable(p);
    // The cast keeps all 64 bits, so a set using bit 63 is stored as a negative ordinal and reads
    // back unchanged.
    p.SetOrd(obj, int64_t(TextToSet(*p.EnumType, text)));
}

std::string GetStrProp(TObject* obj, std::string_view name) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkString) WrongKind(p);
    return p.GetStr(obj);
}

void SetStrProp(TObject* obj, std::string_view name, const std::string& value) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkString) WrongKind(p);
    RequireWritable(p);
    p.SetStr(obj, value);
}

long double GetFloatProp(TObject* obj, std::string_view name) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkFloat) WrongKind(p);
    // Keeps the full long double, where GetPropValue narrows to double.
    return p.GetFloat(obj);
}

void SetFloatProp(TObject* obj, std::string_view name, long double value) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkFloat) WrongKind(p);
    RequireWritable(p);
    p.SetFloat(obj, value);
}

TObject* GetObjectProp(TObject* obj, std::string_view name, TClass minClass) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkClass) WrongKind(p);
    TObject* v = p.GetObj(obj);
    // An object of the wrong class reads as null, so a caller cannot tell it from an unassigned
    // reference.
    if (v && minClass && !v->InheritsFrom(minClass)) return nullptr;
    return v;
}

void SetObjectProp(TObject* obj, std::string_view name, TObject* value) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkClass) WrongKind(p);
    RequireWritable(p);
    p.SetObj(obj, value);
}

TMethod GetMethodProp(TObject* obj, std::string_view name) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkMethod) WrongKind(p);
    return p.GetMeth(obj);
}

// A TMethod carries no signature to compare with the property's, so the caller must pass code of
// the matching event type.
void SetMethodProp(TObject* obj, std::string_view name, TMethod value) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkMethod) WrongKind(p);
    RequireWritable(p);
    p.SetMeth(obj, value);
}

bool IsStoredProp(TObject* obj, const TPropInfo& p) { return !p.Stored || p.Stored(obj); }

// Used with IsStoredProp to decide what needs writing. Only ordinals look at Default; the other
// kinds have the fixed defaults zero, empty text, null and unassigned.
bool IsDefaultPropValue(TObject* obj, const TPropInfo& p) {
    switch (p.Kind) {
        case TTypeKind::tkFloat: return p.GetFloat(obj) == 0;
        case TTypeKind::tkString: return p.GetStr(obj).empty();
        // For a BagOwned property this very question creates the object, since its getter makes it
        // on first use.
        case TTypeKind::tkClass: return p.GetObj(obj) == nullptr;
        case TTypeKind::tkMethod: return !p.GetMeth(obj);
        // Without a Default an ordinal never counts as default, even at 0. After Def(5), 5 is the
        // default and 0 is not.
        default: return p.Default && p.GetOrd(obj) == *p.Default;
    }
}

}  // namespace qv
