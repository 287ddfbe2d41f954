/*
 * Builds an IDE tool bar with a button for each usable external tool listed in the registry, and
 * runs the tool on a click. LoadSettings and SaveSettings decide whether the bar exists;
 * CreateToolbar must succeed before CreateButtons, which fills tools_ and gives each action its
 * index there as Tag. ToolExecute and ToolUpdate go back from Tag to the entry, so tools_ must
 * keep the registry's numbering. Parameters and working directory pass through ExpandToolMacros at
 * the moment of the click. RemoveToolbar finds the tool actions by category and name prefix, not
 * by stored pointers.
 */
#include "addin/enhancements/QVToolbar.h"

#include <sys/stat.h>

#include "addin/core/QVOTALib.h"
#include "addin/core/QVStrLib.h"
#include "addin/enhancements/QVToolbarCfg.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/Shell.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ProgramIcon.h"
#include "platform/streaming/TypInfo.h"

namespace qv {

QV_CLASS_IMPL(TToolParam, TPersistent)
QV_CLASS_IMPL(TQVToolbarExpert, TCustomQVEnhExpert)

namespace {

constexpr const char* kToolbarName = "Toolsbar";
constexpr const char* kViewCommandName = "ViewToolsbarCommand";

bool IsFile(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The parts of a file name the macros give.
std::string PathPart(const std::string& f) {
    // Keeps the closing slash: C:\src\Unit1.pas gives C:\src\, and a bare file name gives an empty
    // string. Both kinds of slash count as separators.
    size_t slash = f.find_last_of("/\\");
    return slash == std::string::npos ? "" : f.substr(0, slash + 1);
}
std::string NamePart(const std::string& f) {
    size_t slash = f.find_last_of("/\\");
    return slash == std::string::npos ? f : f.substr(slash + 1);
}
std::string ExtPart(const std::string& f) {
    std::string name = NamePart(f);
    // Searches the name alone, so a dot in a folder name is not taken for an extension. The dot
    // belongs to the result: Unit1.pas gives .pas.
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? "" : name.substr(dot);
}
std::string NameOnlyPart(const std::string& f) {
    std::string name = NamePart(f);
    // Unit1.pas has 9 characters and .pas has 4, so the first 5 remain: Unit1.
    return name.substr(0, name.size() - ExtPart(f).size());
}

// Compares without regard to case, but word itself must be given in upper case. The character
// after it must not continue an identifier, so $SAVE does not match the start of $SAVEALL or
// $SAVED.
bool MacroAt(const std::string& text, size_t at, const char* word) {
    const size_t n = std::char_traits<char>::length(word);
    if (UpperCase(text.substr(at, n)) != word) return false;
    const size_t after = at + n;
    return after >= text.size() || !(std::isalnum(static_cast<unsigned char>(text[after])) || text[after] == '_');
}

// The argument of "$NAME(...)" starting at the "(" at `open`, nesting
// allowed; npos for an unclosed one.
size_t CloseOf(const std::string& text, size_t open) {
    // Depth returns to 0 at the bracket that matches the first one: in $PATH($NAME(x)) the search
    // from 5 passes 13 and stops at 14.
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        else if (text[i] == ')' && --depth == 0) return i;
    }
    return std::string::npos;
}

}  // namespace

// --- TToolParam ---------------------------------------------------------------
void TToolParam::SetPath(const std::string& path) {
    path_ = path;
    // A path with no file behind it leaves icon_ as it was.
    if (IsFile(path)) LoadProgramIcon(path, icon_);
}

void TToolParam::SetTitle(const std::string& title) { title_ = RemoveText(title, "&"); }

bool TToolParam::Valid() const { return IsFile(path_); }

// --- macros ---------------------------------------------------------------------
std::string ExpandToolMacros(const std::string& text) {
    using TPart = std::string (*)(const std::string&);
    static const std::pair<const char*, TPart> kFileMacros[] = {
        {"$PATH", &PathPart}, {"$NAMEONLY", &NameOnlyPart}, {"$NAME", &NamePart}, {"$EXT", &ExtPart}};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '$') {
            out += text[i++];
            continue;
        }
        if (MacroAt(text, i, "$EDNAME")) {
            out += GetCurrentFileName();
            i += 7;
            continue;
        }
        // Expanding has a side effect here: the files are saved at once, and so before ToolExecute
        // starts the program. Calling this function just to show the text would save them too.
        if (MacroAt(text, i, "$SAVEALL")) {
            if (auto services = Supports<IOTAModuleServices>(BorlandIDEServices)) services->SaveAll();
            i += 8;
            continue;
        }
        if (MacroAt(text, i, "$SAVE")) {
            if (auto module = CurrentModule()) module->Save(false, true);
            i += 5;
            continue;
        }
        bool done = false;
        for (const auto& [word, part] : kFileMacros) {
            const size_t n = std::char_traits<char>::length(word);
            if (UpperCase(text.substr(i, n)) != word || i + n >= text.size() || text[i + n] != '(') continue;
            const size_t close = CloseOf(text, i + n);
            // An unclosed bracket ends the search; the $ is copied below and the scan goes on
            // behind it, so macros further on still expand.
            if (close == std::string::npos) break;
            // The argument is expanded first, so the part is cut from the final name. For
            // $PATH($NAME(x)) the inner text starts at 6 and has 14 - 0 - 5 - 1 = 8 characters,
            // $NAME(x).
            out += part(ExpandToolMacros(text.substr(i + n + 1, close - i - n - 1)));
            i = close + 1;
            done = true;
            break;
        }
        if (!done) out += text[i++];
    }
    return out;
}

// --- TQVToolbarExpert ---------------------------------------------------------------
TQVToolbarExpert::~TQVToolbarExpert() {
    // The tool bar, its actions and the view command run this library's
    // code: they go with it.
    try {
        // An exception must not leave the destructor, as that would end the program.
        RemoveToolbar();
    } catch (const std::exception&) {
    }
}

TCustomForm* TQVToolbarExpert::GetConfigForm(TComponent* owner) {
    TFormToolbar* page = TFormToolbar::Create(owner);
    page->ckbActive->SetChecked(Active);
    configPage_.reset(page);
    return page;
}

void TQVToolbarExpert::LoadSettings() {
    TRegIniFile ini(GetSettingsKey());
    Active = ini.ReadBool(GetSectionName(), "InstallToolsbar", false);
    if (Active && !TOTA::GetToolBar(kToolbarName) && CreateToolbar()) CreateButtons();
}

void TQVToolbarExpert::SaveSettings() {
    if (TFormToolbar* page = configPage_.get()) Active = page->ckbActive->Checked();
    {
        TRegIniFile ini(GetSettingsKey());
        ini.WriteBool(GetSectionName(), "InstallToolsbar", Active);
    }
    const bool present = TOTA::GetToolBar(kToolbarName) != nullptr;
    if (Active && !present) {
        if (CreateToolbar()) CreateButtons();
    } else if (!Active && present) {
        RemoveToolbar();
    }
}

bool TQVToolbarExpert::CreateToolbar() {
    TToolBar* standard = TOTA::GetToolBar("StandardToolBar");
    if (!standard) return false;
    // Owner, parent, docking handlers and size limits come from the standard bar, so that the new
    // one docks in the same way.
    auto* bar = new TToolBar(standard->Owner());
    toolbar_.reset(bar);
    bar->SetName(kToolbarName);
    bar->SetCaption(kToolbarName);
    bar->OnGetSiteInfo = standard->OnGetSiteInfo;
    bar->OnStartDock = standard->OnStartDock;
    bar->OnEndDock = standard->OnEndDock;
    bar->Constraints.MinHeight = standard->Constraints.MinHeight;
    bar->Constraints.MinWidth = standard->Constraints.MinWidth;
    bar->DockSite = standard->DockSite;
    // Copied by property name through the type information, and skipped where the standard bar has
    // no such property.
    for (const char* name : {"DragKind", "DragMode"})
        if (GetPropInfo(standard, name)) SetOrdProp(bar, name, GetOrdProp(standard, name));
    bar->PopupMenu.reset(standard->PopupMenu.get());
    bar->ShowHint = standard->ShowHint;
    bar->ShowCaptions = standard->ShowCaptions;
    bar->SetParent(standard->Parent());
    bar->Images.reset(standard->Images.get());
    bar->SetVisible(true);

    TCustomForm* mainForm = Application() ? Application()->MainForm : nullptr;
    auto* standardView = mainForm ? dynamic_cast<TContainedAction*>(mainForm->FindComponent("ViewStandardCommand")) : nullptr;
    // The view command is optional: without the standard one as a model the bar is still created
    // and the result is true.
    if (standardView) {
        auto* view = new TAction(mainForm);
        view->SetActionList(standardView->ActionList());
        view->SetName(kViewCommandName);
        view->SetCaption(kToolbarName);
        view->Category = "View";
        view->OnExecute = Bind<&TQVToolbarExpert::ViewExecute>(this);
        view->OnUpdate = Bind<&TQVToolbarExpert::ViewUpdate>(this);
        viewCommand_.reset(view);
    }
    return true;
}

void TQVToolbarExpert::CreateButtons() {
    // Cleared before the early returns, so a missing or unreadable count leaves no old entries.
    tools_.clear();
    TToolBar* bar = toolbar_.get();
    if (!bar) return;
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(GetBaseRegistryKey() + "\\Transfer") || !reg.ValueExists("Count")) return;
    int count = 0;
    switch (reg.GetDataType("Count")) {
        case rdString:
            // A count that is no number stands for no entries.
            if (!TryStrToInt(Trim(reg.ReadString("Count")), count)) return;
            break;
        case rdInteger:
            count = reg.ReadInteger("Count");
            break;
        default:
            return;
    }
    TCustomForm* appBuilder = GetAppBuilder();
    TCustomActionList* actions = TOTA::GetActionList();
    TCustomImageList* images = TOTA::GetImageList();
    for (int i = 0; i < count; ++i) {
        auto value = [&](const char* name) {
            // Entries are numbered from 0, such as Path0 and Title0. A missing or integer value
            // reads as an empty string.
            const std::string key = name + std::to_string(i);
            return reg.ValueExists(key) && reg.GetDataType(key) != rdInteger ? reg.ReadString(key) : std::string();
        };
        auto tool = std::make_unique<TToolParam>();
        tool->Params = value("Params");
        tool->SetPath(value("Path"));
        tool->SetTitle(value("Title"));
        tool->WorkingDir = value("WorkingDir");
        const bool valid = tool->Valid();
        TIcon icon;
        icon.Assign(tool->Icon());
        // Entries without a program file are stored too, so that index and Tag agree: with three
        // entries and the second one's file missing, tools_ holds three and the buttons carry 0
        // and 2.
        tools_.push_back(std::move(tool));
        if (!valid) continue;
        auto* action = new TAction(appBuilder);
        // RemoveToolbar recognises these actions by this name prefix and the category set below;
        // change them together.
        action->SetName("Tools" + std::to_string(i));
        action->SetCaption(tools_.back()->Title());
        action->SetHint(tools_.back()->Title());
        if (images && !icon.Empty()) action->SetImageIndex(images->AddIcon(icon));
        action->Category = "Quorvel";
        action->OnExecute = Bind<&TQVToolbarExpert::ToolExecute>(this);
        action->OnUpdate = Bind<&TQVToolbarExpert::ToolUpdate>(this);
        action->SetActionList(actions);
        action->Tag = i;
        action->SetVisible(true);
        auto* button = new TToolButton(bar);
        button->SetParent(bar);
        button->SetAction(action);
        button->SetVisible(true);
    }
}

void TQVToolbarExpert::RemoveToolbar() {
    TToolBar* bar = toolbar_.get();
    if (!bar) return;
    if (TAction* view = viewCommand_.get()) {
        // The handlers point into this object, so they are cleared before the action is taken
        // apart.
        view->OnExecute = nullptr;
        view->OnUpdate = nullptr;
        view->SetActionList(nullptr);
        delete view;
    }
    bar->Hide();
    bar->SetParent(nullptr);
    if (TComponent* owner = bar->Owner()) owner->RemoveComponent(bar);
    if (TCustomActionList* actions = TOTA::GetActionList()) {
        // Runs backwards because taking an action out of the list shifts the later ones down.
        for (int i = actions->ActionCount() - 1; i >= 0; --i) {
            TContainedAction* action = actions->Actions(i);
            if (action->Category != "Quorvel" || action->Name().rfind("Tools", 0) != 0) continue;
            action->OnExecute = nullptr;
            action->OnUpdate = nullptr;
            action->SetActionList(nullptr);
            delete action;
        }
    }
    tools_.clear();
    delete bar;
}

void TQVToolbarExpert::ToolExecute(TObject* sender) {
    auto* action = dynamic_cast<TComponent*>(sender);
    if (!action || action->Tag < 0 || size_t(action->Tag) >= tools_.size()) return;
    const TToolParam& tool = *tools_[size_t(action->Tag)];
    ShellExecute("open", tool.Path(), ExpandToolMacros(tool.Params), ExpandToolMacros(tool.WorkingDir), SW_SHOWNORMAL);
}

void TQVToolbarExpert::ToolUpdate(TObject* sender) {
    auto* action = dynamic_cast<TCustomAction*>(sender);
    if (!action) return;
    const bool known = action->Tag >= 0 && size_t(action->Tag) < tools_.size();
    // Looks at the disk on each update, so the button greys out when the program vanishes and
    // works again when it returns.
    action->SetEnabled(known && tools_[size_t(action->Tag)]->Valid());
}

void TQVToolbarExpert::ViewExecute(TObject*) {
    if (TToolBar* bar = TOTA::GetToolBar(kToolbarName)) bar->SetVisible(!bar->Visible());
}

void TQVToolbarExpert::ViewUpdate(TObject* sender) {
    auto* action = dynamic_cast<TCustomAction*>(sender);
    TToolBar* bar = TOTA::GetToolBar(kToolbarName);
    if (action) action->SetChecked(bar && bar->Visible());
}

void QVToolbar_Initialization() { RegisterIDEEnhancement(Intf<IInterface>(new TQVToolbarExpert)); }

void QVToolbar_Finalization() {}

}  // namespace qv
