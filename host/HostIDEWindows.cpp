/*
 * Sets up the alignment palette and the inspector as hidden forms owned by the main form, hangs
 * handlers on actions that already exist there, and adds the registry's programs to the Tools
 * menu. The constructor runs these steps once, so the main form must exist by then. A component's
 * Tag carries data from building to clicking: an alignment command on a palette button, an index
 * into tools_ on a menu item. The handlers look up the current module again on each call instead
 * of keeping an editor pointer, and they do nothing when no fitting editor is found.
 */
#include "host/HostIDEWindows.h"

#include "host/Host.h"
#include "host/HostFormEditor.h"
#include "host/HostModuleServices.h"
#include "host/HostModules.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/Shell.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

namespace qv {

namespace {

// One palette button. Command travels through the button's Tag as a number and is cast back to
// THostAlign when the button is clicked.
struct TAlignButton {
    const char* Name;
    const char* Hint;
    THostAlign Command;
};

// The palette's buttons, in the palette's order.
const TAlignButton kAlignButtons[] = {
    {"bnLeft", "Align left edges", THostAlign::LeftEdges},
    {"bnHCenter", "Align horizontal centers", THostAlign::HorizontalCenters},
    {"bnHWinCenter", "Center horizontally in window", THostAlign::CenterHorizontallyInWindow},
    {"bnHSpace", "Space equally, horizontally", THostAlign::SpaceEquallyHorizontally},
    {"bnRight", "Align right edges", THostAlign::RightEdges},
    {"bnTop", "Align tops", THostAlign::Tops},
    {"bnVCenter", "Align vertical centers", THostAlign::VerticalCenters},
    {"bnVWinCenter", "Center vertically in window", THostAlign::CenterVerticallyInWindow},
    {"bnVSpace", "Space equally, vertically", THostAlign::SpaceEquallyVertically},
    {"bnBottom", "Align bottoms", THostAlign::Bottoms},
};

// The Object Inspector's own context menu.
const char* const kInspectorMenu[][2] = {
    {"ViewItem", "&View"},       {"ArrangeItem", "&Arrange"}, {"RevertItem", "Re&vert to inherited"},
    {"ExpandItem", "&Expand"},   {"CollapseItem", "&Collapse"}, {"HelpItem", "&Help"},
    {"InspSep1", "-"},           {"StayOnTopItem", "&Stay on Top"}, {"DockableItem", "&Dockable"},
};

// Nil when the form has no component of that name or the component is not an action, so callers
// have to test the result.
TBasicAction* Command(TForm* main, const char* name) { return dynamic_cast<TBasicAction*>(main->FindComponent(name)); }

}  // namespace

// The result has one entry per number below Count, blank ones included, because a tool's position
// must stay equal to the number in its registry names.
std::vector<THostTool> ReadHostTools() {
    std::vector<THostTool> tools;
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(std::string(THostIDE::BaseRegistryKey) + "\\Transfer") || !reg.ValueExists("Count"))
        return tools;
    int count = 0;
    // Count may be stored as an integer or as text: " 2 " is trimmed and read as 2. Text that is
    // no number, or a value of another type, ends with an empty list.
    if (reg.GetDataType("Count") == rdInteger) count = reg.ReadInteger("Count");
    else if (reg.GetDataType("Count") != rdString || !TryStrToInt(Trim(reg.ReadString("Count")), count)) return tools;
    for (int i = 0; i < count; ++i) {
        // Joins name and number, so "Path" and 1 read "Path1". A missing value or one stored as an
        // integer reads as empty text, which keeps ReadString away from integer data.
        auto value = [&](const char* name) {
            const std::string key = name + std::to_string(i);
            return reg.ValueExists(key) && reg.GetDataType(key) != rdInteger ? reg.ReadString(key) : std::string();
        };
        tools.push_back({value("Title"), value("Path"), value("Params"), value("WorkingDir")});
    }
    return tools;
}

// The programs are read once here; a later change in the registry does not reach tools_ or the
// menu of this object.
THostIDEWindows::THostIDEWindows(THostIDE& host) : host_(host) {
    BuildAlignPalette();
    BuildInspector();
    BindCommands();
    BuildToolsMenu();
}

// The form owns the panel and the buttons and so frees them, while the panel is merely the
// buttons' visual parent.
void THostIDEWindows::BuildAlignPalette() {
    alignPalette_ = new TForm(host_.AppBuilder());
    alignPalette_->SetName("AlignPalette");
    alignPalette_->SetCaption("Align");
    alignPalette_->SetVisible(false);
    auto* panel = new TPanel(alignPalette_);
    panel->SetName("Panel1");
    panel->SetParent(alignPalette_);
    int index = 0;
    for (const TAlignButton& b : kAlignButtons) {
        auto* button = new TSpeedButton(alignPalette_);
        button->SetName(b.Name);
        button->Hint = b.Hint;
        button->Tag = long(b.Command);
        // Five buttons to a row, 24 pixels apart: index 7 is column 2 of row 1, which gives left 2
        // + 48 = 50 and top 2 + 24 = 26.
        button->SetBounds(2 + 24 * (index % 5), 2 + 24 * (index / 5), 23, 22);
        button->SetParent(panel);
        button->OnClick = Bind<&THostIDEWindows::AlignButtonClick>(this);
        ++index;
    }
}

// Ownership is a chain: the main form owns the inspector, the inspector its menu, and the menu its
// items. Items are named so that FindComponent on the menu can find them.
void THostIDEWindows::BuildInspector() {
    inspector_ = new TForm(host_.AppBuilder());
    inspector_->SetName("PropertyInspector");
    inspector_->SetCaption("Object Inspector");
    inspector_->SetVisible(false);
    auto* menu = new TPopupMenu(inspector_);
    menu->SetName("LocalPopupMenu");
    for (const auto& [name, caption] : kInspectorMenu) {
        auto* item = new TMenuItem(menu);
        item->SetName(name);
        item->SetCaption(caption);
        menu->Items()->Add(item);
    }
    inspector_->PopupMenu = menu;
}

// Assigning OnExecute replaces whatever handler the action had. A command the main form lacks is
// skipped, so a reduced main form still works with the rest.
void THostIDEWindows::BindCommands() {
    TForm* main = host_.AppBuilder();
    auto bind = [&](const char* name, TNotifyEvent execute) {
        if (TBasicAction* action = Command(main, name)) action->OnExecute = execute;
    };
    bind("EditCutCommand", Bind<&THostIDEWindows::EditCutExecute>(this));
    bind("EditCopyCommand", Bind<&THostIDEWindows::EditCopyExecute>(this));
    bind("EditPasteCommand", Bind<&THostIDEWindows::EditPasteExecute>(this));
    bind("EditDeleteCommand", Bind<&THostIDEWindows::EditDeleteExecute>(this));
    bind("ViewToggleFormCommand", Bind<&THostIDEWindows::ToggleFormUnitExecute>(this));
    bind("RunRunNoDebugCommand", Bind<&THostIDEWindows::RunNoDebugExecute>(this));
    if (TBasicAction* view = Command(main, "ViewStandardCommand")) {
        view->OnExecute = Bind<&THostIDEWindows::ViewStandardExecute>(this);
        view->OnUpdate = Bind<&THostIDEWindows::ViewStandardUpdate>(this);
    }
    if (TToolBar* bar = host_.StandardToolBar()) {
        bar->DockSite = true;
        bar->ShowHint = true;
        bar->Constraints.MinHeight = 22;
        bar->Constraints.MinWidth = 23;
        // Both drag settings are needed for docking by mouse: dkDock makes a drag a docking
        // operation, and dmAutomatic starts it on a mouse press without further code.
        SetOrdProp(bar, "DragKind", int64_t(TDragKind::dkDock));
        SetOrdProp(bar, "DragMode", int64_t(TDragMode::dmAutomatic));
        bar->OnGetSiteInfo = Bind<&THostIDEWindows::ToolBarGetSiteInfo>(this);
        bar->OnStartDock = Bind<&THostIDEWindows::ToolBarStartDock>(this);
        bar->OnEndDock = Bind<&THostIDEWindows::ToolBarEndDock>(this);
    }
}

// The programs of the Tools menu follow its own items.
void THostIDEWindows::BuildToolsMenu() {
    tools_ = ReadHostTools();
    auto* menu = dynamic_cast<TMenuItem*>(host_.AppBuilder()->FindComponent("ToolsMenu"));
    // Leaving before the separator is made keeps a menu without programs from ending in a stray
    // line.
    if (!menu || tools_.empty()) return;
    auto* separator = new TMenuItem(host_.AppBuilder());
    separator->SetName("ToolsSepTransferItem");
    separator->SetCaption("-");
    menu->Add(separator);
    for (size_t i = 0; i < tools_.size(); ++i) {
        // An untitled tool gets no item but still uses up its number: with tool 1 untitled, the
        // items are ToolsTransfer0Item and ToolsTransfer2Item, with Tags 0 and 2.
        if (tools_[i].Title.empty()) continue;
        auto* item = new TMenuItem(host_.AppBuilder());
        item->SetName("ToolsTransfer" + std::to_string(i) + "Item");
        item->SetCaption(tools_[i].Title);
        item->Tag = long(i);
        item->OnClick = Bind<&THostIDEWindows::ToolExecute>(this);
        menu->Add(item);
    }
}

// Searches all file editors of the current module, so the palette can align a form even while its
// unit's source is in front. The returned pointer holds no reference; use it at once and don't
// store it.
THostFormEditor* THostIDEWindows::CurrentFormEditor() const {
    if (!host_.HasModuleServices()) return nullptr;
    auto* module = dynamic_cast<THostModule*>(host_.Modules().CurrentModule().get());
    if (!module) return nullptr;
    for (int i = 0; i < module->GetModuleFileCount(); ++i)
        if (auto* form = dynamic_cast<THostFormEditor*>(module->GetModuleFileEditor(i).get())) return form;
    return nullptr;
}

// Asks for the current editor alone, so the clipboard commands leave the form untouched while the
// user is in the source.
THostFormEditor* THostIDEWindows::FormInFront() const {
    if (!host_.HasModuleServices()) return nullptr;
    auto* module = dynamic_cast<THostModule*>(host_.Modules().CurrentModule().get());
    return module ? dynamic_cast<THostFormEditor*>(module->GetCurrentEditor().get()) : nullptr;
}

void THostIDEWindows::AlignButtonClick(TObject* sender) {
    auto* button = dynamic_cast<TComponent*>(sender);
    THostFormEditor* form = CurrentFormEditor();
    if (button && form) form->AlignSelection(THostAlign(button->Tag));
}

// Like the three handlers below, drops the editor's bool result: an empty selection or clipboard
// passes silently.
void THostIDEWindows::EditCutExecute(TObject*) {
    if (THostFormEditor* form = FormInFront()) form->CutSelection();
}
void THostIDEWindows::EditCopyExecute(TObject*) {
    if (THostFormEditor* form = FormInFront()) form->CopySelection();
}
void THostIDEWindows::EditPasteExecute(TObject*) {
    if (THostFormEditor* form = FormInFront()) form->PasteFromClipboard();
}
void THostIDEWindows::EditDeleteExecute(TObject*) {
    if (THostFormEditor* form = FormInFront()) form->DeleteSelection();
}

// Index 0 goes to 1 and any other index to 0. OpenUnit adds the source first and the form second,
// so for a unit these are the two sides of the toggle; a module with a single file stays as it is.
void THostIDEWindows::ToggleFormUnitExecute(TObject*) {
    if (!host_.HasModuleServices()) return;
    auto* module = dynamic_cast<THostModule*>(host_.Modules().CurrentModule().get());
    if (!module || module->GetModuleFileCount() < 2) return;
    module->SetCurrentEditor(module->CurrentEditorIndex() == 0 ? 1 : 0);
}

void THostIDEWindows::ViewStandardExecute(TObject*) {
    if (TToolBar* bar = host_.StandardToolBar()) bar->SetVisible(!bar->Visible());
}

void THostIDEWindows::ViewStandardUpdate(TObject* sender) {
    auto* action = dynamic_cast<TCustomAction*>(sender);
    if (action && host_.StandardToolBar()) action->SetChecked(host_.StandardToolBar()->Visible());
}

// The project's program: the project file's name with ".exe", next to it.
void THostIDEWindows::RunNoDebugExecute(TObject*) {
    if (!host_.HasModuleServices()) return;
    Intf<IOTAProject> project;
    THostModuleServices& modules = host_.Modules();
    // The first project found ends the search. A group answers with its active project; if it has
    // none, the loop goes on to the modules after it.
    for (int i = 0; i < modules.GetModuleCount() && !project; ++i) {
        Intf<IOTAModule> module = modules.GetModule(i);
        if (auto group = Supports<IOTAProjectGroup>(module)) project = group->GetActiveProject();
        else if (auto p = Supports<IOTAProject>(module)) project = p;
    }
    if (!project) throw Exception("There is no project to run");
    std::string program = project->GetFileName();
    const size_t slash = program.find_last_of('/');
    const size_t dot = program.find_last_of('.');
    // The dot counts only after the last slash: "/work/App.dpr" becomes "/work/App", while
    // "/my.dir/App" keeps its folder name whole. The slash position stays valid, since both edits
    // happen behind it.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) program.erase(dot);
    program += ".exe";
    const std::string dir = slash == std::string::npos ? std::string() : program.substr(0, slash);
    // ShellExecute reports success with a value above 32; anything up to 32 is an error code.
    if (ShellExecute("open", program, "", dir, SW_SHOWNORMAL) <= 32)
        throw Exception("Could not run " + program);
}

void THostIDEWindows::ToolExecute(TObject* sender) {
    auto* item = dynamic_cast<TComponent*>(sender);
    // The Tag indexes tools_, so a sender with a Tag outside the list is ignored instead of
    // reading past its end.
    if (!item || item->Tag < 0 || size_t(item->Tag) >= tools_.size()) return;
    const THostTool& tool = tools_[size_t(item->Tag)];
    if (ShellExecute("open", tool.Path, tool.Params, tool.WorkingDir, SW_SHOWNORMAL) <= 32)
        throw Exception("Could not run " + tool.Path);
}

// Every control may dock on the bar, whichever it is.
void THostIDEWindows::ToolBarGetSiteInfo(TObject*, TControl*, bool& canDock) { canDock = true; }
void THostIDEWindows::ToolBarStartDock(TObject*) {}
void THostIDEWindows::ToolBarEndDock(TObject*, TObject*, int, int) {}

}  // namespace qv
