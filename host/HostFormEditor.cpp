/*
 * Loads a form file into live components and lets callers select, add, rename, align, copy, delete
 * and save them. Structural edits also rewrite the field declarations in the unit's source and
 * report to the notifiers, and changes end in NotifyModified(), which sets the flag SaveFile()
 * tests. The selection and the wrappers hold plain pointers to components, so a watcher hears of
 * each removal and has Forget() drop them. Once DetachFromModule() has released the form, the
 * checks on Root() and HoldsComponent() turn later calls away.
 */
#include "host/HostFormEditor.h"

#include <algorithm>

#include "host/HostComponent.h"
#include "host/HostDesigner.h"
#include "host/HostModuleServices.h"
#include "platform/streaming/Catalogue.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/rtl/Clipbrd.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/FormFile.h"
#include "platform/streaming/TypInfo.h"
#include "platform/rtl/ScopeGuard.h"

namespace qv {

// Hears of every component of the form being freed.
class THostFormEditor::TWatcher : public TComponent {
public:
    explicit TWatcher(THostFormEditor* editor) : editor_(editor) {}

protected:
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        // Reached while the component is being freed, the last moment to drop pointers to it.
        if (operation == TOperation::opRemove) editor_->Forget(component);
    }

private:
    THostFormEditor* editor_;
};

namespace {

// A control's caption (or an edit's text) that still shows its name
// follows the name, as the designer keeps it.
void FollowName(TComponent* c, const std::string& oldName, const std::string& newName) {
    // Button1 with the caption "Button1" becomes "OkButton" when renamed so, while a caption
    // "Save" stays. AddComponent() passes an empty old name, so an empty caption takes the new
    // component's name.
    for (const char* prop : {"Caption", "Text"}) {
        const TPropInfo* p = GetPropInfo(c, prop);
        if (p && p->Kind == TTypeKind::tkString && p->Writable() && p->GetStr(c) == oldName) p->SetStr(c, newName);
    }
}

}  // namespace

THostFormEditor::THostFormEditor(THostModule* module, const std::string& dfmPath)
    : module_(module), fileName_(dfmPath), formFile_(dfmPath) {
    TFormLoadOptions options;
    // Reads through module_, which the initializer list has set by now; without a source editor
    // the text is empty.
    options.UnitSource = UnitSource();
    // Values of other dialects or of classes known only in part are kept
    // as read, so that opening a form never loses anything.
    options.KeepUnconvertible = true;
    form_ = TLiveForm::LoadFile(dfmPath, options);
    watcher_ = std::make_unique<TWatcher>(this);
    // AddComponent() does the same for later arrivals. A component left out would leave stale
    // pointers in selection_ and wrappers_ once freed.
    for (TComponent* c : form_->ComponentsInOrder()) c->FreeNotification(watcher_.get());
    designer_ = Intf<THostDesigner>(new THostDesigner(this));
    // The root can thus be part of the selection, which is why SelectedComponents() filters it
    // out.
    selection_.push_back(Root());
    designerMenu_ = std::make_unique<TPopupMenu>();
    designerMenu_->OnPopup = Bind<&THostFormEditor::DesignerMenuPopup>(this);
}

THostFormEditor::~THostFormEditor() {
    // The order matters. Wrappers and the designer are counted objects that others may still hold,
    // so they let go of the editor first. The form is freed before the watcher, so that the
    // removal notices of its components still find a receiver.
    designerMenu_.reset();
    for (THostComponent* w : wrappers_) w->Forget();
    wrappers_.clear();
    if (designer_) designer_->Detach();
    form_.reset();
    watcher_.reset();
}

void* THostFormEditor::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IOTAFormEditor, INTAFormEditor, IOTAEditor, IOTANotifier, IHostFileEditor>(this, iid))
        return p;
    return TInterfacedObject::QueryInterface(iid);
}

int THostFormEditor::AddNotifier(const Intf<IOTANotifier>& notifier) { return notifiers_.Add(notifier); }

void THostFormEditor::RemoveNotifier(int index) { notifiers_.Remove(index); }

// Returns counted copies, so a notifier that removes itself during a call does not disturb the
// caller's loop.
std::vector<Intf<IOTAFormNotifier>> THostFormEditor::FormNotifiers() const {
    std::vector<Intf<IOTAFormNotifier>> out;
    for (const auto& n : notifiers_)
        if (auto form = Supports<IOTAFormNotifier>(n)) out.push_back(form);
    return out;
}

// Sets the flag without telling the notifiers, unlike NotifyModified(); false means there is no
// form to change.
bool THostFormEditor::MarkModified() {
    if (!Root()) return false;
    modified_ = true;
    return true;
}

void THostFormEditor::Show() {
    if (!module_) return;
    // The editor finds its own index by comparing pointers as IOTAEditor, because an object with
    // several interface bases can have a different address for each.
    for (int i = 0; i < module_->GetModuleFileCount(); ++i)
        if (module_->GetModuleFileEditor(i).get() == static_cast<IOTAEditor*>(this)) module_->SetCurrentEditor(i);
    if (THostModuleServices* services = module_->Services()) services->SetCurrent(module_);
    for (auto& n : FormNotifiers()) n->FormActivated();
}

// --- components -------------------------------------------------------------------
std::vector<TComponent*> THostFormEditor::Components() const {
    return form_ ? form_->ComponentsInOrder() : std::vector<TComponent*>{};
}

std::vector<TComponent*> THostFormEditor::OwnedComponents(const TComponent* owner) const {
    std::vector<TComponent*> out;
    for (TComponent* c : Components())
        if (c != Root() && c->Owner() == owner) out.push_back(c);
    return out;
}

// Case is ignored, as in Pascal, and the root's own name counts as taken. UniqueName() and
// Rename() rely on both to avoid clashes.
TComponent* THostFormEditor::FindByName(const std::string& name) const {
    TComponent* root = Root();
    if (!root || name.empty()) return nullptr;
    if (SameText(root->Name(), name)) return root;
    for (TComponent* c : root->ComponentList())
        if (SameText(c->Name(), name)) return c;
    return nullptr;
}

bool THostFormEditor::HoldsComponent(const TComponent* c) const { return form_ && form_->Holds(c); }

// Each call makes a new wrapper, so two wrappers of one component are different objects. A null
// component gives null, which lets callers pass on a failed lookup.
Intf<IOTAComponent> THostFormEditor::Wrap(TComponent* c) {
    if (!c) return nullptr;
    auto* w = new THostComponent(this, c);
    // The list holds uncounted pointers, so a wrapper has to leave it through Unregister() before
    // it is freed.
    wrappers_.push_back(w);
    return Intf<IOTAComponent>(w);
}

void THostFormEditor::Unregister(THostComponent* wrapper) {
    wrappers_.erase(std::remove(wrappers_.begin(), wrappers_.end(), wrapper), wrappers_.end());
}

void THostFormEditor::Forget(TComponent* c) {
    selection_.erase(std::remove(selection_.begin(), selection_.end(), c), selection_.end());
    // One component may have several wrappers, so the loop goes on after a match. Each is told to
    // forget its component, because its holders may keep it longer than the component lives.
    for (auto it = wrappers_.begin(); it != wrappers_.end();) {
        if ((*it)->GetComponent() == c) {
            (*it)->Forget();
            it = wrappers_.erase(it);
        } else {
            ++it;
        }
    }
}

Intf<IOTAComponent> THostFormEditor::GetRootComponent() { return Wrap(Root()); }

Intf<IOTAComponent> THostFormEditor::FindComponent(const std::string& name) { return Wrap(FindByName(name)); }

Intf<IOTAComponent> THostFormEditor::GetComponentFromHandle(TOTAHandle componentHandle) {
    auto* c = static_cast<TComponent*>(componentHandle);
    // The handle is a bare pointer from outside, so it is looked up on the form before it is
    // wrapped; an unknown one gives null.
    return HoldsComponent(c) ? Wrap(c) : nullptr;
}

Intf<IOTAComponent> THostFormEditor::GetSelComponent(int index) {
    return index >= 0 && index < int(selection_.size()) ? Wrap(selection_[size_t(index)]) : nullptr;
}

Intf<IDesigner> THostFormEditor::GetFormDesigner() {
    if (!Root()) return nullptr;
    return Intf<IDesigner>(designer_.get());
}

void THostFormEditor::Select(TComponent* c, bool add) {
    // Tested before the selection is cleared, so a component from elsewhere leaves the old
    // selection as it was.
    if (!HoldsComponent(c)) return;
    if (!add) selection_.clear();
    // Keeps the order of selection and no duplicates; AlignSelection() takes the first suitable
    // control as its reference.
    if (std::find(selection_.begin(), selection_.end(), c) == selection_.end()) selection_.push_back(c);
}

void THostFormEditor::SetSelection(const std::vector<TComponent*>& components) {
    selection_.clear();
    for (TComponent* c : components) Select(c, true);
}

// --- names and changes ---------------------------------------------------------------
std::string THostFormEditor::UniqueName(const std::string& base) const {
    // Takes the first free number: with Button1 and Button3 on the form, the base "Button" gives
    // Button2.
    for (int n = 1;; ++n) {
        std::string candidate = base + std::to_string(n);
        if (!FindByName(candidate)) return candidate;
    }
}

void THostFormEditor::NotifyRenamed(TComponent* c, const std::string& oldName, const std::string& newName) {
    for (auto& n : FormNotifiers()) n->ComponentRenamed(c, oldName, newName);
}

void THostFormEditor::NotifyModified() {
    modified_ = true;
    // Copied before the calls, since a notifier may add or remove notifiers while it runs. Empty
    // entries are skipped.
    std::vector<Intf<IOTANotifier>> notifiers;
    for (const auto& n : notifiers_)
        if (n) notifiers.push_back(n);
    for (auto& n : notifiers) n->Modified();
    if (module_)
        for (auto& n : module_->Notifiers()) n->Modified();
}

void THostFormEditor::Rename(TComponent* c, const std::string& newName) {
    // All checks come before the first change, so a refused name leaves both the component and the
    // unit's text untouched.
    if (!HoldsComponent(c)) throw EComponentError("The component is not on the form " + fileName_);
    const std::string oldName = c->Name();
    if (newName == oldName) return;
    if (!IsValidComponentName(newName)) throw EComponentError("'" + newName + "' is not a valid component name");
    // Finding the component itself is allowed, so that a name can change in case only, as from
    // button1 to Button1.
    if (TComponent* other = FindByName(newName); other && other != c)
        throw EComponentError("A component named " + newName + " already exists");
    c->SetName(newName);
    FollowName(c, oldName, newName);
    if (c != Root()) form_->RenameKeptReferences(oldName, newName);
    // The root has no field in its own form class, so renaming it leaves the declarations alone.
    if (c != Root()) EditUnitSource(RenameFormField(UnitSource(), FormClassName(), oldName, newName));
    NotifyRenamed(c, oldName, newName);
    NotifyModified();
}

bool THostFormEditor::SetProperty(TComponent* c, const std::string& path, const std::string& value) {
    if (!HoldsComponent(c)) return false;
    TObject* obj = c;
    std::string rest = path;
    // Walks a dotted path: for "Font.Size" the first round moves obj to the Font object and leaves
    // "Size" to be set on it. Each step before the last must be a class property that holds an
    // object, otherwise the result is false and nothing has changed.
    for (size_t dot; (dot = rest.find('.')) != std::string::npos; rest.erase(0, dot + 1)) {
        const TPropInfo* p = GetPropInfo(obj, rest.substr(0, dot));
        if (!p || p->Kind != TTypeKind::tkClass || !(obj = p->GetObj(obj))) return false;
    }
    if (!GetPropInfo(obj, rest)) return false;
    SetPropValue(obj, rest, value);
    NotifyModified();
    return true;
}

// Throws for a closed form, for a type that cannot be created, and for forms and data modules.
// Callers run it before they create anything, so a refused type leaves the form unchanged.
TClass THostFormEditor::DroppableClass(const std::string& typeName) const {
    TComponent* root = Root();
    if (!root) throw EComponentError("The form " + fileName_ + " is closed");
    TClass cls = FindCatalogueClass(typeName);
    if (!cls || IsGenericClass(cls) || !IsCreatableClass(cls)) throw EComponentError("Class " + typeName + " not found");
    if (cls->InheritsFrom(&TCustomForm::StaticClass()) || InheritsFromName(cls, "TDataModule"))
        throw EComponentError("Cannot add a " + std::string(cls->Name) + " to a form");
    return cls;
}

TComponent* THostFormEditor::AddComponent(TClass cls, TComponent* target, const std::string& name, int x, int y,
                                          int width, int height) {
    TComponent* root = Root();
    TComponent* c = qv::CreateComponent(cls, root);
    // The component under which the new one is written in the form file: the parent for a control,
    // the target for a menu item, otherwise the root.
    TComponent* streamParent = root;
    // Until it is dismissed, an exception frees the half-built component, so that no stray one
    // stays with the root.
    TScopeGuard rollback([c] { delete c; });
    c->SetName(name);
    if (auto* control = dynamic_cast<TControl*>(c)) {
        // Controls go into the nearest windowed control at the drop point.
        TComponent* at = target;
        // Dropping on a label inside a panel climbs from the label to the panel. A target that is
        // no control has no parent to climb to, so the search ends in null and the root is tried.
        while (at && !dynamic_cast<TWinControl*>(at))
            at = dynamic_cast<TControl*>(at) ? static_cast<TControl*>(at)->Parent() : nullptr;
        if (!at) at = dynamic_cast<TWinControl*>(root) ? root : nullptr;
        if (!at) throw EComponentError("Controls cannot be added to " + root->Name() + ", which is no form");
        // A sheet has to join through its page control to become one of its pages, not just a
        // child window.
        if (c->Is<TTabSheet>() && at->Is<TPageControl>())
            static_cast<TTabSheet*>(c)->SetPageControl(static_cast<TPageControl*>(at));
        else
            control->SetParent(static_cast<TWinControl*>(at));
        streamParent = at;
        // Zero is a valid position but not a valid size, hence the different tests.
        // PasteComponents() passes -1 for all four, which keeps the component's defaults.
        if (x >= 0) SetOrdProp(c, "Left", x);
        if (y >= 0) SetOrdProp(c, "Top", y);
        if (width > 0) SetOrdProp(c, "Width", width);
        if (height > 0) SetOrdProp(c, "Height", height);
        FollowName(c, "", name);
    } else if (c->Is<TMenuItem>() && (target->Is<TMenu>() || target->Is<TMenuItem>())) {
        // The item is added below the menu's Items(), yet its stream parent is the menu itself.
        if (target->Is<TMenu>()) static_cast<TMenu*>(target)->Items()->Add(static_cast<TMenuItem*>(c));
        else static_cast<TMenuItem*>(target)->Add(static_cast<TMenuItem*>(c));
        streamParent = target;
    }
    form_->Adopt(c, streamParent);
    c->FreeNotification(watcher_.get());
    // The form has adopted the component, so an error from here on must not free it.
    rollback.Dismiss();
    EditUnitSource(AddFormField(UnitSource(), FormClassName(), name, cls->Name));
    return c;
}

Intf<IOTAComponent> THostFormEditor::CreateComponent(const Intf<IOTAComponent>& container,
                                                     const std::string& typeName, int x, int y, int width,
                                                     int height) {
    TClass cls = DroppableClass(typeName);
    TComponent* target = Root();
    if (container) {
        auto native = Supports<INTAComponent>(container);
        target = native ? native->GetComponent() : nullptr;
        // Tested before a name is chosen or a component made, so a container of another form
        // changes nothing.
        if (!HoldsComponent(target)) throw EComponentError("The container is not a component of the form " + fileName_);
    }
    const std::string name = UniqueName(ComponentBaseName(cls->Name));
    TComponent* c = AddComponent(cls, target, name, x, y, width, height);
    // A creation is reported as a rename from the empty name, just as DeleteComponent() reports a
    // removal as a rename to it.
    NotifyRenamed(c, "", name);
    NotifyModified();
    Select(c, false);
    return Wrap(c);
}

std::vector<TComponent*> THostFormEditor::PasteComponents(const std::vector<TPastedComponent>& pasted) {
    // All types are resolved first, so one that is refused fails the whole paste before a
    // component is added.
    std::vector<TClass> classes;
    for (const TPastedComponent& p : pasted) classes.push_back(DroppableClass(p.TypeName));
    std::vector<TComponent*> added;
    for (size_t i = 0; i < pasted.size(); ++i) {
        const std::string& wanted = pasted[i].Name;
        // The wanted name is kept only when it is valid and free. Earlier pieces are already on
        // the form, so two that want the same name end up with different ones.
        const std::string name = !wanted.empty() && IsValidComponentName(wanted) && !FindByName(wanted)
                                     ? wanted
                                     : UniqueName(ComponentBaseName(classes[i]->Name));
        added.push_back(AddComponent(classes[i], Root(), name, -1, -1, -1, -1));
    }
    // The designer names them all first, then reports each, then the change.
    for (TComponent* c : added) NotifyRenamed(c, "", c->Name());
    SetSelection(added);
    NotifyModified();
    return added;
}

void THostFormEditor::DeleteComponent(TComponent* c) {
    if (!HoldsComponent(c) || c == Root()) return;
    // The component and everything nested in it, in file order.
    std::vector<TComponent*> doomed;
    // Climbs from each component through its stream parents, which finds nesting at any depth. The
    // list is deleted backwards, so nested components go before what holds them, and the check
    // there skips any that have gone already.
    for (TComponent* each : Components())
        for (const TComponent* up = each; up; up = form_->StreamParentOf(up))
            if (up == c) {
                doomed.push_back(each);
                break;
            }
    std::string source = UnitSource();
    const std::string formClass = FormClassName();
    // The notifiers are told while the components still exist. The source edits collect in one
    // string, so the unit gets a single undoable change however many fields go.
    for (TComponent* d : doomed) {
        source = RemoveFormField(source, formClass, d->Name());
        NotifyRenamed(d, d->Name(), "");
    }
    EditUnitSource(source);
    // What stays lets go of what goes by itself (Label1.FocusControl = Edit1).
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        if (HoldsComponent(*it)) delete *it;
    NotifyModified();
}

// --- alignment -----------------------------------------------------------------------------
namespace {

// The width or height of the area a control's parent gives its children.
int ClientExtent(TWinControl* parent, bool horizontal) {
    // A missing or non-positive client size falls back to the outer size, so that centring still
    // has an extent to work with.
    if (const TPropInfo* p = GetPropInfo(parent, horizontal ? "ClientWidth" : "ClientHeight");
        p && p->Kind == TTypeKind::tkInteger) {
        int64_t v = p->GetOrd(parent);
        if (v > 0) return int(v);
    }
    return horizontal ? parent->Width : parent->Height;
}

}  // namespace

bool THostFormEditor::AlignSelection(THostAlign command) {
    std::vector<TControl*> controls;
    for (TComponent* c : selection_) {
        auto* control = dynamic_cast<TControl*>(c);
        if (!control || c == Root() || !control->Parent()) continue;
        // Left and Top are relative to the parent, so only controls that share the first one's
        // parent can be lined up with it.
        if (!controls.empty() && control->Parent() != controls.front()->Parent()) continue;
        controls.push_back(control);
    }
    if (controls.empty()) return false;
    const TControl& first = *controls.front();
    // New places are worked out for all controls before one is moved, so each calculation reads
    // the original positions.
    std::vector<std::pair<int, int>> places;  // the new Left and Top, per control
    for (TControl* c : controls) places.emplace_back(c->Left, c->Top);
    const bool horizontal = command == THostAlign::LeftEdges || command == THostAlign::RightEdges ||
                            command == THostAlign::HorizontalCenters ||
                            command == THostAlign::CenterHorizontallyInWindow ||
                            command == THostAlign::SpaceEquallyHorizontally;
    auto pos = [&](const TControl* c) { return horizontal ? c->Left : c->Top; };
    auto size = [&](const TControl* c) { return horizontal ? c->Width : c->Height; };
    // Writes only the axis of the command; the other keeps the value copied above.
    auto place = [&](size_t i, int v) { (horizontal ? places[i].first : places[i].second) = v; };
    switch (command) {
        case THostAlign::LeftEdges:
        case THostAlign::Tops:
            for (size_t i = 0; i < controls.size(); ++i) place(i, pos(&first));
            break;
        case THostAlign::RightEdges:
        case THostAlign::Bottoms:
            // With the first control at 10 and 100 wide, the shared edge is 110, so a control 30
            // wide goes to 80.
            for (size_t i = 0; i < controls.size(); ++i) place(i, pos(&first) + size(&first) - size(controls[i]));
            break;
        case THostAlign::HorizontalCenters:
        case THostAlign::VerticalCenters:
            // With the first control at 10 and 100 wide, the centre is 60, so one 30 wide goes to
            // 45. Halves are whole pixels, so odd sizes can be off by one.
            for (size_t i = 0; i < controls.size(); ++i)
                place(i, pos(&first) + size(&first) / 2 - size(controls[i]) / 2);
            break;
        case THostAlign::CenterHorizontallyInWindow:
        case THostAlign::CenterVerticallyInWindow: {
            int lo = pos(controls[0]), hi = pos(controls[0]) + size(controls[0]);
            for (const TControl* c : controls) {
                lo = std::min(lo, pos(c));
                hi = std::max(hi, pos(c) + size(c));
            }
            // The group moves as a block and keeps its inner distances. Spanning 20 to 120 in a
            // parent 300 wide, it shifts by (300 - 100) / 2 - 20 = 80 and ends up at 100 to 200.
            const int shift = (ClientExtent(first.Parent(), horizontal) - (hi - lo)) / 2 - lo;
            for (size_t i = 0; i < controls.size(); ++i) place(i, pos(controls[i]) + shift);
            break;
        }
        case THostAlign::SpaceEquallyHorizontally:
        case THostAlign::SpaceEquallyVertically: {
            // The outer two stay where they are, so with fewer than three there is nothing to
            // spread.
            if (controls.size() < 3) return false;
            std::vector<size_t> order(controls.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = i;
            // Sorts indices, not controls, so that places stays parallel to controls; equal
            // positions keep their order of selection.
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t a, size_t b) { return pos(controls[a]) < pos(controls[b]); });
            const TControl* lowest = controls[order.front()];
            const TControl* highest = controls[order.back()];
            int sizes = 0;
            for (const TControl* c : controls) sizes += size(c);
            // The free space between the outer edges. Three controls 20 wide at 0, 30 and 100
            // leave 120 - 60 = 60 for two gaps, so the middle one goes to 50.
            const int room = pos(highest) + size(highest) - pos(lowest) - sizes;
            const int gaps = int(controls.size()) - 1;
            int at = pos(lowest);
            for (size_t k = 0; k < order.size(); ++k) {
                size_t i = order[k];
                // The last one is pinned to its old position. When controls overlap, room is
                // negative and its remainder is not spread: -5 over two gaps gives -2 each, which
                // would put the last one a pixel off.
                place(i, k + 1 == order.size() ? pos(highest) : at);
                // Leftover pixels go to the first gaps, one each: 61 over two gaps gives 31 and
                // 30.
                at += size(controls[i]) + room / gaps + (int(k) < room % gaps ? 1 : 0);
            }
            break;
        }
    }
    bool moved = false;
    for (size_t i = 0; i < controls.size(); ++i) {
        TControl* c = controls[i];
        // Controls already in place are skipped, so a command that changes nothing neither marks
        // the form modified nor notifies.
        if (c->Left == places[i].first && c->Top == places[i].second) continue;
        c->SetBounds(places[i].first, places[i].second, c->Width, c->Height);
        moved = true;
    }
    if (moved) NotifyModified();
    return moved;
}

bool THostFormEditor::PlaceControl(TControl* c, int left, int top, int width, int height) {
    if (!HoldsComponent(c) || c == Root()) return false;
    // Setting the same bounds again must not mark the form modified.
    if (c->Left == left && c->Top == top && c->Width == width && c->Height == height) return false;
    c->SetBounds(left, top, width, height);
    NotifyModified();
    return true;
}

bool THostFormEditor::MoveControls(const std::vector<TControl*>& controls, int dx, int dy) {
    if (dx == 0 && dy == 0) return false;
    bool moved = false;
    for (TControl* c : controls) {
        if (!HoldsComponent(c) || c == Root()) continue;
        c->SetBounds(c->Left + dx, c->Top + dy, c->Width, c->Height);
        moved = true;
    }
    // One notice covers the whole move, however many controls took part.
    if (moved) NotifyModified();
    return moved;
}

// --- the designer's context menu -------------------------------------------------------------
namespace {

// A caption of "-" makes a separator line.
struct TDesignerMenuEntry {
    const char* Caption;
    const char* Command;  // the IDE action it runs, or nullptr
};

// The IDE's own items; "Edit" holds the clipboard commands.
const TDesignerMenuEntry kDesignerMenu[] = {
    {"&Edit", nullptr},           {"&Control", nullptr},       {"-", nullptr},
    {"Align To &Grid", nullptr},  {"Bring To &Front", nullptr}, {"Send To &Back", nullptr},
    {"Revert to &Inherited", nullptr}, {"-", nullptr},          {"&Align...", nullptr},
    {"&Size...", nullptr},        {"Scal&e...", nullptr},      {"Tab O&rder...", nullptr},
    {"Creation &Order...", nullptr}, {"&Flip Children", nullptr}, {"-", nullptr},
    {"Add to &Repository...", nullptr}, {"-", nullptr},        {"&View as Text", nullptr},
    {"&Text DFM", nullptr},
};

const TDesignerMenuEntry kDesignerEditMenu[] = {
    {"&Undo", "EditUndoCommand"}, {"-", nullptr},
    {"Cu&t", "EditCutCommand"},   {"&Copy", "EditCopyCommand"},
    {"&Paste", "EditPasteCommand"}, {"&Delete", "EditDeleteCommand"},
    {"Select &All", "EditSelectAllCommand"},
};

TMenuItem* NewDesignerItem(TPopupMenu* menu, const TDesignerMenuEntry& entry) {
    auto* item = new TMenuItem(menu);
    item->SetCaption(entry.Caption);
    // The action is looked up when the menu is built; without a main form or a match the item has
    // its caption but no action.
    if (entry.Command && Application() && Application()->MainForm)
        if (auto* action = dynamic_cast<TBasicAction*>(Application()->MainForm->FindComponent(entry.Command))) {
            item->SetAction(action);
            // Linking an action brings the action's own caption along, so the entry's is set
            // again.
            item->SetCaption(entry.Caption);
        }
    return item;
}

}  // namespace

void THostFormEditor::DesignerMenuPopup(TObject*) {
    TPopupMenu* menu = designerMenu_.get();
    // Runs at each popup, so without clearing the items would pile up.
    menu->Items()->Clear();
    for (const TDesignerMenuEntry& entry : kDesignerMenu) {
        TMenuItem* item = NewDesignerItem(menu, entry);
        menu->Items()->Add(item);
        if (StripHotkey(entry.Caption) == "Edit")
            for (const TDesignerMenuEntry& sub : kDesignerEditMenu) item->Add(NewDesignerItem(menu, sub));
    }
}

void THostFormEditor::PopupDesignerMenu() {
    if (!Root()) return;
    designerMenu_->PopupComponent = Root();
    designerMenu_->Popup(40, 40);
}

// --- the clipboard ------------------------------------------------------------------------------
namespace {

// Searches depth first and returns a pointer into the tree, which is valid only as long as the
// tree is.
const TFormNode* FindNode(const TFormNode& node, const std::string& name) {
    if (SameText(node.Name, name)) return &node;
    for (const TFormNode& child : node.Children)
        if (const TFormNode* found = FindNode(child, name)) return found;
    return nullptr;
}

// A property value as the text a property editor takes, or false for
// values that are not that simple.
bool ValueText(const TFormValue& v, std::string& text) {
    switch (v.Kind) {
        case TFormValueKind::Integer: text = std::to_string(v.AsInteger()); return true;
        case TFormValueKind::Ident: text = v.AsBytes(); return true;
        case TFormValueKind::False: text = "False"; return true;
        case TFormValueKind::True: text = "True"; return true;
        case TFormValueKind::String:
        case TFormValueKind::UTF8String: text = v.AsBytes(); return true;
        // The paste skips such a property, which then keeps the value the new component started
        // with.
        default: return false;
    }
}

}  // namespace

std::vector<TComponent*> THostFormEditor::SelectedComponents() const {
    std::vector<TComponent*> chosen;
    for (TComponent* c : selection_)
        if (c != Root() && HoldsComponent(c)) chosen.push_back(c);
    return chosen;
}

bool THostFormEditor::CopySelection() {
    const std::vector<TComponent*> chosen = SelectedComponents();
    if (chosen.empty()) return false;
    // The form is written once as a whole, and the chosen nodes are then taken out of it by name.
    const TFormNode tree = form_->Write();
    std::string text;
    for (TComponent* c : chosen) {
        const TFormNode* node = FindNode(tree, c->Name());
        if (!node) continue;
        TFormDocument doc;
        doc.Root = *node;
        // Several components become several root objects in one text, which PasteFromClipboard()
        // reads back as Root and MoreRoots.
        text += WriteForm(doc, TFormFormat::Text);
    }
    Clipboard().SetAsText(text);
    return true;
}

bool THostFormEditor::CutSelection() {
    // Nothing is deleted unless the copy succeeded, so an empty selection leaves the clipboard
    // alone too.
    if (!CopySelection()) return false;
    return DeleteSelection();
}

bool THostFormEditor::DeleteSelection() {
    const std::vector<TComponent*> chosen = SelectedComponents();
    if (chosen.empty()) return false;
    // These pointers turn null when their component is freed. Deleting a panel also deletes
    // selected controls inside it, and their entries must then be skipped.
    std::vector<TComponentPtr<TComponent>> doomed;
    for (TComponent* c : chosen) doomed.emplace_back(c);
    for (auto& c : doomed)
        if (c && HoldsComponent(c.get())) DeleteComponent(c.get());
    SetSelection({});
    return true;
}

bool THostFormEditor::PasteFromClipboard() {
    const std::string text = Clipboard().AsText();
    // Text that does not start like a form object returns false here, so ordinary clipboard text
    // never reaches the parser.
    if (Trim(text).rfind("object ", 0) != 0 && Trim(text).rfind("inherited ", 0) != 0) return false;
    const TFormDocument doc = ReadTextForm(text, "the clipboard");
    // These point into doc, which has to outlive them.
    std::vector<const TFormNode*> nodes{&doc.Root};
    for (const TFormNode& more : doc.MoreRoots) nodes.push_back(&more);
    std::vector<TPastedComponent> pasted;
    for (const TFormNode* node : nodes) pasted.push_back({node->ClassName, node->Name});
    const std::vector<TComponent*> added = PasteComponents(pasted);
    // PasteComponents() returns one component per entry in the same order, so index i pairs a
    // component with its node.
    for (size_t i = 0; i < added.size() && i < nodes.size(); ++i)
        for (const auto& [name, value] : nodes[i]->Properties) {
            std::string valueText;
            // The name has already been settled by the paste; the copied one could clash with a
            // component on the form.
            if (SameText(name, "Name") || !ValueText(value, valueText)) continue;
            SetProperty(added[i], name, valueText);
        }
    SetSelection(added);
    return !added.empty();
}

// --- the unit's source ------------------------------------------------------------------
std::string THostFormEditor::UnitSource() const {
    THostSourceEditor* source = module_ ? module_->SourceEditor() : nullptr;
    return source ? source->Buffer().Text() : "";
}

std::string THostFormEditor::FormClassName() const { return Root() ? Root()->ClassType()->Name : ""; }

// One undoable change of the unit's text: what lies between the common
// start and the common end of the old and the new text.
void THostFormEditor::EditUnitSource(const std::string& newSource) {
    THostSourceEditor* source = module_ ? module_->SourceEditor() : nullptr;
    if (!source) return;
    const std::string old = source->Buffer().Text();
    if (old == newSource) return;
    size_t head = 0;
    while (head < old.size() && head < newSource.size() && old[head] == newSource[head]) ++head;
    // The tail may not reach back into the head. From "aa" to "aaa" the head is 2 and the tail
    // must stay 0; otherwise the deletion would end before the point already copied.
    size_t tail = 0;
    while (tail < old.size() - head && tail < newSource.size() - head &&
           old[old.size() - 1 - tail] == newSource[newSource.size() - 1 - tail])
        ++tail;
    Intf<IOTAEditWriter> writer = source->CreateUndoableWriter();
    if (!writer) return;  // someone is writing the unit right now
    // Both positions count in the old text: keep up to head, drop up to the common end, then
    // insert the new middle part.
    writer->CopyTo(int(head));
    writer->DeleteTo(int(old.size() - tail));
    writer->Insert(std::string_view(newSource).substr(head, newSource.size() - head - tail));
}

// --- saving and closing ------------------------------------------------------------------------
void THostFormEditor::SaveFile(bool force) {
    if (!Root()) return;
    // A differing file name forces writing even without changes, so a form saved under another
    // name gets its file there.
    if (!modified_ && !force && fileName_ == formFile_) return;
    for (auto& n : FormNotifiers()) n->FormSaving();
    SaveWithBackup(fileName_, WriteForm(form_->WriteDocument()));
    // Updated only after the write, so that if it throws the form still counts as modified and the
    // next save tries again.
    formFile_ = fileName_;
    modified_ = false;
}

void THostFormEditor::DetachFromModule() {
    // Copied because a notifier may remove itself when it hears Destroyed().
    std::vector<Intf<IOTANotifier>> notifiers;
    for (const auto& n : notifiers_)
        if (n) notifiers.push_back(n);
    for (auto& n : notifiers) n->Destroyed();
    notifiers_.clear();
    // The editor can live on through references held elsewhere; from here on it has no unit source
    // to read or edit.
    module_ = nullptr;
    for (THostComponent* w : wrappers_) w->Forget();
    wrappers_.clear();
    selection_.clear();
    if (designer_) designer_->Detach();
    // Freed last, when the wrappers, the selection and the designer no longer refer to it. The
    // watcher still exists and receives the removal notices.
    form_.reset();
}

Intf<IOTAFormEditor> MakeHostFormEditor(THostModule& module, const std::string& dfmPath) {
    return Intf<IOTAFormEditor>(new THostFormEditor(&module, dfmPath));
}

void UseHostFormDesigner() { SetFormEditorFactory(&MakeHostFormEditor); }

}  // namespace qv
