/*
 * Holds the open modules and takes them through opening, saving and closing. Opening looks for an
 * already open module, reads the file, lets the notifiers refuse, then lists the new module, shows
 * it, makes it current and announces it. modules_ owns the modules in opening order, byName_ finds
 * them by lower-cased full name through raw pointers, and both must change together. The counter
 * opening_ tells an outermost open from a nested one, which decides whether a desktop file is
 * loaded. Editing commands act on the top view of the first edit window.
 */
#include "host/HostModuleServices.h"

#include <algorithm>
#include <filesystem>

#include "host/Host.h"
#include "host/HostFileMenu.h"
#include "host/HostServices.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

namespace {

// The result keeps its dot: "Unit1.PAS" gives ".pas", and a name without extension gives "". The
// cast to unsigned char is needed because tolower is undefined for negative char values.
std::string LowerExtension(const std::string& fileName) {
    std::string ext = std::filesystem::path(fileName).extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::string WithExtension(const std::string& fileName, const std::string& ext) {
    return std::filesystem::path(fileName).replace_extension(ext).string();
}

// With the error_code overload an unreadable or missing path simply counts as no file; nothing is
// thrown.
bool IsFile(const std::string& fileName) {
    std::error_code ec;
    return std::filesystem::is_regular_file(fileName, ec);
}

// The full path of a name given relative to the current folder.
std::string FullFileName(const std::string& fileName) {
    // A name starting with '/' is taken as complete. Others are expanded against the current
    // folder and normalized once more, so different spellings of a path can meet in the same
    // byName_ key.
    std::string name = NormalizeProjectPath(fileName);
    if (!name.empty() && name[0] == '/') return name;
    std::error_code ec;
    return NormalizeProjectPath(ExpandProjectPath(name, std::filesystem::current_path(ec).string()));
}

// Finds the form file next to a unit, in the letter case it has on disk.
std::string FormFileOf(const std::string& unitFile) {
    // Just these three spellings are tried, in this order; the empty result tells OpenUnit that
    // the unit has no form.
    for (const char* ext : {".dfm", ".DFM", ".Dfm"}) {
        std::string dfm = WithExtension(unitFile, ext);
        if (IsFile(dfm)) return dfm;
    }
    return "";
}

}  // namespace

// The actions are looked up by name once, so the main form and the editor action lists must
// already hold them. Absent ones are skipped.
THostModuleServices::THostModuleServices(THostIDE& host) : host_(host) {
    if (TForm* main = host_.AppBuilder()) {
        if (auto* undo = dynamic_cast<TBasicAction*>(main->FindComponent("EditUndoCommand"))) {
            undo->OnExecute = Bind<&THostModuleServices::UndoExecute>(this);
            undo->OnUpdate = Bind<&THostModuleServices::UndoUpdate>(this);
        }
        if (auto* redo = dynamic_cast<TBasicAction*>(main->FindComponent("EditRedoCommand"))) {
            redo->OnExecute = Bind<&THostModuleServices::RedoExecute>(this);
            redo->OnUpdate = Bind<&THostModuleServices::RedoUpdate>(this);
        }
        if (auto* selectAll = dynamic_cast<TBasicAction*>(main->FindComponent("EditSelectAllCommand")))
            selectAll->OnExecute = Bind<&THostModuleServices::SelectAllExecute>(this);
    }
    if (TComponent* lists = host_.EditorActionLists())
        if (auto* newWindow = dynamic_cast<TBasicAction*>(lists->FindComponent("ecNewEditWindow")))
            newWindow->OnExecute = Bind<&THostModuleServices::NewEditWindowExecute>(this);
}

void THostModuleServices::SelectAllExecute(TObject*) {
    THostSourceEditor* editor = TopEditor();
    if (!editor) return;
    const int lines = editor->Buffer().LineCount();
    editor->SetBlockType(btNonInclusive);
    editor->SetBlockBegin({1, 1});
    const size_t end = editor->Buffer().Text().size();
    // Edit positions count from 1, so the block starts at {1, 1}; the offset equal to the text's
    // size lies just behind the last character, which brings that character into the block.
    editor->SetBlockEnd(editor->OffsetToEditPos(end));
    editor->SetBlockVisible(lines > 0);
}

void THostModuleServices::NewEditWindowExecute(TObject*) {
    if (THostSourceEditor* editor = TopEditor()) NewEditWindow(*editor);
}

// Modules are handed out as counted interfaces and may outlive this object, so each is detached
// first. byName_ is emptied before modules_ because its raw pointers would otherwise dangle.
THostModuleServices::~THostModuleServices() {
    for (auto& module : modules_) module->Detach();
    byName_.clear();
    modules_.clear();
    current_.reset();
    windows_.clear();
}

void* THostModuleServices::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IOTAModuleServices, IOTAEditorServices>(this, iid)) return p;
    return TInterfacedObject::QueryInterface(iid);
}

Intf<IOTAModule> THostModuleServices::GetModule(int index) { return Intf<IOTAModule>(Module(index)); }

// An index out of range gives nil, which GetModule passes on as an empty interface.
THostModule* THostModuleServices::Module(int index) const {
    return index >= 0 && index < int(modules_.size()) ? modules_[size_t(index)].get() : nullptr;
}

// Letter case is ignored unless it decides between modules. With "/p/Unit1.pas" and "/p/unit1.pas"
// open, "/p/unit1.pas" returns its exact match, while "/p/UNIT1.pas" fits both and throws. A
// single match that differs in case is accepted.
THostModule* THostModuleServices::FindHostModule(const std::string& fileName) const {
    if (fileName.empty()) return nullptr;
    const std::string full = FullFileName(fileName);
    const auto [first, last] = byName_.equal_range(LowerCase(full));
    THostModule* found = nullptr;
    int matches = 0;
    for (auto it = first; it != last; ++it) {
        if (it->second->GetFileName() == full) return it->second;
        found = it->second;
        ++matches;
    }
    if (matches < 2) return found;
    std::vector<std::string> names;
    // Collects the names in opening order for the message. Both at() calls rely on byName_
    // agreeing with the modules' present names.
    for (auto& module : modules_)
        if (SameText(module->GetFileName(), full)) names.push_back(module->GetFileName());
    throw Exception("The file name " + full + " matches two open modules, " + names.at(0) + " and " + names.at(1));
}

// Call this after the module has taken its new name: the entry is found under oldName and filed
// again under what GetFileName returns now. Without it, FindHostModule would go on finding the
// module under the old name.
void THostModuleServices::ModuleRenamed(THostModule* module, const std::string& oldName) {
    const auto [first, last] = byName_.equal_range(LowerCase(oldName));
    for (auto it = first; it != last; ++it)
        if (it->second == module) {
            // Erasing invalidates the iterator, so the method returns right after adding the new
            // entry instead of continuing the loop.
            byName_.erase(it);
            byName_.emplace(LowerCase(module->GetFileName()), module);
            return;
        }
}

Intf<IOTAModule> THostModuleServices::FindModule(const std::string& fileName) {
    return Intf<IOTAModule>(FindHostModule(fileName));
}

// A true result from the notifiers means refusal when the code is ofnFileOpening or
// ofnFileClosing; the callers then stop. For the other codes the result is not used here.
bool THostModuleServices::NotifyFile(TOTAFileNotification code, const std::string& fileName) {
    if (code == ofnFileOpened && host_.FileMenu()) host_.FileMenu()->Opened(fileName);
    return host_.Services().NotifyFile(code, fileName);
}

// The option is compared as text: "-1" is on, and any other value or missing options count as off.
bool THostModuleServices::AutoSaveDesktop() {
    auto options = host_.Services().GetEnvironmentOptions();
    return options && options->GetOptionValue("AutoSaveDesktop") == "-1";
}

std::string THostModuleServices::DesktopFileName(const std::string& fileName) { return WithExtension(fileName, ".dsk"); }

// Returns an empty interface when a notifier refuses the file. An open module is shown and
// returned without being read again.
Intf<IOTAModule> THostModuleServices::OpenModule(const std::string& fileName) {
    std::string full = FullFileName(fileName);
    if (LowerExtension(full) == ".dfm") {
        // A form file opens its unit.
        const std::string unit = WithExtension(full, ".pas");
        // The switch happens only when the unit exists; a form file on its own goes on to OpenUnit
        // and opens as text.
        if (IsFile(unit)) full = unit;
    }
    if (THostModule* open = FindHostModule(full)) {
        open->Show();
        return Intf<IOTAModule>(open);
    }
    // Counts nested opens and, through the destructor, counts back down when an exception leaves
    // the method. A project opened directly sees opening_ at 1 and loads its desktop; one opened
    // by its group sees 2 and leaves that to the group.
    struct TNesting {
        int& n;
        explicit TNesting(int& count) : n(count) { ++n; }
        ~TNesting() { --n; }
    } nesting(opening_);
    const std::string ext = LowerExtension(full);
    THostModule* module = nullptr;
    // Groups and projects are told by extension; everything else, known or not, opens as a unit.
    if (ext == ".bpg") module = OpenProjectGroup(full);
    else if (ext == ".dpr" || ext == ".dpk") module = OpenProject(full);
    else module = OpenUnit(full);
    return Intf<IOTAModule>(module);
}

// Skips the choice by extension: a .dpr or .dfm that is not open yet opens here as plain source in
// a unit module, without project handling or a desktop.
Intf<IOTAModule> THostModuleServices::OpenSourceFile(const std::string& fileName) {
    const std::string full = FullFileName(fileName);
    if (THostModule* open = FindHostModule(full)) {
        open->Show();
        return Intf<IOTAModule>(open);
    }
    // Counted here too, because CloseModule writes no desktop for a lone project while an open is
    // running.
    struct TNesting {
        int& n;
        explicit TNesting(int& count) : n(count) { ++n; }
        ~TNesting() { --n; }
    } nesting(opening_);
    return Intf<IOTAModule>(OpenUnit(full));
}

// The one place that lists a module. modules_ takes the reference that keeps it alive, and byName_
// holds just the pointer.
void THostModuleServices::AddModule(const Intf<THostModule>& module) {
    modules_.push_back(module);
    byName_.emplace(LowerCase(module->GetFileName()), module.get());
}

// A source without a view gets one in the main edit window; otherwise its first view comes
// forward. A module without a source editor, such as a project group, shows nothing.
void THostModuleServices::ShowEditorOf(THostModule* module) {
    if (THostSourceEditor* source = module->SourceEditor()) {
        if (source->GetEditViewCount() == 0) source->OpenView(MainEditWindow());
        else source->View(0)->Window()->ShowPage(source->View(0));
    }
}

THostModule* THostModuleServices::OpenUnit(const std::string& fileName) {
    // The text is read before the notifiers are asked, so a read that throws leaves nothing
    // announced or listed.
    const std::string text = ReadProjectFileText(fileName);
    if (NotifyFile(ofnFileOpening, fileName)) return nullptr;
    Intf<THostModule> module(new THostModule(this, THostModuleKind::Unit, fileName));
    module->AddEditor(Intf<IOTAEditor>(new THostSourceEditor(module.get(), fileName, text)));
    const std::string dfm = FormFileOf(fileName);
    // Without a registered factory, or when it returns nothing, the unit opens with its source
    // alone. This runs before AddModule, so a form file that throws leaves no half-built module in
    // the list.
    if (!dfm.empty() && FormEditorFactory())
        if (Intf<IOTAFormEditor> form = FormEditorFactory()(*module, dfm)) module->AddEditor(Intf<IOTAEditor>(form));
    AddModule(module);
    ShowEditorOf(module.get());
    current_ = module;
    // Announced last, when notifiers can already find the module by name and see it as current.
    NotifyFile(ofnFileOpened, fileName);
    return module.get();
}

THostModule* THostModuleServices::OpenProject(const std::string& fileName) {
    const std::string text = ReadProjectFileText(fileName);
    // Parsing comes before the notification for the same reason as reading: a malformed project
    // fails before anyone hears of it.
    const ProjectDescription description = ParseProjectSource(text, fileName);
    if (NotifyFile(ofnFileOpening, fileName)) return nullptr;
    Intf<THostProject> project(new THostProject(this, description));
    project->AddEditor(Intf<IOTAEditor>(new THostSourceEditor(project.get(), fileName, text)));
    AddModule(Intf<THostModule>(project.get()));
    ShowEditorOf(project.get());
    current_ = Intf<THostModule>(project.get());
    NotifyFile(ofnFileOpened, fileName);
    if (opening_ == 1) LoadDesktop(DesktopFileName(fileName));
    return project.get();
}

THostModule* THostModuleServices::OpenProjectGroup(const std::string& fileName) {
    const ProjectGroupDescription description = ReadProjectGroupFile(fileName);
    // Every project must read before anything opens.
    for (const ProjectGroupEntry& entry : description.Projects)
        if (!FindHostModule(entry.FileName)) ReadProjectFile(entry.FileName);
    if (NotifyFile(ofnFileOpening, fileName)) return nullptr;
    Intf<THostProjectGroup> group(new THostProjectGroup(this, fileName));
    AddModule(Intf<THostModule>(group.get()));
    current_ = Intf<THostModule>(group.get());
    NotifyFile(ofnFileOpened, fileName);
    // Each project goes through OpenModule, which raises opening_ to 2 and so keeps its own
    // desktop from loading. Projects already open are reused and join the group as they are.
    for (const ProjectGroupEntry& entry : description.Projects) {
        Intf<IOTAModule> module = OpenModule(entry.FileName);
        if (auto project = Supports<IOTAProject>(module)) group->AddProject(project);
    }
    // Opening the projects left the last one current; the group's active project takes that place
    // now.
    if (auto active = group->GetActiveProject()) {
        if (THostModule* m = FindHostModule(active->GetFileName())) SetCurrent(m);
    }
    // Comes after the projects, so that units the desktop lists open on top of a complete group.
    if (opening_ == 1) LoadDesktop(DesktopFileName(fileName));
    return group.get();
}

void THostModuleServices::RemoveModule(THostModule* module) {
    auto it = std::find_if(modules_.begin(), modules_.end(), [&](const Intf<THostModule>& m) { return m.get() == module; });
    if (it == modules_.end()) return;
    // Holds a reference across the removal; without it, erasing the list entry could free the
    // module that the lines below still use.
    Intf<THostModule> keep = *it;
    modules_.erase(it);
    const auto [first, last] = byName_.equal_range(LowerCase(module->GetFileName()));
    for (auto named = first; named != last; ++named)
        if (named->second == module) {
            byName_.erase(named);
            break;
        }
    // When the current module goes, the one opened last among those remaining takes over, or none
    // when the list is empty.
    if (current_.get() == module) current_ = modules_.empty() ? nullptr : modules_.back();
    // Detached once neither list names the module any more, so lookups made meanwhile cannot
    // return it.
    keep->Detach();
    if (current_) ShowEditorOf(current_.get());
}

// False means the module is not open or a notifier refused. Refusal by one project of a group
// keeps the group open, but projects closed before it stay closed.
bool THostModuleServices::CloseModule(THostModule* module) {
    if (!module) return false;
    auto it = std::find_if(modules_.begin(), modules_.end(), [&](const Intf<THostModule>& m) { return m.get() == module; });
    if (it == modules_.end()) return false;
    Intf<THostModule> keep = *it;
    if (module->Kind() == THostModuleKind::ProjectGroup) {
        auto* group = dynamic_cast<THostProjectGroup*>(module);
        // Written while the group's units and projects are still listed, since the desktop is made
        // from modules_.
        if (AutoSaveDesktop()) SaveDesktop();
        // Counts down so that a project dropping out of the group while closing does not shift
        // those still to come.
        for (int i = group->GetProjectCount() - 1; i >= 0; --i)
            if (THostModule* project = FindHostModule(group->GetProject(i)->GetFileName()))
                if (!CloseModule(project)) return false;
        if (NotifyFile(ofnFileClosing, module->GetFileName())) return false;
        group->ClearProjects();
    } else {
        // Skipped while an open is running, because the module list is then in flux and would give
        // an incomplete desktop.
        if (module->Kind() == THostModuleKind::Project && AutoSaveDesktop() && opening_ == 0) {
            // A project on its own keeps its desktop; in a group the group's does.
            bool inGroup = false;
            for (auto& m : modules_)
                if (auto* g = dynamic_cast<THostProjectGroup*>(m.get()))
                    for (int i = 0; i < g->GetProjectCount(); ++i)
                        inGroup = inGroup || g->GetProject(i).get() == static_cast<IOTAProject*>(dynamic_cast<THostProject*>(module));
            if (!inGroup) WriteDesktop(DesktopFileName(module->GetFileName()));
        }
        if (NotifyFile(ofnFileClosing, module->GetFileName())) return false;
    }
    RemoveModule(module);
    return true;
}

bool THostModuleServices::CloseAll() {
    // Groups first (with their projects), then the rest, newest first.
    for (;;) {
        // The search starts over after each group, because closing one also removes its projects
        // and invalidates iterators into modules_.
        auto group = std::find_if(modules_.begin(), modules_.end(),
                                  [](const Intf<THostModule>& m) { return m->Kind() == THostModuleKind::ProjectGroup; });
        if (group == modules_.end()) break;
        if (!CloseModule(group->get())) return false;
    }
    // Each successful close shortens the list, which ends the loop; the first refusal stops it and
    // leaves the remaining modules open.
    while (!modules_.empty())
        if (!CloseModule(modules_.back().get())) return false;
    return true;
}

bool THostModuleServices::SaveAll() {
    bool ok = true;
    // The copy holds references, so the loop stays valid even if saving changes modules_.
    auto snapshot = modules_;
    // Save stands left of &&, so the remaining modules are still saved after one has failed.
    for (auto& module : snapshot) ok = module->Save(false, false) && ok;
    // The desktop is saved with the project.
    if (AutoSaveDesktop()) SaveDesktop();
    return ok;
}

void THostModuleServices::SaveDesktop() {
    // The desktop belongs to the group when one is open, else to the project.
    for (auto& module : modules_)
        if (module->Kind() == THostModuleKind::ProjectGroup) {
            WriteDesktop(DesktopFileName(module->GetFileName()));
            return;
        }
    for (auto& module : modules_)
        if (module->Kind() == THostModuleKind::Project) {
            WriteDesktop(DesktopFileName(module->GetFileName()));
            return;
        }
}

// The desktop file: [Modules] Count and Module<i> (the open units, in
// order), and per unit a section Module<i> with its cursor and bookmarks
// (Bookmark<id>=CharIndex,Line).  The host writes the file anew; then the
// IDE notifiers hear of the save and may add sections of their own.
void THostModuleServices::WriteDesktop(const std::string& desktopFile) {
    try {
        TMemIniFile ini(desktopFile);
        // Drops what the ini object loaded from the existing file; otherwise sections of units
        // closed since then would survive.
        ini.SetText("");
        int count = 0;
        for (auto& module : modules_) {
            if (module->Kind() != THostModuleKind::Unit) continue;
            // Numbers units alone, without gaps for skipped projects and groups. LoadDesktop
            // depends on this, as it stops at the first number without a name.
            const std::string section = "Module" + std::to_string(count);
            ini.WriteString("Modules", section, module->GetFileName());
            if (THostSourceEditor* source = module->SourceEditor(); source && source->View(0)) {
                THostEditView* view = source->View(0);
                ini.WriteInteger(section, "CursorLine", view->GetCursorPos().Line);
                ini.WriteInteger(section, "CursorCol", view->GetCursorPos().Col);
                for (int id = 0; id < THostEditView::BookmarkCount; ++id) {
                    const TOTACharPos pos = view->GetBookmarkPos(id);
                    if (pos.Line != 0 || pos.CharIndex != 0)
                        ini.WriteString(section, "Bookmark" + std::to_string(id),
                                        std::to_string(pos.CharIndex) + "," + std::to_string(pos.Line));
                }
            }
            ++count;
        }
        ini.WriteInteger("Modules", "Count", count);
        ini.UpdateFile();
    } catch (const std::exception& e) {
        // A failed write is reported, not thrown, so closing or saving carries on; the notifiers
        // are not told of a save that did not happen.
        host_.Report("The desktop file " + desktopFile + " cannot be written: " + e.what());
        return;
    }
    NotifyFile(ofnProjectDesktopSave, desktopFile);
}

// Opens the units the desktop file lists and puts their cursors and
// bookmarks back; then the IDE notifiers hear of the load.  A unit that
// cannot be opened is reported and left out.
void THostModuleServices::LoadDesktop(const std::string& desktopFile) {
    if (IsFile(desktopFile)) {
        try {
            TMemIniFile ini(desktopFile);
            // Limits a damaged Count: a negative one becomes 0, and a huge one cannot keep the
            // loop going without end.
            const int count = std::clamp(ini.ReadInteger("Modules", "Count", 0), 0, 100000);
            for (int i = 0; i < count; ++i) {
                const std::string section = "Module" + std::to_string(i);
                const std::string fileName = ini.ReadString("Modules", section, "");
                if (fileName.empty()) break;
                THostModule* module = nullptr;
                try {
                    module = FindHostModule(fileName);
                    // Looks the unit up again after opening, since a notifier may have refused it;
                    // module then stays nil and its cursor and bookmarks are skipped.
                    if (!module) OpenModule(fileName);
                    module = FindHostModule(fileName);
                } catch (const std::exception& e) {
                    host_.Report("The desktop file " + desktopFile + " names " + fileName + ", which cannot be opened: " +
                                 e.what());
                }
                THostSourceEditor* source = module ? module->SourceEditor() : nullptr;
                THostEditView* view = source ? source->View(0) : nullptr;
                if (!view) continue;
                for (int id = 0; id < THostEditView::BookmarkCount; ++id) {
                    TStringList pos;
                    pos.SetCommaText(ini.ReadString(section, "Bookmark" + std::to_string(id), ""));
                    int charIndex = 0, line = 0;
                    // A bookmark that was never saved reads as "", which does not split into two
                    // fields and is passed over.
                    if (pos.Count() != 2 || !TryStrToInt(pos.Strings(0), charIndex) || !TryStrToInt(pos.Strings(1), line) ||
                        charIndex < 0 || charIndex > 32767 || line < 1)
                        continue;
                    view->SetCursorPos({int16_t(charIndex + 1), line});
                    view->BookmarkRecord(id);
                }
                // Has to follow the bookmarks, which moved the cursor. Missing values default to
                // 1, and values below 1 are raised to 1.
                const int line = ini.ReadInteger(section, "CursorLine", 1), col = ini.ReadInteger(section, "CursorCol", 1);
                view->SetCursorPos({int16_t(std::clamp(col, 1, 32767)), std::max(line, 1)});
            }
        } catch (const std::exception& e) {
            host_.Report("The desktop file " + desktopFile + " cannot be read: " + e.what());
        }
    }
    try {
        // Sent even when there is no desktop file. An exception from a notifier is reported here,
        // so it does not undo the opening of the project.
        NotifyFile(ofnProjectDesktopLoad, desktopFile);
    } catch (const std::exception& e) {
        host_.Report("Loading the desktop " + desktopFile + " failed: " + e.what());
    }
}

// A module that is not in the list is ignored. Unlike ShowEditorOf, this opens no view for a
// source that has none.
void THostModuleServices::SetCurrent(THostModule* module) {
    auto it = std::find_if(modules_.begin(), modules_.end(), [&](const Intf<THostModule>& m) { return m.get() == module; });
    if (it == modules_.end()) return;
    current_ = *it;
    if (THostSourceEditor* source = module->SourceEditor(); source && source->GetEditViewCount() > 0)
        source->View(0)->Window()->ShowPage(source->View(0));
}

// Creates the first window on first use. It stays at the front of windows_, where TopEditor and
// GetTopView look.
Intf<THostEditWindow> THostModuleServices::MainEditWindow() {
    if (windows_.empty())
        windows_.emplace_back(new THostEditWindow(nullptr, host_.ActionList(), 0));
    return windows_.front();
}

THostEditView* THostModuleServices::NewEditWindow(THostSourceEditor& editor) {
    // Makes sure the main window exists first; otherwise the new one would take the front place
    // and number 0. The first extra window gets number 1.
    MainEditWindow();
    windows_.emplace_back(new THostEditWindow(nullptr, host_.ActionList(), int(windows_.size())));
    return editor.OpenView(windows_.back());
}

// Nil when no window exists yet or the main window has no view; views in extra windows are not
// considered.
THostSourceEditor* THostModuleServices::TopEditor() const {
    if (windows_.empty()) return nullptr;
    THostEditView* view = windows_.front()->TopView();
    return view ? view->Editor() : nullptr;
}

Intf<IOTAEditView> THostModuleServices::GetTopView() {
    if (windows_.empty()) return nullptr;
    return Intf<IOTAEditView>(windows_.front()->TopView());
}

Intf<IOTASourceEditor> THostModuleServices::GetTopBuffer() { return Intf<IOTASourceEditor>(TopEditor()); }

// Refused while a writer is open on the buffer, as undoing would change the text beneath it. Redo
// follows the same rule.
bool THostModuleServices::Undo() {
    THostSourceEditor* editor = TopEditor();
    return editor && !editor->Buffer().WriterOpen() && editor->Buffer().Undo();
}

bool THostModuleServices::Redo() {
    THostSourceEditor* editor = TopEditor();
    return editor && !editor->Buffer().WriterOpen() && editor->Buffer().Redo();
}

void THostModuleServices::UndoExecute(TObject*) { Undo(); }
void THostModuleServices::RedoExecute(TObject*) { Redo(); }

// With no editor on top the action is disabled.
void THostModuleServices::UndoUpdate(TObject* sender) {
    THostSourceEditor* editor = TopEditor();
    if (auto* action = dynamic_cast<TCustomAction*>(sender)) action->SetEnabled(editor && editor->Buffer().CanUndo());
}

void THostModuleServices::RedoUpdate(TObject* sender) {
    THostSourceEditor* editor = TopEditor();
    if (auto* action = dynamic_cast<TCustomAction*>(sender)) action->SetEnabled(editor && editor->Buffer().CanRedo());
}

// --- THostToolServices -------------------------------------------------------------------
std::string THostToolServices::GetCurrentFile() {
    Intf<IOTAModule> module = modules_.CurrentModule();
    if (!module) return "";
    Intf<IOTAEditor> editor = module->GetCurrentEditor();
    // Falls back to the module's own file when it has no current editor.
    return editor ? editor->GetFileName() : module->GetFileName();
}

// Counts all open modules, projects and groups included; GetUnitName uses the same numbering.
int THostToolServices::GetUnitCount() { return modules_.GetModuleCount(); }

std::string THostToolServices::GetUnitName(int index) {
    Intf<IOTAModule> module = modules_.GetModule(index);
    return module ? module->GetFileName() : "";
}

// False covers both a refusal by a notifier, which gives an empty interface, and a thrown
// Exception. Exceptions of unrelated types pass through to the caller.
bool THostToolServices::OpenFile(const std::string& fileName) {
    try {
        return bool(modules_.OpenModule(fileName));
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace qv
