/*
 * Implements the base controls: parent and child links, geometry and state setters, message
 * handling, and the tables that publish their properties. Setters store the value and then call
 * Changed, which passes the property's name to the one registered observer. Messages sent with
 * Perform enter through WindowProc, which starts out bound to WndProc, and from there reach the
 * event handlers, the popup menu or Click. Parent links are kept on both sides by SetParent, which
 * the destructors also use to detach. PublishControl fills a class's property table from a bit
 * mask of groups.
 */
#include "platform/vcl/Controls.h"

#include <algorithm>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ActnList.h"
#include <cstdint>

namespace qv {

QV_CLASS_IMPL(TControl, TComponent)
QV_CLASS_IMPL(TWinControl, TControl)
QV_CLASS_IMPL(TCustomControl, TWinControl)
QV_CLASS_IMPL(TGraphicControl, TControl)

static TUIObserver gObserver = nullptr;
// One slot for the whole program: a second call replaces the first observer, and nullptr turns
// reporting off.
void SetUIObserver(TUIObserver observer) { gObserver = observer; }
TUIObserver GetUIObserver() { return gObserver; }

QV_DEFINE_ENUM(TAlign, "alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom")
QV_DEFINE_ENUM(TAnchorKind, "akLeft", "akTop", "akRight", "akBottom")
QV_DEFINE_ENUM(TAlignment, "taLeftJustify", "taRightJustify", "taCenter")
QV_DEFINE_ENUM(TBiDiMode, "bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly")
QV_DEFINE_ENUM(TDragMode, "dmManual", "dmAutomatic")
QV_DEFINE_ENUM(TDragKind, "dkDrag", "dkDock")
QV_DEFINE_ENUM(TBorderStyle, "bsNone", "bsSingle")
QV_DEFINE_ENUM(TScrollStyle, "ssNone", "ssHorizontal", "ssVertical", "ssBoth")

TControl::TControl(TComponent* owner) : TComponent(owner), font_(std::make_unique<TFont>()) {
    // Bound here so that edits made directly on the font object still reach the control, which has
    // no font setter of its own.
    font_->OnChange = Bind<&TControl::FontChanged>(this);
}

void TControl::FontChanged(TObject*) {
    // While a form is being read, the flag is left as it is, so a font that is merely loaded does
    // not count as the control's own.
    if (!(ComponentState & csLoading)) Ords["ParentFont"] = 0;
    Changed("Font");
}

bool TControl::ParentFont() const {
    // No entry in the bag means true, the same default that PublishControl gives ParentFont; the
    // first font change outside loading stores 0.
    auto it = Ords.find("ParentFont");
    return it == Ords.end() ? true : it->second != 0;
}

void TControl::BeforeDestruction() {
    Destroying();
    // Calls the observer directly because Changed says nothing once IsDestroying holds. The
    // DestructionAnnounced test keeps the observer from being told again.
    if (gObserver && !DestructionAnnounced()) gObserver(this, "Destroying");
    TComponent::BeforeDestruction();
}

TControl::~TControl() {
    // Leads back to SetParent(nullptr), which erases this control from the parent's list, so no
    // dangling pointer stays there.
    if (parent_) parent_->RemoveControl(this);
}

// Keeps parent_ and the parent's controls_ in step: the control leaves the old list before it
// joins the new one, at the end. The observer is told last, when both sides agree. Passing nullptr
// just detaches; passing the current parent changes nothing, not even the order in the list.
void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    parent_ = parent;
    if (parent_) parent_->controls_.push_back(this);
    Changed("Parent");
}

// Sets all four values before a single "Bounds" notice, so the observer never sees a half-moved
// control. Assigning Left or Width directly sends no notice.
void TControl::SetBounds(int left, int top, int width, int height) {
    Left = left;
    Top = top;
    Width = width;
    Height = height;
    Changed("Bounds");
}

void TControl::SetCaption(const std::string& caption) {
    // An equal value returns early, so the observer hears about real changes alone; SetVisible and
    // SetEnabled do the same.
    if (caption == caption_) return;
    caption_ = caption;
    Changed("Caption");
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    Changed("Visible");
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Changed("Enabled");
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::Changed(const char* what) {
    if (gObserver && !IsDestroying()) gObserver(this, what);
}

void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Insertions need nothing here; on a removal, ForgetReference gets the departing component so
    // that this control does not keep pointing at it.
    if (operation != TOperation::opRemove) return;
    ForgetReference(*this, component);
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {
    WindowProc = Bind<&TWinControl::WndProc>(this);
}

// Each SetParent(nullptr) takes the child out of controls_, which is what ends the loop. Going
// from the back avoids shifting the remaining entries.
TWinControl::~TWinControl() {
    // Children that are owned elsewhere outlive us: detach them.
    while (!controls_.empty()) controls_.back()->SetParent(nullptr);
}

void TWinControl::InsertControl(TControl* c) { c->SetParent(this); }

void TWinControl::RemoveControl(TControl* c) {
    if (c->Parent() == this) c->SetParent(nullptr);
}

intptr_t TWinControl::Perform(unsigned msg, intptr_t wparam, intptr_t lparam) {
    TMessage m{msg, wparam, lparam, 0};
    // Goes through WindowProc and not WndProc, so that installed hooks see the message too. Result
    // starts at 0, which is what a message nobody answers returns.
    WindowProc(m);
    return m.Result;
}

void TWinControl::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            const TMouseButton button = message.Msg == WM_LBUTTONDOWN   ? TMouseButton::mbLeft
                                        : message.Msg == WM_RBUTTONDOWN ? TMouseButton::mbRight
                                                                        : TMouseButton::mbMiddle;
            // The point is unpacked as signed halves: an LParam of 0x000AFFFB gives x = -5
            // (0xFFFB) and y = 10 (0x000A).
            if (OnMouseDown)
                OnMouseDown(this, button, TShiftState(message.WParam), PointParamX(message.LParam),
                            PointParamY(message.LParam));
            break;
        }
        case WM_RBUTTONUP:
            // Sent as a new message so that a hook on WindowProc can also catch the menu request.
            message.Result = Perform(WM_CONTEXTMENU, 0, message.LParam);
            break;
        case WM_CONTEXTMENU:
            // The request climbs the parents until one has a PopupMenu. PopupComponent is then
            // that ancestor, not the control that was clicked. The result is 1 if WndProc popped
            // up a menu, and 0 if it reached the top without finding one.
            if (PopupMenu) {
                PopupMenu->PopupComponent = this;
                PopupMenu->Popup(PointParamX(message.LParam), PointParamY(message.LParam));
                message.Result = 1;
            } else if (Parent()) {
                message.Result = Parent()->Perform(WM_CONTEXTMENU, message.WParam, message.LParam);
            }
            break;
        case WM_LBUTTONDBLCLK:
            if (OnDblClick) OnDblClick(this);
            break;
        case WM_LBUTTONUP:
            // A click counts on release of the left button; pressing it runs just OnMouseDown.
            Click();
            break;
        default:
            break;
    }
}

// Focus is held by the application, not by the control: without an Application this is false, and
// SetFocus does nothing.
bool TWinControl::Focused() const { return Application() && Application()->FocusedControl() == this; }

void TWinControl::SetFocus() {
    if (Application()) Application()->SetFocusedControl(this);
}

// ---------------------------------------------------------------------------
// Published properties.
QV_PUBLISHED(TComponent) {
    p.Prop("Name", &TComponent::Name, &TComponent::SetName).NotStored();
    p.Field("Tag", &TComponent::Tag).Range(INT32_MIN, INT32_MAX);
}

QV_PUBLISHED(TControl) {
    // Writes through reflection (the Object Inspector, a form being read)
    // are told to whoever renders the control, as its own setters tell.
    auto bounds = [](TControl* c) { c->Changed("Bounds"); };
    p.Field("Left", &TControl::Left).NoDefault().AfterWrite(bounds);
    p.Field("Top", &TControl::Top).NoDefault().AfterWrite(bounds);
    p.Field("Width", &TControl::Width).NoDefault().AfterWrite(bounds);
    p.Field("Height", &TControl::Height).NoDefault().AfterWrite(bounds);
    p.BagInt("Cursor", 0, "TCursor").Idents(CursorIdents()).Range(-32768, 32767);
    p.BagInt("HelpContext");
    p.Prop("Enabled", &TControl::Enabled, &TControl::SetEnabled).Def(true);
    p.Prop("Visible", &TControl::Visible, &TControl::SetVisible).Def(true);
    p.Field("PopupMenu", &TControl::PopupMenu);
    p.BagRef("Action", &TBasicAction::StaticClass());
}

void PublishControl(TPropertyTable& table, unsigned groups, TColor colorDefault, bool tabStopDefault,
                    bool parentColorDefault) {
    // Typed on TControl, so the accessors work for whichever descendant owns the table; the
    // defaults come in as parameters because classes differ in them.
    TPublisher<TControl> p(table);
    if (groups & cpCaption) p.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
    if (groups & cpAlign) {
        p.Field("Align", &TControl::Align);
        // 0x3 sets bits 0 and 1, akLeft and akTop.
        p.BagSet("Anchors", EnumTypeInfo<TAnchorKind>(), "TAnchors", 0x3);
    }
    if (groups & cpColor) {
        // A colour of the control's own ends its use of the parent's.
        p.Field("Color", &TControl::Color).Type("TColor").Idents(ColorIdents()).Def(colorDefault);
        p.AfterWrite([](TControl* c) {
            // As with the font, loading leaves ParentColor alone, so the value read from the form
            // stands whatever the order of the two properties.
            if (!(c->ComponentState & csLoading)) c->Ords["ParentColor"] = 0;
            c->Changed("Color");
        });
        p.BagBool("ParentColor", parentColorDefault).AfterWrite([](TControl* c) { c->Changed("Color"); });
    }
    if (groups & cpFont) {
        // Has no setter: changes are made on the TFont itself, and its OnChange then clears
        // ParentFont.
        p.Add<TFont*>("Font", [](TObject* o) { return static_cast<TControl*>(o)->Font(); }, nullptr);
        p.StoredIf([](TControl* c) { return !c->ParentFont(); });
        p.BagBool("ParentFont", true);
    }
    if (groups & cpHint) {
        p.Field("Hint", &TControl::Hint);
        p.Field("ShowHint", &TControl::ShowHint);
        p.BagBool("ParentShowHint", true);
    }
    if (groups & cpTab) {
        auto tabs = [](TControl* c) { c->Changed("TabOrder"); };
        p.BagInt("TabOrder", -1, "TTabOrder").Range(-1, 32767).AfterWrite(tabs);
        p.BagBool("TabStop", tabStopDefault).AfterWrite(tabs);
    }
    if (groups & cpDrag) {
        p.BagInt("DragCursor", -12, "TCursor").Idents(CursorIdents()).Range(-32768, 32767);
        p.BagEnum("DragKind", EnumTypeInfo<TDragKind>());
        p.BagEnum("DragMode", EnumTypeInfo<TDragMode>());
        p.BagEvents({"OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag", "OnStartDock", "OnStartDrag"});
    }
    if (groups & cpBiDi) {
        p.BagEnum("BiDiMode", EnumTypeInfo<TBiDiMode>());
        p.BagBool("ParentBiDiMode", true);
    }
    if (groups & cpCtl3D) {
        p.BagBool("Ctl3D", true);
        p.BagBool("ParentCtl3D", true);
    }
    if (groups & cpMouse) {
        p.Field("OnClick", &TControl::OnClick);
        p.Field("OnDblClick", &TControl::OnDblClick);
        p.BagEvents({"OnContextPopup", "OnMouseDown", "OnMouseMove", "OnMouseUp"});
    }
    if (groups & cpKeys) p.BagEvents({"OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp"});
}

// The initializer runs during static initialization, and the bool exists just to trigger it.
static const bool qvPublishedControlClasses = [] {
    RegisterClassName(&TWinControl::StaticClass());
    RegisterClassName(&TCustomControl::StaticClass());
    RegisterClassName(&TGraphicControl::StaticClass());
    return true;
}();

}  // namespace qv
