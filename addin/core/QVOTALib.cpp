/*
 * Finds objects in the IDE by querying the global BorlandIDEServices for one interface at a time,
 * then walking from modules to file editors, views, readers and writers. TOTA's lookups of the
 * current module, editor and designer raise when it is missing, while CurrentModule and
 * CurrentSourceEditor return nil, so the choice between them decides how a caller sees failure.
 * The help code at the end is the part that keeps state: ShowHelp loads the control library on
 * first use, and QVOTALib_Finalization closes its windows and unloads it.
 */
#include "addin/core/QVOTALib.h"

#include <dlfcn.h>

#include <memory>
#include <vector>

#include "addin/core/QVExpert.h"
#include "platform/rtl/Clipbrd.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "addin/sourcetools/QVPasParser.h"

namespace qv {

namespace {

const char* const kUnit = "QVOTALib";

// Each helper queries the global afresh and caches nothing. The result may be nil, so callers test
// or assert it before use.
Intf<IOTAModuleServices> ModuleServices() { return Supports<IOTAModuleServices>(BorlandIDEServices); }
Intf<IOTAEditorServices> EditorServices() { return Supports<IOTAEditorServices>(BorlandIDEServices); }
Intf<IOTAServices> Services() { return Supports<IOTAServices>(BorlandIDEServices); }
Intf<INTAServices> NTAServices() { return Supports<INTAServices>(BorlandIDEServices); }

// The first file editor of the module that supports I.
template <class I>
Intf<I> FirstEditorOf(const Intf<IOTAModule>& module) {
    // Accepting nil lets CurrentSourceEditor and CurrentFormEditor pass on CurrentModule's result
    // unchecked.
    if (!module) return nullptr;
    for (int i = 0; i < module->GetModuleFileCount(); ++i)
        if (auto found = Supports<I>(module->GetModuleFileEditor(i))) return found;
    return nullptr;
}

}  // namespace

// --- TOTA ---------------------------------------------------------------------------------
Intf<IOTAModule> TOTA::GetCurrentModule() {
    Intf<IOTAModule> module = CurrentModule();
    if (!module) throw Exception("Sorry, no Module available");
    return module;
}

// Returns nil when the module services are absent, unlike FindModuleByFileName, which asserts
// them.
Intf<IOTAModule> TOTA::FindModule(const std::string& fileName) {
    auto services = ModuleServices();
    return services ? services->FindModule(fileName) : nullptr;
}

Intf<IOTASourceEditor> TOTA::GetCurrentSourceEditor() {
    Intf<IOTAModule> module = GetCurrentModule();
    if (module->GetModuleFileCount() == 0) throw Exception("Sorry, no file module available");
    for (int i = 0; i < module->GetModuleFileCount(); ++i) {
        // Files are tried in index order and the first source editor wins, but a nil editor met on
        // the way raises at once.
        Intf<IOTAEditor> editor = module->GetModuleFileEditor(i);
        if (!editor) throw Exception("Sorry, no ModuleFileEditor available");
        if (auto source = Supports<IOTASourceEditor>(editor)) return source;
    }
    throw Exception("Sorry, no SourceEditor available");
}

// These forwards look up the current source editor on every call, so a start and an end set in two
// calls go to whichever editor is current at each moment.
TOTACharPos TOTA::GetBlockStart() { return GetCurrentSourceEditor()->GetBlockStart(); }
TOTACharPos TOTA::GetBlockAfter() { return GetCurrentSourceEditor()->GetBlockAfter(); }
void TOTA::SetBlockStart(const TOTACharPos& pos) { GetCurrentSourceEditor()->SetBlockStart(pos); }
void TOTA::SetBlockAfter(const TOTACharPos& pos) { GetCurrentSourceEditor()->SetBlockAfter(pos); }
int TOTA::GetEditViewCount() { return GetCurrentSourceEditor()->GetEditViewCount(); }

Intf<IOTAEditView> TOTA::GetEditView(int index) {
    Intf<IOTASourceEditor> editor = GetCurrentSourceEditor();
    if (editor->GetEditViewCount() == 0) throw Exception("Sorry, no EditView available");
    Intf<IOTAEditView> view = editor->GetEditView(index);
    if (!view) throw Exception("Sorry, no EditView available");
    return view;
}

Intf<IOTAFormEditor> TOTA::GetCurrentFormEditor() {
    Intf<IOTAModule> module = GetCurrentModule();
    for (int i = 0; i < module->GetModuleFileCount(); ++i) {
        Intf<IOTAEditor> editor = module->GetModuleFileEditor(i);
        if (!editor) throw Exception("Sorry, no ModuleFileEditor available");
        if (auto form = Supports<IOTAFormEditor>(editor)) return form;
    }
    throw Exception("Sorry, no FormEditor available");
}

Intf<INTAFormEditor> TOTA::GetNTAFormEditor() {
    auto native = Supports<INTAFormEditor>(GetCurrentFormEditor());
    if (!native) throw Exception("Sorry, no FormEditor available");
    return native;
}

Intf<IDesigner> TOTA::GetFormDesigner() {
    Intf<IDesigner> designer = GetNTAFormEditor()->GetFormDesigner();
    if (!designer) throw Exception("Sorry, no FormDesigner available");
    return designer;
}

TCustomActionList* TOTA::GetActionList() {
    auto services = NTAServices();
    return services ? services->GetActionList() : nullptr;
}

TCustomImageList* TOTA::GetImageList() {
    auto services = NTAServices();
    return services ? services->GetImageList() : nullptr;
}

TToolBar* TOTA::GetToolBar(const std::string& name) {
    auto services = NTAServices();
    return services ? services->GetToolBar(name) : nullptr;
}

int TOTA::GetBreakpointCount() {
    auto debugger = Supports<IOTADebuggerServices>(BorlandIDEServices);
    return debugger ? debugger->GetSourceBkptCount() : 0;
}

// The caller must keep the returned index for RemoveNotifier; -1 means there were no services to
// register with.
int TQVOTAServices::AddNotifier(const Intf<IOTAIDENotifier>& notifier) {
    auto services = Services();
    return services ? services->AddNotifier(notifier) : -1;
}

void TQVOTAServices::RemoveNotifier(int index) {
    if (auto services = Services()) services->RemoveNotifier(index);
}

int TQVOTAWizardServices::AddWizard(const Intf<IOTAWizard>& wizard) {
    auto services = Supports<IOTAWizardServices>(BorlandIDEServices);
    return services ? services->AddWizard(wizard) : -1;
}

void TQVOTAWizardServices::RemoveWizard(int index) {
    if (auto services = Supports<IOTAWizardServices>(BorlandIDEServices)) services->RemoveWizard(index);
}

// --- settings and options -----------------------------------------------------------------
std::string GetBaseRegistryKey() {
    auto services = Services();
    return services ? services->GetBaseRegistryKey() : "";
}

std::string GetEnvironmentOption(const std::string& name) {
    auto services = Services();
    // Either link, services or options, may be nil; both cases read as an empty string, just like
    // an option with no text.
    Intf<IOTAEnvironmentOptions> options = services ? services->GetEnvironmentOptions() : nullptr;
    return options ? options->GetOptionValue(name) : "";
}

void SetEnvironmentOption(const std::string& name, const std::string& value) {
    auto services = Services();
    if (Intf<IOTAEnvironmentOptions> options = services ? services->GetEnvironmentOptions() : nullptr)
        options->SetOptionValue(name, value);
}

// The option is compared as text with the same "-1" that SetAutoSaveDesktop writes, so another
// spelling of true counts as off.
bool IsAutoSaveDesktop() { return GetEnvironmentOption("AutoSaveDesktop") == "-1"; }
void SetAutoSaveDesktop() { SetEnvironmentOption("AutoSaveDesktop", "-1"); }

bool IsCodeRushInstalled() {
    TRegistry reg;
    if (!reg.OpenKeyReadOnly("Software\\Borland\\Delphi\\6.0\\Known IDE Packages")) return false;
    TStringList names;
    reg.GetValueNames(names);
    for (int i = 0; i < names.Count(); ++i) {
        const std::string name = names.Strings(i);
        // The value names are treated as paths and cut after the last separator or colon, so a
        // match in a folder name does not count: "C:\Lib\Tool.bpl" leaves "Tool.bpl".
        const size_t slash = name.find_last_of("\\/:");
        const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
        std::string upper = file;
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (upper.find("CODERUSH") != std::string::npos) return true;
    }
    return false;
}

// --- editor text ---------------------------------------------------------------------------
bool FindImplementation(const Intf<IOTASourceEditor>& sourceEditor, int& offset) {
    // A nil argument means the current source editor. The offset is written only when the result
    // is true.
    Intf<IOTASourceEditor> editor = sourceEditor ? sourceEditor : CurrentSourceEditor();
    Assert(bool(editor), kUnit, 317, "Can not get current source editor");
    TMemoryStream stream;
    // The stream starts empty and the reading at 0, so a position in the stream equals the editor
    // offset.
    ReadEditorText(editor->CreateReader(), &stream);
    TQVPasParser parser;
    // SetText gets no length; the NUL that ReadEditorText appends marks the end of the text.
    parser.SetText(stream.Memory());
    parser.StartAt(0);
    for (;;) {
        const TQVPasToken& token = parser.Token();
        if (token.Kind == tkEndOfText) return false;
        if (token.Kind == tkImplementation) {
            offset = token.Start;
            return true;
        }
        parser.NextSignificant();
    }
}

int GetCursorOffset(const Intf<IOTAEditView>& view) {
    Intf<IOTAEditView> v = view ? view : GetTopEditView();
    if (!v) throw Exception("without valid editview, can not get current CharPos");
    Intf<IOTAEditPosition> position = v->GetPosition();
    // Editor columns count from 1 and character indexes from 0, so column 5 becomes index 4;
    // GotoCharPos does the reverse.
    TOTACharPos pos{int16_t(position->GetColumn() - 1), position->GetRow()};
    return v->CharPosToPos(pos);
}

Intf<IOTAFormEditor> GetModuleFormEditor(const Intf<IOTAModule>& module) {
    if (!module) return nullptr;
    Intf<IOTAFormEditor> found;
    for (int i = 0; i < module->GetModuleFileCount(); ++i)
        if (auto form = Supports<IOTAFormEditor>(module->GetModuleFileEditor(i))) {
            // The loop goes on after a match so that a second form editor in the same module trips
            // this assertion.
            Assert(!found, kUnit, 402);
            found = form;
        }
    return found;
}

Intf<IOTAEditActions> GetModuleEditActions(const Intf<IOTAModule>& module) {
    Intf<IOTASourceEditor> editor = GetModuleSourceEditor(module);
    if (!editor) return nullptr;
    for (int i = 0; i < editor->GetEditViewCount(); ++i)
        if (auto actions = Supports<IOTAEditActions>(editor->GetEditView(i))) return actions;
    return nullptr;
}

// An empty file name accepts the module's first source editor; otherwise names are compared
// without regard to case.
Intf<IOTASourceEditor> GetModuleSourceEditor(const Intf<IOTAModule>& module, const std::string& fileName) {
    if (!module) return nullptr;
    for (int i = 0; i < module->GetModuleFileCount(); ++i)
        if (auto source = Supports<IOTASourceEditor>(module->GetModuleFileEditor(i)))
            if (fileName.empty() || SameText(source->GetFileName(), fileName)) return source;
    return nullptr;
}

Intf<IOTAModule> FindModuleByFileName(const std::string& fileName) {
    auto services = ModuleServices();
    Assert(bool(services), kUnit, 488);
    return services->FindModule(fileName);
}

Intf<IOTAEditor> GetModuleFileEditor(const Intf<IOTAModule>& module, int index) {
    Assert(bool(module), kUnit, 497);
    return module->GetModuleFileEditor(index);
}

// Writes from the stream's current position without clearing or rewinding it, then adds one NUL so
// that the memory can be read as a C string.
void ReadEditorText(const Intf<IOTAEditReader>& reader, TStream* stream) {
    Assert(bool(reader), kUnit, 656);
    Assert(stream != nullptr, kUnit, 657);
    std::vector<char> piece(EditorReadPiece);
    int offset = 0;
    int read = reader->GetText(offset, piece.data(), EditorReadPiece);
    // A full piece means more may follow, a shorter one ends the text: 50000 bytes come as 24576,
    // 24576 and 848, and exactly 24576 need a second read that returns 0.
    while (read == EditorReadPiece) {
        stream->WriteBuffer(piece.data(), read);
        offset += read;
        read = reader->GetText(offset, piece.data(), EditorReadPiece);
    }
    if (read > 0) stream->WriteBuffer(piece.data(), read);
    const char nul = '\0';
    stream->WriteBuffer(&nul, 1);
}

void ReadSourceText(const Intf<IOTASourceEditor>& sourceEditor, TStream* stream) {
    // Unlike ReadEditorText, this ignores nil arguments, replaces what the stream held and adds no
    // NUL.
    if (!sourceEditor || !stream) return;
    Intf<IOTAEditReader> reader = sourceEditor->CreateReader();
    stream->SetSize(0);
    stream->SetPosition(0);
    std::vector<char> buffer(SourceReadPiece + 1);
    int offset = 0;
    for (;;) {
        const int read = reader->GetText(offset, buffer.data(), SourceReadPiece);
        if (read > 0) stream->WriteBuffer(buffer.data(), read);
        offset += read;
        if (read != SourceReadPiece) break;
    }
}

Intf<IOTAEditWriter> GetUndoableWriter(const Intf<IOTASourceEditor>& sourceEditor) {
    // Only a nil editor falls back to the current one; a given editor that yields no writer goes
    // to the assertion. DeleteEditorText relies on that and uses the result unchecked.
    Intf<IOTAEditWriter> writer;
    if (sourceEditor)
        writer = sourceEditor->CreateUndoableWriter();
    else if (Intf<IOTASourceEditor> current = CurrentSourceEditor())
        writer = current->CreateUndoableWriter();
    // The message is made a string only when the check fails: the
    // striper takes a writer per comment.
    if (!writer) Assert(false, kUnit, 852, "Edit writer not available");
    return writer;
}

void DeleteEditorText(int start, int count, const Intf<IOTASourceEditor>& sourceEditor) {
    Intf<IOTAEditWriter> writer = GetUndoableWriter(sourceEditor);
    // Both positions are absolute offsets: with start 10 and count 5, the writer keeps the text up
    // to 10 and drops what lies between 10 and 15.
    writer->CopyTo(start);
    writer->DeleteTo(start + count);
    writer.reset();  // one undo step
}

// --- views and the cursor ----------------------------------------------------------------------
void GotoEditPos(const TOTAEditPos& pos, const Intf<IOTAEditView>& view, bool center) {
    Intf<IOTAEditView> v = view ? view : GetTopEditView();
    Assert(bool(v), kUnit, 902);
    TOTAEditPos target = pos;
    if (target.Line < 1) target.Line = 1;
    TOTAEditPos top = target;
    if (center) top.Line = target.Line - v->GetViewSize().Lines / 2 + 1;
    if (top.Line < 1) top.Line = 1;
    top.Col = 1;
    v->SetTopPos(top);
    v->SetCursorPos(target);
    // ProcessMessages can run other event handlers before this function returns, so callers should
    // not assume that the editor state they read earlier still holds.
    if (Application()) Application()->ProcessMessages();
    v->Paint();
}

void GotoCharPos(const TOTACharPos& pos, const Intf<IOTAEditView>& view, bool center) {
    GotoEditPos(TOTAEditPos{int16_t(pos.CharIndex + 1), pos.Line}, view, center);
}

Intf<IOTAEditView> GetFirstEditView(const Intf<IOTASourceEditor>& sourceEditor) {
    if (!sourceEditor || sourceEditor->GetEditViewCount() == 0) return nullptr;
    return sourceEditor->GetEditView(0);
}

int GetModuleCount() {
    auto services = ModuleServices();
    Assert(bool(services), kUnit, 977);
    return services->GetModuleCount();
}

Intf<IOTAEditView> GetTopEditView() {
    auto services = EditorServices();
    Assert(bool(services), kUnit, 992);
    return services->GetTopView();
}

void RepaintEditViews() {
    // Going through TOTA means this raises when there is no current module or source editor.
    Intf<IOTASourceEditor> editor = TOTA::GetCurrentSourceEditor();
    for (int i = 0; i < editor->GetEditViewCount(); ++i)
        if (Intf<IOTAEditView> view = editor->GetEditView(i)) view->Paint();
}

void CopySourceToClipboard(const Intf<IOTASourceEditor>& sourceEditor) {
    if (!sourceEditor || sourceEditor->GetEditViewCount() == 0) return;
    // The whole text straight from the buffer, handed over to the clipboard:
    // the cursor and the block stay untouched, and the text is built once at
    // its final size (found with a few dozen single-byte reads).
    Intf<IOTAEditReader> reader = sourceEditor->CreateReader();
    char probe;
    // A one-byte read succeeds only inside the text, which gives the searches below their test.
    auto has = [&](int offset) { return reader->GetText(offset, &probe, 1) == 1; };
    int length = 0;
    if (has(0)) {
        int inside = 0, outside = 1;  // has(inside) holds, has(outside) does not
        // Doubling brackets the end of the text and halving then finds it. For 5 bytes, probes at
        // 1, 2 and 4 succeed and 8 fails, leaving 4 and 8; then 6 and 5 fail, so the length is 5.
        // The bound keeps the doubling from overflowing.
        while (outside <= INT32_MAX / 2 && has(outside)) {
            inside = outside;
            outside *= 2;
        }
        // True only if the loop stopped at its bound, with outside at 2^30; the largest int then
        // becomes the upper limit.
        if (has(outside)) outside = INT32_MAX;
        // Adding half the gap to inside avoids the overflow that summing both ends could cause.
        // When the two are neighbours, outside is the first offset past the text, which equals its
        // length.
        while (outside - inside > 1) {
            const int middle = inside + (outside - inside) / 2;
            (has(middle) ? inside : outside) = middle;
        }
        length = outside;
    }
    std::string text(size_t(length), '\0');
    int offset = 0;
    while (offset < length) {
        const int piece = length - offset < SourceReadPiece ? length - offset : SourceReadPiece;
        const int read = reader->GetText(offset, text.data() + offset, piece);
        // Stops the loop from spinning on a read that delivers nothing; the resize below then
        // trims the text to what arrived.
        if (read <= 0) break;
        offset += read;
    }
    text.resize(size_t(offset));
    Clipboard().SetAsText(std::move(text));
}

bool IsDfmFileName(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("dfm") != std::string::npos;
}

Intf<IOTAModule> CurrentModule() {
    auto services = ModuleServices();
    return services ? services->CurrentModule() : nullptr;
}

std::string GetCurrentFileName() { return ToolServices ? ToolServices->GetCurrentFile() : ""; }
Intf<IOTAFormEditor> CurrentFormEditor() { return FirstEditorOf<IOTAFormEditor>(CurrentModule()); }
Intf<IOTASourceEditor> CurrentSourceEditor() { return FirstEditorOf<IOTASourceEditor>(CurrentModule()); }

// --- host windows ------------------------------------------------------------------------------------
TCustomForm* GetAlignPalette() { return dynamic_cast<TCustomForm*>(GetAppBuilder()->FindComponent("AlignPalette")); }

TControl* GetAlignButton(const std::string& name) {
    TCustomForm* palette = GetAlignPalette();
    auto* panel = palette ? dynamic_cast<TCustomPanel*>(palette->FindComponent("Panel1")) : nullptr;
    if (!panel) return nullptr;
    // The first child with that name decides: if it is not a speed button, the result is nil.
    for (TControl* child : panel->ControlList())
        if (child->Name() == name) return dynamic_cast<TSpeedButton*>(child);
    return nullptr;
}

// The caller owns the returned list, which is empty, not nil, without package services. The
// unique_ptr frees it if a call throws midway.
TStringList* GetComponentClassNames() {
    auto list = std::make_unique<TStringList>();
    if (auto packages = Supports<IOTAPackageServices>(BorlandIDEServices))
        for (int p = 0; p < packages->GetPackageCount(); ++p)
            for (int c = 0; c < packages->GetComponentCount(p); ++c) list->Add(packages->GetComponentName(p, c));
    return list.release();
}

TPopupMenu* GetEditorLocalMenu(int viewIndex) {
    Intf<IOTASourceEditor> editor = CurrentSourceEditor();
    if (!editor || viewIndex < 0 || viewIndex >= editor->GetEditViewCount()) return nullptr;
    return GetViewLocalMenu(editor->GetEditView(viewIndex));
}

// The menu is a component of the edit window's form, found by name, so the caller must not free
// it. A missing link on the way gives nil.
TPopupMenu* GetViewLocalMenu(const Intf<IOTAEditView>& view) {
    if (!view) return nullptr;
    Intf<INTAEditWindow> window = view->GetEditWindow();
    TCustomForm* form = window ? window->GetForm() : nullptr;
    return form ? dynamic_cast<TPopupMenu*>(form->FindComponent("EditorLocalMenu")) : nullptr;
}

Intf<IOTAProjectGroup> GetProjectGroup() {
    auto services = ModuleServices();
    Assert(bool(services), kUnit, 1348);
    for (int i = 0; i < services->GetModuleCount(); ++i)
        if (auto group = Supports<IOTAProjectGroup>(services->GetModule(i))) return group;
    return nullptr;
}

Intf<IOTAProject> GetCurrentProject() {
    auto services = ModuleServices();
    if (!services) return nullptr;
    Intf<IOTAProject> found;
    bool several = false;
    for (int i = 0; i < services->GetModuleCount(); ++i) {
        Intf<IOTAModule> module = services->GetModule(i);
        // A project group decides at once, even after single projects were seen, which is why the
        // loop does not stop at the first project.
        if (auto group = Supports<IOTAProjectGroup>(module)) return group->GetActiveProject();
        if (auto project = Supports<IOTAProject>(module)) {
            if (found) several = true;
            else found = project;
        }
    }
    // Without a group, a sole project counts as the current one; with two or more the choice is
    // ambiguous, so the result is nil.
    return several ? nullptr : found;
}

// --- help ------------------------------------------------------------------------------------------------
namespace {

using THtmlHelpProc = void* (*)(void* caller, const char* file, unsigned command, uintptr_t data);

// Both fields stay nil until a load succeeds and are then set together, so ShowHelp can test the
// entry and the finalisation the handle.
struct THelpControl {
    void* Library = nullptr;
    THtmlHelpProc HtmlHelpA = nullptr;
};

THelpControl& HelpControl() {
    static THelpControl control;
    return control;
}

// Loads the registered HTML Help control once; it must offer both entries.
void LoadHelpControl() {
    THelpControl& control = HelpControl();
    // A failed load leaves the control empty, so the next ShowHelp tries again.
    if (control.Library) return;
    std::string path;
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_CLASSES_ROOT);
        if (!reg.OpenKeyReadOnly(HtmlHelpServerKey) || !reg.ValueExists("")) return;
        path = reg.ReadString("");
    }
    if (path.empty()) return;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    auto entryA = reinterpret_cast<THtmlHelpProc>(dlsym(library, "HtmlHelpA"));
    void* entryW = dlsym(library, "HtmlHelpW");
    // HtmlHelpW is looked up only to check the library; calls go through HtmlHelpA. A library with
    // just the A entry is told to close everything before it is unloaded.
    if (!entryA || !entryW) {
        if (entryA) entryA(nullptr, nullptr, HH_CLOSE_ALL, 0);
        dlclose(library);
        return;
    }
    control.Library = library;
    control.HtmlHelpA = entryA;
}

}  // namespace

std::string HelpFileName() {
    Dl_info info{};
    std::string library;
    // Looking up this function's own address names the library that contains it, not the host
    // program. The folder keeps its slash: "/opt/addin/qv.so" gives "/opt/addin/". If the lookup
    // fails, the folder is empty and the result is a relative path.
    if (dladdr(reinterpret_cast<const void*>(&HelpFileName), &info) && info.dli_fname) library = info.dli_fname;
    const size_t slash = library.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : library.substr(0, slash + 1);
    return folder + "Help\\QVHelp.chm";
}

void ShowHelp(int context) {
    LoadHelpControl();
    THelpControl& control = HelpControl();
    if (!control.HtmlHelpA) {
        if (Application())
            Application()->MessageBox("Sorry, no help is installed: the HTML Help control is not registered or "
                                      "lacks its entries.",
                                      "Warning", MB_OK | MB_ICONWARNING);
        return;
    }
    control.HtmlHelpA(nullptr, HelpFileName().c_str(), HH_HELP_CONTEXT, uintptr_t(context));
}

void QVOTALib_Finalization() {
    THelpControl& control = HelpControl();
    if (!control.Library) return;
    // Help windows are closed while the library's code is still loaded, since after dlclose the
    // entry may no longer be callable. Resetting the control makes a second call return early and
    // lets a later ShowHelp load it again.
    control.HtmlHelpA(nullptr, nullptr, HH_CLOSE_ALL, 0);
    dlclose(control.Library);
    control = THelpControl{};
}

}  // namespace qv
