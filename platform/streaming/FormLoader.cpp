/*
 * Builds live components from a form tree, and turns them back into a tree that keeps the values
 * as read wherever nothing has changed. Loading creates the components in file order and applies
 * plain properties on the way; references and handlers wait until every component exists, then
 * come the Loaded calls and, when asked for, a snapshot of the encoded values. Writing compares
 * the current values with that snapshot: an unchanged property goes out as read, a changed one as
 * newly encoded. Both directions share the records in info_, which a watcher component keeps free
 * of destroyed components.
 */
#include "platform/streaming/FormLoader.h"

#include <algorithm>

#include "platform/vcl/ActnList.h"
#include "platform/streaming/Catalogue.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/TypInfo.h"

namespace qv {

namespace {

std::string Utf16ToUtf8(const std::u16string& units) {
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            // A surrogate pair joins into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200
            // = 0x1F600, which is written below as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::optional<std::string> ValueText(const TFormValue& v) { return FormStringText(v); }

// The result has at least one part, even for an empty path, so ResolveTarget may use parts.back()
// without a check.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = path.find('.', start);
        parts.push_back(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

// Where a dotted form-file name leads: the object owning the last
// property and that property, or a list of strings ("Items.Strings").
struct TTarget {
    TObject* Object = nullptr;
    const TPropInfo* Prop = nullptr;
    TStrings* Strings = nullptr;
};

// Steps through all parts but the last as class properties: for "Font.Color" it moves to the Font
// object and looks up Color there. No result means that reflection cannot reach the name, and
// ApplyProperty then keeps the value as read.
std::optional<TTarget> ResolveTarget(TObject* obj, const std::string& path) {
    std::vector<std::string> parts = SplitPath(path);
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const TPropInfo* p = GetPropInfo(obj, parts[i]);
        if (!p || p->Kind != TTypeKind::tkClass) return std::nullopt;
        TObject* inner = p->GetObj(obj);
        if (!inner || inner->Is<TComponent>()) return std::nullopt;  // only owned objects nest
        obj = inner;
    }
    TTarget t;
    t.Object = obj;
    // "Strings" is no published property but stands for the lines of a string list, so it is
    // caught before the lookup. Prop stays null in this case; callers must test Strings first.
    if (obj->Is<TStrings>() && parts.size() > 1 && SameText(parts.back(), "Strings")) {
        t.Strings = static_cast<TStrings*>(obj);
        return t;
    }
    t.Prop = GetPropInfo(obj, parts.back());
    if (!t.Prop) return std::nullopt;
    return t;
}

bool IsOrdinalKind(TTypeKind k) {
    return k == TTypeKind::tkInteger || k == TTypeKind::tkChar || k == TTypeKind::tkEnumeration ||
           k == TTypeKind::tkSet;
}

// The ordinal a form-file value gives the property, or none when it does not fit.
std::optional<int64_t> DecodeOrdinal(const TPropInfo& p, const TFormValue& v) {
    std::optional<int64_t> r;
    switch (p.Kind) {
        case TTypeKind::tkInteger:
            if (v.Kind == TFormValueKind::Integer) r = v.AsInteger();
            else if (v.Kind == TFormValueKind::Ident && p.Idents) r = p.Idents->ToInt(v.AsBytes());
            break;
        case TTypeKind::tkChar:
            // Text fits a character only when its UTF-8 form is a single byte, so a wide string
            // holding a character from 0x80 up is refused.
            if (v.Kind == TFormValueKind::Integer) r = v.AsInteger();
            else if (auto text = ValueText(v); text && text->size() == 1) r = int64_t(uint8_t((*text)[0]));
            break;
        case TTypeKind::tkEnumeration:
            if (v.Kind == TFormValueKind::False || v.Kind == TFormValueKind::True) {
                // True and False fit only the Boolean type itself; for other enumerations r stays
                // empty and the value counts as unfit.
                if (p.EnumType == &BooleanTypeInfo()) r = v.Kind == TFormValueKind::True ? 1 : 0;
            } else if (v.Kind == TFormValueKind::Ident) {
                int e = p.EnumType->ValueOf(v.AsBytes());
                if (e >= 0) r = e;
            }
            break;
        case TTypeKind::tkSet:
            if (v.Kind == TFormValueKind::Set) {
                uint64_t bits = 0;
                for (const std::string& id : v.AsSet()) {
                    int e = p.EnumType->ValueOf(id);
                    // The mask has 64 bits. One unknown element refuses the whole set, so that no
                    // element is dropped silently. Elements with ordinals 0 and 3 give 1 | 8 = 9.
                    if (e < 0 || e >= 64) return std::nullopt;
                    bits |= uint64_t(1) << e;
                }
                r = int64_t(bits);
            }
            break;
        default: break;
    }
    // MinValue and MaxValue are both allowed values. For a set, r is a bit mask and not an
    // ordinal, so the range does not apply.
    if (r && p.Kind != TTypeKind::tkSet && (*r < p.MinValue || *r > p.MaxValue)) return std::nullopt;
    return r;
}

// The way back from DecodeOrdinal for ordinals, and for floats and strings too. Class and method
// properties must be dealt with by the caller, since they would come out here as Nil.
TFormValue EncodeScalar(TObject* obj, const TPropInfo& p) {
    switch (p.Kind) {
        case TTypeKind::tkInteger: {
            int64_t v = p.GetOrd(obj);
            if (p.Idents)
                if (auto ident = p.Idents->ToIdent(v)) return TFormValue::Ident(*ident);
            return TFormValue::Integer(v);
        }
        case TTypeKind::tkChar: return TFormValue::String(std::string(1, char(p.GetOrd(obj))));
        case TTypeKind::tkEnumeration: {
            int64_t v = p.GetOrd(obj);
            if (p.EnumType == &BooleanTypeInfo()) return TFormValue::Boolean(v != 0);
            // An ordinal without an identifier is written as a number, which also keeps the index
            // inside the list.
            if (v >= 0 && size_t(v) < p.EnumType->Identifiers.size())
                return TFormValue::Ident(p.EnumType->Identifiers[size_t(v)]);
            return TFormValue::Integer(v);
        }
        case TTypeKind::tkSet: {
            std::vector<std::string> ids;
            uint64_t bits = uint64_t(p.GetOrd(obj));
            // Elements come out in the order of the type's identifiers, not in the order of the
            // file, so two equal masks encode to equal values.
            for (size_t i = 0; i < p.EnumType->Identifiers.size() && i < 64; ++i)
                if (bits & (uint64_t(1) << i)) ids.push_back(p.EnumType->Identifiers[i]);
            return TFormValue::Set(std::move(ids));
        }
        // Floats become Extended whatever kind the file used. Comparisons for change must
        // therefore be made against a snapshot encoded the same way, not against the value as
        // read.
        case TTypeKind::tkFloat: return TFormValue::Extended(p.GetFloat(obj));
        case TTypeKind::tkString: return TFormValue::String(p.GetStr(obj));
        default: return TFormValue::Nil();
    }
}

TFormValue EncodeStrings(const TStrings& s) {
    std::vector<TFormValue> items;
    for (int i = 0; i < s.Count(); ++i) items.push_back(TFormValue::String(s.Strings(i)));
    return TFormValue::List(std::move(items));
}

// Flattens the owned objects of obj into dotted names, adding to out in the order of the property
// list. The depth limit ends the recursion if owned objects lead back to each other.
void EncodeInto(TObject* obj, TComponent* root, const std::string& prefix, TFormProperties& out, int depth) {
    if (depth > 8) return;
    for (const TPropInfo* p : GetPropList(obj->ClassType())) {
        if (!IsStoredProp(obj, *p)) continue;
        std::string name = prefix + p->Name;
        if (p->Kind == TTypeKind::tkClass) {
            TObject* v = p->GetObj(obj);
            if (!v) continue;
            // A component is a reference and goes out by name; other objects belong to obj, so
            // their contents are written in place.
            if (v->Is<TComponent>()) {
                out.emplace_back(name, TFormValue::Ident(static_cast<TComponent*>(v)->Name()));
            } else if (v->Is<TStrings>()) {
                auto* s = static_cast<TStrings*>(v);
                // An empty list yields no entry here, while EncodeProperty returns an empty list
                // for it. WriteNode needs both answers to see that a list was cleared and to drop
                // it.
                if (s->Count() > 0) out.emplace_back(name + ".Strings", EncodeStrings(*s));
            } else {
                EncodeInto(v, root, name + ".", out, depth + 1);
            }
        } else if (p->Kind == TTypeKind::tkMethod) {
            // Handlers are looked up as methods of the root, not of obj. One without a name there
            // leaves no entry.
            std::string handler = MethodName(root, p->GetMeth(obj));
            if (!handler.empty()) out.emplace_back(name, TFormValue::Ident(handler));
        } else if (!IsDefaultPropValue(obj, *p)) {
            out.emplace_back(name, EncodeScalar(obj, *p));
        }
    }
}

}  // namespace

std::optional<std::string> FormStringText(const TFormValue& v) {
    switch (v.Kind) {
        case TFormValueKind::String:
        case TFormValueKind::UTF8String: return v.AsBytes();
        case TFormValueKind::WString: return Utf16ToUtf8(v.AsWString());
        default: return std::nullopt;
    }
}

TFormProperties EncodeProperties(TObject* obj, TComponent* root) {
    TFormProperties out;
    EncodeInto(obj, root, "", out, 0);
    return out;
}

// Encodes one property even when it has its default value or is not stored, unlike
// EncodeProperties. That lets WriteNode tell a property set back to its default from one that does
// not exist. Nil stands for an empty reference or handler; no result means an unknown path or an
// owned object, which has no single value.
std::optional<TFormValue> EncodeProperty(TObject* obj, const std::string& path, TComponent* root) {
    auto t = ResolveTarget(obj, path);
    if (!t) return std::nullopt;
    if (t->Strings) return EncodeStrings(*t->Strings);
    const TPropInfo& p = *t->Prop;
    if (p.Kind == TTypeKind::tkClass) {
        TObject* v = p.GetObj(t->Object);
        if (!v) return TFormValue::Nil();
        if (!v->Is<TComponent>()) return std::nullopt;
        return TFormValue::Ident(static_cast<TComponent*>(v)->Name());
    }
    if (p.Kind == TTypeKind::tkMethod) {
        std::string handler = MethodName(root, p.GetMeth(t->Object));
        if (handler.empty()) return TFormValue::Nil();
        return TFormValue::Ident(handler);
    }
    return EncodeScalar(t->Object, p);
}

// ---------------------------------------------------------------------------
class TLiveForm::TWatcher : public TComponent {
public:
    // Created without an owner. It holds a plain pointer to the form, which owns it through
    // watcher_.
    explicit TWatcher(TLiveForm* form) : form_(form) {}

protected:
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        // The component is being removed at this point, so Forget uses the pointer only as a key
        // and for comparison and does not look inside.
        if (operation == TOperation::opRemove) form_->Forget(component);
    }

private:
    TLiveForm* form_;
};

// Reads one document into a live form.
class TFormReaderImpl {
public:
    // Both arguments are held by reference and must outlive the reader, as they do in LoadFrom.
    TFormReaderImpl(TLiveForm& form, const TFormLoadOptions& options) : form_(form), options_(options) {}

    void Read(const TFormNode& rootNode) {
        TClass rootClass = options_.RootClass;
        if (!rootClass) {
            TClass known = FindCatalogueClass(rootNode.ClassName);
            // RootClass from the options wins over this choice. A generic class is no use as a
            // root, so an unknown class is derived at run time from the parent that the unit
            // source declares, or from TForm when none is found.
            if (known && !IsGenericClass(known) && IsCreatableClass(known)) {
                rootClass = known;
            } else {
                std::string parent = DeclaredParentClass(options_.UnitSource, rootNode.ClassName);
                rootClass = DeriveFormClass(rootNode.ClassName, parent.empty() ? "TForm" : parent);
            }
        }
        // Create has already stored the root in root_ before applying its properties, so a failure
        // part way still leaves LoadFrom something to delete.
        form_.root_ = Create(rootClass, options_.Owner, rootNode, nullptr);
        ReadChildren(rootNode, form_.root_, form_.root_);
        Fixups();
        // The flags are cleared on all components before the first Loaded call, so code run by
        // Loaded that touches another component does not find it still loading.
        for (TComponent* c : created_) c->ComponentState &= ~(csLoading | csReading);
        for (TComponent* c : created_) CallLoaded(c);
        // Taken after Loaded, so that what the Loaded calls changed does not look like an edit
        // when the form is written.
        if (options_.KeepForWriting)
            for (TComponent* c : created_) TakeSnapshot(c);
    }

private:
    // A reference or handler waiting for Fixups. Object is the component itself or, for a dotted
    // name, an object inside it; Component is needed to find the record and to name the place in
    // errors.
    struct TDeferred {
        TComponent* Component;
        TObject* Object;
        const TPropInfo* Prop;
        size_t Entry;  // index into the component's Original
    };

    TComponent* Create(TClass cls, TComponent* owner, const TFormNode& node, TComponent* streamParent) {
        // Set before the component exists, so that a failing constructor is reported against this
        // node. Nodes are created in file order, so the next sequence number is also the header
        // number that LineOf counts to.
        current_ = node.Name;
        currentNode_ = form_.nextSeq_;
        property_.clear();
        TComponent* c = CreateComponent(cls, owner);
        // A component with no owner other than the root would not be freed along with it, so it is
        // listed for LoadFrom to delete.
        if (!form_.root_) form_.root_ = c;  // freed with the root from here on
        else if (!owner) owned_.push_back(c);
        c->ComponentState |= csLoading | csReading;
        created_.push_back(c);
        c->SetName(node.Name);
        auto& info = form_.info_[c];
        info.Flags = node.Flags;
        info.ChildPos = node.ChildPos;
        info.ClassName = node.ClassName;
        info.StreamParent = streamParent;
        info.Seq = form_.nextSeq_++;
        info.Original = node.Properties;
        // Kept runs parallel to Original by index and must keep the same length. A true entry
        // means the value did not fully reach the component and has to be written from Original.
        info.Kept.assign(node.Properties.size(), false);
        c->FreeNotification(form_.watcher_.get());
        bool generic = IsGenericClass(cls);
        for (size_t i = 0; i < node.Properties.size(); ++i) {
            // A generic class stands in for one that is unknown here, so none of its properties
            // are applied and all of them are kept.
            if (generic) info.Kept[i] = true;
            else ApplyProperty(c, i);
        }
        return c;
    }

    // Visits the nodes depth first, as they stand in the file. Parent and owner differ: a button
    // on a panel has the panel as its parent, but the form or the enclosing frame as its owner.
    void ReadChildren(const TFormNode& node, TComponent* parent, TComponent* owner) {
        for (const TFormNode& childNode : node.Children) {
            TClass cls = FindCatalogueClass(childNode.ClassName);
            // The substitute carries the class name of the file, so the component can be written
            // back under it.
            if (!IsCreatableClass(cls) || IsGenericClass(cls)) cls = GenericClass(childNode.ClassName);
            TComponent* child = Create(cls, owner, childNode, parent);
            // At this point the child has its plain properties but no children of its own yet.
            Nest(child, parent);
            // A frame owns what it holds: an inline frame, and inside one the
            // frames it inherits (text files cannot mark those inline; they
            // are the inherited components of a class unknown here that hold
            // components of their own).
            bool ownsChildren = childNode.IsInline() || (owner != form_.root_ && childNode.IsInherited() &&
                                                         IsGenericClass(cls) && !childNode.Children.empty());
            ReadChildren(childNode, child, ownsChildren ? child : owner);
        }
    }

    // Links child and parent in the way their classes call for. A pair that fits no case is left
    // unlinked, and its place in the file survives only through StreamParent.
    static void Nest(TComponent* child, TComponent* parent) {
        if (child->Is<TMenuItem>()) {
            auto* item = static_cast<TMenuItem*>(child);
            if (parent->Is<TMenu>()) static_cast<TMenu*>(parent)->Items()->Add(item);
            else if (parent->Is<TMenuItem>()) static_cast<TMenuItem*>(parent)->Add(item);
            return;
        }
        if (child->Is<TContainedAction>() && parent->Is<TCustomActionList>()) {
            static_cast<TContainedAction*>(child)->SetActionList(static_cast<TCustomActionList*>(parent));
            return;
        }
        // Tested before the general control case below, because a tab sheet has to be registered
        // with its page control and not merely given a parent.
        if (child->Is<TTabSheet>() && parent->Is<TPageControl>()) {
            static_cast<TTabSheet*>(child)->SetPageControl(static_cast<TPageControl*>(parent));
            return;
        }
        auto* control = dynamic_cast<TControl*>(child);
        auto* container = dynamic_cast<TWinControl*>(parent);
        if (control && container) control->SetParent(container);
    }

    // Leaves each entry applied, deferred to Fixups or marked as kept, or else raises an error
    // through Unfit. Since property_ is set first, that error can name the property.
    void ApplyProperty(TComponent* c, size_t index) {
        auto& info = form_.info_[c];
        const auto& [name, value] = info.Original[index];
        property_ = name;
        auto target = ResolveTarget(c, name);
        if (!target) {
            // A list view's columns (a collection, which reflection does not
            // publish) are given to the list view and kept as read for writing.
            if (auto* list = dynamic_cast<TListView*>(c);
                list && SameText(name, "Columns") && value.Kind == TFormValueKind::Collection && !list->ColumnCount())
                for (const TFormCollectionItem& item : value.AsCollection()) {
                    std::string caption;
                    // A column without a Width gets 50 and one without a Caption gets empty text.
                    // The other keys of the item live on only in the kept original.
                    int width = 50;
                    for (const auto& [key, v] : item.Properties) {
                        if (SameText(key, "Caption") && ValueText(v)) caption = *ValueText(v);
                        if (SameText(key, "Width") && v.Kind == TFormValueKind::Integer) width = int(v.AsInteger());
                    }
                    list->AddColumn(caption, width);
                }
            info.Kept[index] = true;
            return;
        }
        if (target->Strings) {
            if (value.Kind != TFormValueKind::List) return Unfit(c, index, "a list of strings");
            // All lines are converted before the list is cleared, so an item that does not fit
            // leaves the old contents in place.
            std::vector<std::string> lines;
            for (const TFormValue& item : value.AsList()) {
                auto text = ValueText(item);
                if (!text) return Unfit(c, index, "a list of strings");
                lines.push_back(*text);
            }
            target->Strings->Clear();
            for (const std::string& line : lines) target->Strings->Add(line);
            return;
        }
        const TPropInfo& p = *target->Prop;
        TObject* obj = target->Object;
        // Other read-only properties are kept without a look at the value. Read-only class
        // properties go on, so that a value of the wrong kind is still reported before they are
        // kept further down.
        if (!p.Writable() && p.Kind != TTypeKind::tkClass) {
            info.Kept[index] = true;
            return;
        }
        if (IsOrdinalKind(p.Kind)) {
            auto ord = DecodeOrdinal(p, value);
            if (!ord) return Unfit(c, index, "a value of type " + p.TypeName);
            p.SetOrd(obj, *ord);
        } else if (p.Kind == TTypeKind::tkFloat) {
            switch (value.Kind) {
                case TFormValueKind::Integer: case TFormValueKind::Extended: case TFormValueKind::Single:
                case TFormValueKind::Double: case TFormValueKind::Date:
                    p.SetFloat(obj, value.AsFloat());
                    break;
                default: return Unfit(c, index, "a number");
            }
        } else if (p.Kind == TTypeKind::tkString) {
            auto text = ValueText(value);
            if (!text) return Unfit(c, index, "a string");
            p.SetStr(obj, *text);
        } else if (p.Kind == TTypeKind::tkClass || p.Kind == TTypeKind::tkMethod) {
            if (value.Kind != TFormValueKind::Ident && value.Kind != TFormValueKind::Nil)
                return Unfit(c, index, p.Kind == TTypeKind::tkClass ? "a component name" : "a method name");
            if (!p.Writable()) {
                info.Kept[index] = true;
                return;
            }
            // The named component may come later in the file. Only the address of the property
            // info is stored, so it must stay valid until Fixups has run.
            deferred_.push_back(TDeferred{c, obj, &p, index});
        }
    }

    // Either keeps the value for writing or raises an error, as the options say. The message is
    // short because LoadFrom adds the file, line, component and property.
    void Unfit(TComponent* c, size_t index, const std::string& expected) {
        if (options_.KeepUnconvertible) {
            form_.info_[c].Kept[index] = true;
            return;
        }
        throw EConvertError("expected " + expected);
    }

    // References and handlers, once every component exists.
    void Fixups() {
        TComponent* root = form_.root_;
        for (const TDeferred& d : deferred_) {
            auto& info = form_.info_[d.Component];
            const auto& [name, value] = info.Original[d.Entry];
            // By now these fields still point at the last component created, so they are set again
            // for each entry to make errors name the right place.
            current_ = d.Component->Name();
            currentNode_ = info.Seq;
            property_ = name;
            if (value.Kind == TFormValueKind::Nil) {
                // An explicit nil in the file clears whatever the constructor may have put there.
                if (d.Prop->Kind == TTypeKind::tkClass) d.Prop->SetObj(d.Object, nullptr);
                else d.Prop->SetMeth(d.Object, TMethod{});
                continue;
            }
            const std::string& ident = value.AsBytes();
            if (d.Prop->Kind == TTypeKind::tkClass) {
                TComponent* target = SameText(ident, root->Name()) ? root : FindNestedComponent(root, ident);
                if (!target || !target->InheritsFrom(d.Prop->PropClass)) {
                    info.Kept[d.Entry] = true;  // another form's component, or not known here
                    continue;
                }
                d.Prop->SetObj(d.Object, target);
            } else {
                // A class made at run time gets a method entry under the handler's name, so the
                // event can be connected. Other classes are not extended, and an unknown handler
                // is then only kept by name.
                if (!FindPublishedMethod(root->ClassType(), ident) && IsRunTimeClass(root->ClassType()))
                    AddNamedMethod(root->ClassType(), ident);
                const TMethodEntry* m = FindPublishedMethod(root->ClassType(), ident);
                // Looked up again to pick up an entry just added. A method with another signature
                // must not be attached, because the event would call it with the wrong arguments.
                if (!m || m->Signature != d.Prop->Signature) {
                    info.Kept[d.Entry] = true;  // kept by name
                    continue;
                }
                // The method is bound to data taken from the root, since the handler belongs to
                // the form and not to the component that fires the event.
                d.Prop->SetMeth(d.Object, TMethod{m->DataOf(root), m->Code});
            }
        }
    }

    // Walks from the component's class towards its ancestors and calls only the first Loaded
    // found, so the hook of a descendant replaces those of its ancestors.
    static void CallLoaded(TComponent* c) {
        for (TClass cls = c->ClassType(); cls; cls = cls->Parent)
            if (cls->Properties && cls->Properties->Loaded) {
                cls->Properties->Loaded(c);
                return;
            }
    }

    // Records the encoded values that WriteNode later compares with. The first pass takes what
    // would be written now. The second adds the properties named in the file, among them those at
    // their default, which the first pass leaves out. Keys are in upper case because property
    // names are compared without regard to case.
    void TakeSnapshot(TComponent* c) {
        auto& info = form_.info_[c];
        for (const auto& [name, value] : EncodeProperties(c, form_.root_)) info.Snapshot[UpperCase(name)] = value;
        for (size_t i = 0; i < info.Original.size(); ++i) {
            const std::string& name = info.Original[i].first;
            auto v = EncodeProperty(c, name, form_.root_);
            // With no record for a kept property, WriteNode writes it as it was read.
            if (!v) continue;
            (info.Kept[i] ? info.KeptLive : info.Snapshot)[UpperCase(name)] = *v;
        }
    }

public:
    // LoadFrom reads these after a failure to say where it happened, so they have to be up to date
    // before any step that can raise an error.
    std::string current_, property_;
    uint64_t currentNode_ = 0;  // the component's place in file order (the root is 0)
    std::vector<TComponent*> owned_;  // created without an owner besides the root

private:
    TLiveForm& form_;
    const TFormLoadOptions& options_;
    // In file order, so the Loaded of a parent runs before that of its children.
    std::vector<TComponent*> created_;
    std::vector<TDeferred> deferred_;
};

namespace {

bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The line of a text form file holding the header of the node-th component
// (in file order) or, when property is given, that component's property.
// 0 when it cannot be told.
int LineOf(std::string_view text, uint64_t node, const std::string& property) {
    int line = 0;
    uint64_t headers = 0;
    bool inNode = false;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view s = text.substr(at, end - at);
        at = end + 1;
        ++line;
        size_t first = s.find_first_not_of(" \t");
        if (first == std::string_view::npos) continue;
        s.remove_prefix(first);
        size_t word = 0;
        while (word < s.size() && IsIdentChar(s[word])) ++word;
        std::string head = UpperCase(s.substr(0, word));
        // The blank after the keyword is required, so a dotted property such as "Inline.Width" is
        // not counted as a header.
        bool header = (head == "OBJECT" || head == "INHERITED" || head == "INLINE") && word < s.size() &&
                      (s[word] == ' ' || s[word] == '\t');
        if (header) {
            // A component's properties stand before its children, so the next header ends the
            // search.
            if (inNode) return 0;  // the property was not found before the next component
            // Headers count from 0: for node 2 the third header matches.
            if (headers++ == node) {
                if (property.empty()) return line;
                inNode = true;
            }
            continue;
        }
        if (inNode && SameText(s.substr(0, word), property.substr(0, property.find('.')))) {
            std::string_view rest = s.substr(word);
            if (property.find('.') != std::string::npos) {
                // The first part has matched already; now the whole name up to a blank or "=" must
                // match too, so "Font.Color" is not found on the line of "Font.Name".
                std::string dotted = UpperCase(s.substr(0, s.find_first_of(" =")));
                if (dotted != UpperCase(property)) continue;
                rest = s.substr(dotted.size());
            }
            // Requiring "=" after the name passes over lines that merely begin with the same word.
            size_t eq = rest.find_first_not_of(" \t");
            if (eq != std::string_view::npos && rest[eq] == '=') return line;
        }
    }
    return 0;
}

}  // namespace

std::unique_ptr<TLiveForm> TLiveForm::LoadText(std::string_view bytes, const std::string& fileName,
                                               const TFormLoadOptions& options) {
    // Despite its name the method takes both formats. The bytes are handed on only for text,
    // because a line number means nothing in a binary file.
    TFormDocument doc = ReadForm(bytes, fileName);
    return LoadFrom(doc, fileName, options, doc.Format == TFormFormat::Text ? bytes : std::string_view{});
}

std::unique_ptr<TLiveForm> TLiveForm::Load(const TFormDocument& doc, const std::string& fileName,
                                           const TFormLoadOptions& options) {
    return LoadFrom(doc, fileName, options, {});
}

std::unique_ptr<TLiveForm> TLiveForm::LoadFrom(const TFormDocument& doc, const std::string& fileName,
                                               const TFormLoadOptions& options, std::string_view text) {
    std::unique_ptr<TLiveForm> form(new TLiveForm);
    form->fileName_ = fileName;
    // Copied so that WriteDocument can later return the format, the text style and the further
    // top-level components.
    form->doc_ = doc;
    // Must exist before reading starts, since Create registers every component with it.
    form->watcher_ = std::make_unique<TWatcher>(form.get());
    TFormReaderImpl reader(*form, options);
    try {
        reader.Read(doc.Root);
    } catch (const std::exception& e) {
        // root_ is emptied before the delete, so the destructor of form, which runs when the
        // exception leaves this method, does not delete the root a second time.
        TComponent* root = std::exchange(form->root_, nullptr);
        delete root;
        for (TComponent* c : reader.owned_) delete c;
        std::string where = reader.current_.empty() ? "the form" : reader.current_;
        if (!reader.property_.empty()) where += "." + reader.property_;
        int line = text.empty() ? 0 : LineOf(text, reader.currentNode_, reader.property_);
        // When the property's line cannot be found, the header line of its component still gives a
        // useful position.
        if (line == 0 && !text.empty()) line = LineOf(text, reader.currentNode_, {});
        std::string file = line > 0 ? fileName + "(" + std::to_string(line) + ")" : fileName;
        throw EFormFileError(file + ": " + where + ": " + e.what(), fileName, line);
    }
    return form;
}

std::unique_ptr<TLiveForm> TLiveForm::LoadFile(const std::string& path, const TFormLoadOptions& options) {
    std::string bytes;
    try {
        bytes = ReadFileBytes(path);
    } catch (const std::exception& e) {
        throw EFormFileError(path + ": cannot read file: " + e.what(), path);
    }
    return LoadText(bytes, path, options);
}

TLiveForm::~TLiveForm() {
    // Forget has already emptied root_ if the root was destroyed elsewhere, so it is not deleted
    // twice. The watcher is a member and still exists while the delete sends its notifications.
    TComponent* root = std::exchange(root_, nullptr);
    delete root;
}

// The caller takes over the root. The records are dropped and the old watcher is replaced, so the
// released components no longer report to this form; Write raises an error from then on.
TComponent* TLiveForm::ReleaseRoot() {
    TComponent* root = std::exchange(root_, nullptr);
    info_.clear();
    watcher_ = std::make_unique<TWatcher>(this);
    return root;
}

void TLiveForm::Forget(TComponent* c) {
    info_.erase(c);
    // Records below the removed component would be left with a dangling pointer. With a null
    // parent, ChildrenIndex files them under null, where neither ComponentsInOrder nor WriteNode
    // looks.
    for (auto& [component, info] : info_)
        if (info.StreamParent == c) info.StreamParent = nullptr;
    if (c == root_) root_ = nullptr;
}

// Takes in a component that was not read from the file. Its new sequence number puts it after its
// present siblings, and as its record has no properties as read, WriteNode takes them all from the
// live component.
void TLiveForm::Adopt(TComponent* component, TComponent* streamParent) {
    auto& info = info_[component];
    info.StreamParent = streamParent ? streamParent : DefaultStreamParent(component);
    info.Seq = nextSeq_++;
    component->FreeNotification(watcher_.get());
}

TComponent* TLiveForm::DefaultStreamParent(TComponent* c) const {
    if (c->Is<TMenuItem>()) {
        auto* item = static_cast<TMenuItem*>(c);
        // Top-level items sit under the menu's own root item, which has no parent. For those the
        // menu itself is the stream parent, so the test looks two levels up.
        if (item->Parent() && item->Parent()->Parent()) return item->Parent();
        if (TMenu* menu = item->GetParentMenu()) return menu;
    }
    if (c->Is<TContainedAction>() && static_cast<TContainedAction*>(c)->ActionList())
        return static_cast<TContainedAction*>(c)->ActionList();
    // A parent that the form has no record of would not be written, and the control would be lost
    // with it, so such a control goes under the root.
    if (auto* control = dynamic_cast<TControl*>(c))
        if (control->Parent() && info_.count(control->Parent())) return control->Parent();
    return root_;
}

// Groups the recorded components by stream parent. info_ is keyed by address, which says nothing
// about file order, so each group is sorted by sequence number. The root is left out because it is
// nobody's child.
TLiveForm::TChildrenIndex TLiveForm::ChildrenIndex() const {
    std::map<const TComponent*, std::vector<std::pair<uint64_t, TComponent*>>> bySeq;
    for (const auto& [component, info] : info_)
        if (component != root_) bySeq[info.StreamParent].emplace_back(info.Seq, const_cast<TComponent*>(component));
    TChildrenIndex index;
    for (auto& [parent, children] : bySeq) {
        std::sort(children.begin(), children.end());
        auto& out = index[parent];
        for (auto& [seq, component] : children) out.push_back(component);
    }
    return index;
}

std::vector<TComponent*> TLiveForm::ComponentsInOrder() const {
    std::vector<TComponent*> out;
    if (!root_) return out;
    const auto index = ChildrenIndex();
    std::vector<TComponent*> stack{root_};
    while (!stack.empty()) {
        TComponent* c = stack.back();
        stack.pop_back();
        out.push_back(c);
        auto it = index.find(c);
        if (it == index.end()) continue;
        // Pushed in reverse, so the first child is taken off the stack first. With children B and
        // C, the root is followed by B, everything inside B, and then C.
        for (auto child = it->second.rbegin(); child != it->second.rend(); ++child) stack.push_back(*child);
    }
    return out;
}

bool TLiveForm::Holds(const TComponent* c) const { return c && (c == root_ || info_.count(c) > 0); }

// Null for the root as well as for a component the form does not hold; use Holds to tell them
// apart.
TComponent* TLiveForm::StreamParentOf(const TComponent* c) const {
    auto it = info_.find(c);
    return it == info_.end() || c == root_ ? nullptr : it->second.StreamParent;
}

namespace {

// Handlers are named after methods, not components: "OnClick", "Items.OnChange".
bool StartsWithEvent(const std::string& property) {
    // Only the last part of the name counts. "OnClick" and "Items.OnChange" pass, while "Online"
    // fails because its third letter is not a capital.
    size_t dot = property.rfind('.');
    std::string_view last = std::string_view(property).substr(dot == std::string::npos ? 0 : dot + 1);
    return last.size() > 2 && (last[0] == 'O' || last[0] == 'o') && (last[1] == 'n' || last[1] == 'N') &&
           std::isupper(static_cast<unsigned char>(last[2]));
}

// Replaces the name where it is the whole identifier or the part before a dot. Renaming Panel1 to
// Box turns "Panel1.Edit1" into "Box.Edit1" and leaves "Panel10" alone. Lists and collections are
// searched to any depth, but strings and set elements are not touched.
bool RenameReference(TFormValue& v, const std::string& oldName, const std::string& newName) {
    bool changed = false;
    switch (v.Kind) {
        case TFormValueKind::Ident: {
            const std::string& ident = v.AsBytes();
            const bool whole = SameText(ident, oldName);
            if (whole || (ident.size() > oldName.size() && ident[oldName.size()] == '.' &&
                          SameText(ident.substr(0, oldName.size()), oldName))) {
                // ident refers into v, so the new value has to be complete before v is
                // overwritten, as it is here.
                v = TFormValue::Ident(newName + ident.substr(oldName.size()));
                changed = true;
            }
            break;
        }
        case TFormValueKind::List:
            for (TFormValue& item : v.MutableList()) changed |= RenameReference(item, oldName, newName);
            break;
        case TFormValueKind::Collection:
            for (TFormCollectionItem& item : v.MutableCollection())
                for (auto& [name, value] : item.Properties) changed |= RenameReference(value, oldName, newName);
            break;
        default: break;
    }
    return changed;
}

}  // namespace

// Only kept entries need this, because applied references are encoded from the target's current
// name. Event properties are skipped, as a method may happen to have the same name as a component.
void TLiveForm::RenameKeptReferences(const std::string& oldName, const std::string& newName) {
    if (oldName.empty() || newName.empty()) return;
    for (auto& [component, info] : info_)
        for (size_t i = 0; i < info.Original.size(); ++i)
            if (info.Kept[i] && !StartsWithEvent(info.Original[i].first))
                RenameReference(info.Original[i].second, oldName, newName);
}

std::vector<std::string> TLiveForm::KeptProperties(const TComponent* c) const {
    std::vector<std::string> out;
    auto it = info_.find(c);
    if (it == info_.end()) return out;
    for (size_t i = 0; i < it->second.Original.size(); ++i)
        if (it->second.Kept[i]) out.push_back(it->second.Original[i].first);
    return out;
}

// Writes the properties of the file first, in their old order, then live ones that are new, and
// then the children. Each property goes out as read when its value has not changed since the
// snapshot.
TFormNode TLiveForm::WriteNode(TComponent* c, const TChildrenIndex& children) const {
    TFormNode node;
    node.ClassName = c->ClassType()->Name;
    node.Name = c->Name();
    auto it = info_.find(c);
    // A component without a record is written entirely from its live state.
    static const TInfo kNew;
    const TInfo& info = it == info_.end() ? kNew : it->second;
    node.Flags = info.Flags;
    node.ChildPos = info.ChildPos;
    // Names that differ only in case keep the spelling of the file.
    if (SameText(info.ClassName, node.ClassName)) node.ClassName = info.ClassName;

    TFormProperties live = EncodeProperties(c, root_);
    std::vector<bool> used(live.size(), false);
    // Skips entries already matched, so a live value is not written twice when the file names a
    // property twice.
    auto findLive = [&](const std::string& name) -> int {
        for (size_t i = 0; i < live.size(); ++i)
            if (!used[i] && SameText(live[i].first, name)) return int(i);
        return -1;
    };
    for (size_t i = 0; i < info.Original.size(); ++i) {
        const auto& [name, original] = info.Original[i];
        int at = findLive(name);
        // Marked even when the original value is written in the end, or the last loop would add
        // the property again.
        if (at >= 0) used[size_t(at)] = true;
        if (info.Kept[i]) {
            // Kept as read unless the property exists and was set since.
            auto before = info.KeptLive.find(UpperCase(name));
            std::optional<TFormValue> now =
                before == info.KeptLive.end() ? std::nullopt : EncodeProperty(c, name, root_);
            // A kept property that was changed and now has its default value has no live entry, so
            // it disappears from the output.
            if (!now || *now == before->second) node.Properties.emplace_back(name, original);
            else if (at >= 0) node.Properties.emplace_back(name, live[size_t(at)].second);
            continue;
        }
        auto snap = info.Snapshot.find(UpperCase(name));
        std::optional<TFormValue> now = EncodeProperty(c, name, root_);
        // Returning the original keeps the kind used in the file: an unchanged caption read as a
        // wide string stays one, although it encodes as String. A property set back to its default
        // has no live entry and is left out.
        if (now && snap != info.Snapshot.end() && *now == snap->second) node.Properties.emplace_back(name, original);
        else if (at >= 0) node.Properties.emplace_back(name, live[size_t(at)].second);
    }
    for (size_t i = 0; i < live.size(); ++i) {
        if (used[i]) continue;
        auto snap = info.Snapshot.find(UpperCase(live[i].first));
        // The file did not name this property, yet it had this value right after loading, from a
        // constructor or a Loaded call for instance. Writing it would add a line nobody asked for.
        if (snap != info.Snapshot.end() && snap->second == live[i].second) continue;  // unchanged since read
        node.Properties.push_back(live[i]);
    }
    if (auto inside = children.find(c); inside != children.end())
        for (TComponent* child : inside->second) node.Children.push_back(WriteNode(child, children));
    return node;
}

TFormNode TLiveForm::Write() const {
    // The root is gone after ReleaseRoot, or when it was destroyed from outside and Forget cleared
    // it.
    if (!root_) throw EComponentError("The form " + fileName_ + " has no root component any more");
    // The index is built once here and passed down the recursion, so the records are not searched
    // again for each component.
    return WriteNode(root_, ChildrenIndex());
}

TFormDocument TLiveForm::WriteDocument() const {
    // Only the first top-level component is live; the others and the layout come unchanged from
    // the document that was loaded.
    TFormDocument doc = doc_;
    doc.Root = Write();
    return doc;
}

}  // namespace qv
