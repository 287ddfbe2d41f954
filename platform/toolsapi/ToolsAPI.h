// The IDE's open tools interfaces: what an add-in may ask of the IDE.  The
// host implements them; the add-in reaches the IDE only through them.
// Services are asked for at run time: Supports<IOTAServices>(BorlandIDEServices).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/Classes.h"
#include "platform/rtl/System.h"

namespace qv {

class TMainMenu;
class TCustomActionList;
class TCustomImageList;
class TToolBar;
class TCustomForm;
class IOTAProject;
class IOTAModule;
class IOTAEditView;

// --- notifiers -------------------------------------------------------------
class IOTANotifier : public virtual IInterface {
public:
    static const TGUID IID;
    virtual void AfterSave() = 0;
    virtual void BeforeSave() = 0;
    virtual void Destroyed() = 0;
    virtual void Modified() = 0;
};

enum TWizardStateFlag : unsigned { wsEnabled = 1u << 0, wsChecked = 1u << 1 };
using TWizardState = unsigned;

class IOTAWizard : public virtual IOTANotifier {
public:
    static const TGUID IID;
    virtual std::string GetIDString() = 0;
    virtual std::string GetName() = 0;
    virtual TWizardState GetState() = 0;
    virtual void Execute() = 0;
};

// File notification codes, numbered as the IDE numbers them.
enum TOTAFileNotification : int {
    ofnFileOpening = 0,
    ofnFileOpened = 1,
    ofnFileClosing = 2,
    ofnDefaultDesktopLoad = 3,
    ofnDefaultDesktopSave = 4,
    ofnProjectDesktopLoad = 5,
    ofnProjectDesktopSave = 6,
    ofnPackageInstalled = 7,
    ofnPackageUninstalled = 8,
    ofnActiveProjectChanged = 9,
};

class IOTAIDENotifier : public virtual IOTANotifier {
public:
    static const TGUID IID;
    virtual void FileNotification(TOTAFileNotification code, const std::string& fileName, bool& cancel) = 0;
    virtual void BeforeCompile(IOTAProject* project, bool& cancel) = 0;
    virtual void AfterCompile(bool succeeded) = 0;
};

// The notifier base every add-in object derives from: reference counted,
// its notifications do nothing.
class TNotifierObject : public TInterfacedObject, public virtual IOTANotifier {
    QV_CLASS(TNotifierObject)
public:
    void* QueryInterface(const TGUID& iid) override;
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
};

// --- services --------------------------------------------------------------
class IBorlandIDEServices : public virtual IInterface {
public:
    static const TGUID IID;
};

class IOTAEnvironmentOptions : public virtual IInterface {
public:
    static const TGUID IID;
    // The option's value as text; empty for an unknown option.
    virtual std::string GetOptionValue(const std::string& name) = 0;
    virtual void SetOptionValue(const std::string& name, const std::string& value) = 0;
};

class IOTAServices : public virtual IInterface {
public:
    static const TGUID IID;
    // The key under the current user's root where the IDE keeps its settings.
    virtual std::string GetBaseRegistryKey() = 0;
    virtual int AddNotifier(const Intf<IOTAIDENotifier>& notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
    // nil when the IDE offers no options.
    virtual Intf<IOTAEnvironmentOptions> GetEnvironmentOptions() = 0;
};

class IOTAWizardServices : public virtual IInterface {
public:
    static const TGUID IID;
    // Returns an index that RemoveWizard accepts; -1 when refused.
    virtual int AddWizard(const Intf<IOTAWizard>& wizard) = 0;
    virtual void RemoveWizard(int index) = 0;
};

// Native services: the IDE's live menu, actions, images and tool bars.
class INTAServices : public virtual IInterface {
public:
    static const TGUID IID;
    virtual TMainMenu* GetMainMenu() = 0;
    virtual TCustomActionList* GetActionList() = 0;
    virtual TCustomImageList* GetImageList() = 0;
    virtual TToolBar* GetToolBar(const std::string& name) = 0;
};

// --- positions ---------------------------------------------------------------
// An edit position: column and line, both counted from 1.
struct TOTAEditPos {
    int16_t Col = 1;
    int32_t Line = 1;
    bool operator==(const TOTAEditPos&) const = default;
};

// A character position: character index counted from 0, line from 1.
struct TOTACharPos {
    int16_t CharIndex = 0;
    int32_t Line = 1;
    bool operator==(const TOTACharPos&) const = default;
};

// Block styles: stream (the end is not part of the block), inclusive stream
// (the character at the end is), column and whole lines.
enum TOTABlockType : int { btNonInclusive = 0, btInclusive = 1, btColumn = 2, btLine = 3, btUnknown = 4 };

using TOTAHandle = void*;

// --- editor notifiers -----------------------------------------------------
// Told when a view of the editor's buffer is added (opInsert) or removed.
class IOTAEditorNotifier : public virtual IOTANotifier {
public:
    static const TGUID IID;
    virtual void ViewNotification(const Intf<IOTAEditView>& view, TOperation operation) = 0;
    virtual void ViewActivated(const Intf<IOTAEditView>& view) = 0;
};

class IOTAModuleNotifier : public virtual IOTANotifier {
public:
    static const TGUID IID;
    // False refuses to overwrite the module's files when it is saved.
    virtual bool CheckOverwrite() = 0;
    virtual void ModuleRenamed(const std::string& newName) = 0;
};

class IOTAFormNotifier : public virtual IOTANotifier {
public:
    static const TGUID IID;
    virtual void FormActivated() = 0;
    virtual void FormSaving() = 0;
    // ComponentHandle is the native component (a TComponent*).
    virtual void ComponentRenamed(TOTAHandle componentHandle, const std::string& oldName,
                                  const std::string& newName) = 0;
};

// --- editors -----------------------------------------------------------------
// One file editor of a module (its source editor, its form editor).
class IOTAEditor : public virtual IOTANotifier {
public:
    static const TGUID IID;
    // Notifiers: an IOTAEditorNotifier on a source editor, an
    // IOTAFormNotifier on a form editor.  Returns the index RemoveNotifier takes.
    virtual int AddNotifier(const Intf<IOTANotifier>& notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
    virtual std::string GetFileName() = 0;
    virtual Intf<IOTAModule> GetModule() = 0;
    virtual bool GetModified() = 0;
    virtual bool MarkModified() = 0;
    // Brings the editor to the front (the module becomes current).
    virtual void Show() = 0;
};

// Copies bytes of the buffer: up to Count bytes from Position into Buffer;
// returns how many were copied (0 past the end).
class IOTAEditReader : public virtual IInterface {
public:
    static const TGUID IID;
    virtual int GetText(int position, char* buffer, int count) = 0;
};

// Walks the buffer front to back.  Positions are offsets in the text as it
// was when the writer was made.  Releasing an undoable writer ends one
// undo step.
class IOTAEditWriter : public virtual IInterface {
public:
    static const TGUID IID;
    virtual void CopyTo(int position) = 0;
    virtual void DeleteTo(int position) = 0;
    virtual void Insert(std::string_view text) = 0;
    virtual int GetCurrentPos() = 0;
    virtual TOTACharPos GetCurrentCharPos() = 0;
};

class IOTASourceEditor : public virtual IOTAEditor {
public:
    static const TGUID IID;
    virtual Intf<IOTAEditReader> CreateReader() = 0;
    virtual Intf<IOTAEditWriter> CreateWriter() = 0;
    virtual Intf<IOTAEditWriter> CreateUndoableWriter() = 0;
    virtual int GetEditViewCount() = 0;
    virtual Intf<IOTAEditView> GetEditView(int index) = 0;
    virtual int GetLinesInBuffer() = 0;
    // The block (selection) of the top view of this buffer.
    virtual TOTACharPos GetBlockStart() = 0;
    virtual void SetBlockStart(const TOTACharPos& pos) = 0;
    virtual TOTACharPos GetBlockAfter() = 0;
    virtual void SetBlockAfter(const TOTACharPos& pos) = 0;
    virtual TOTABlockType GetBlockType() = 0;
    virtual void SetBlockType(TOTABlockType type) = 0;
    virtual bool GetBlockVisible() = 0;
    virtual void SetBlockVisible(bool visible) = 0;
};

// The cursor of a view.
class IOTAEditPosition : public virtual IInterface {
public:
    static const TGUID IID;
    // Moves to Row and Col (counted from 1; 0 keeps the current one).
    virtual bool Move(int row, int col) = 0;
    virtual bool MoveRelative(int rows, int cols) = 0;
    virtual bool MoveBOL() = 0;
    virtual bool MoveEOL() = 0;
    virtual bool MoveEOF() = 0;
    virtual bool MoveBOF() = 0;
    virtual int GetRow() = 0;
    virtual int GetColumn() = 0;
    virtual int GetLastRow() = 0;
    // Inserts at the cursor, replacing the selected block; the cursor ends
    // after the text.  One undo step.
    virtual bool InsertText(std::string_view text) = 0;
    // Save pushes the position; Restore pops it.
    virtual void Save() = 0;
    virtual void Restore() = 0;
};

// The block (selection) of a view.
class IOTAEditBlock : public virtual IInterface {
public:
    static const TGUID IID;
    // Begins or ends the block at the view's cursor.
    virtual void BeginBlock() = 0;
    virtual void EndBlock() = 0;
    virtual std::string GetText() = 0;
    virtual int GetSize() = 0;
    virtual TOTABlockType GetStyle() = 0;
    virtual void SetStyle(TOTABlockType style) = 0;
    virtual bool GetVisible() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual int GetStartingRow() = 0;
    virtual int GetStartingColumn() = 0;
    virtual int GetEndingRow() = 0;
    virtual int GetEndingColumn() = 0;
    // Puts the block's text on the clipboard (replacing it, or appended).
    virtual bool Copy(bool append) = 0;
    // Clears the block.
    virtual void Reset() = 0;
    // Save pushes begin, end, style and visibility; Restore pops them.
    virtual void Save() = 0;
    virtual void Restore() = 0;
};

// The window a view lives in: a form holding the IDE's named controls.
class INTAEditWindow : public virtual IInterface {
public:
    static const TGUID IID;
    virtual TCustomForm* GetForm() = 0;
};

struct TOTAViewSize {
    int Columns = 0;
    int Lines = 0;
};

class IOTAEditView : public virtual IInterface {
public:
    static const TGUID IID;
    virtual Intf<IOTASourceEditor> GetBuffer() = 0;
    virtual TOTAEditPos GetCursorPos() = 0;
    virtual void SetCursorPos(const TOTAEditPos& pos) = 0;
    // The first line and column shown.
    virtual TOTAEditPos GetTopPos() = 0;
    virtual void SetTopPos(const TOTAEditPos& pos) = 0;
    virtual TOTAViewSize GetViewSize() = 0;
    virtual Intf<IOTAEditPosition> GetPosition() = 0;
    virtual Intf<IOTAEditBlock> GetBlock() = 0;
    virtual Intf<INTAEditWindow> GetEditWindow() = 0;
    // EditPosToCharPos true: converts EditPos into CharPos; else back.
    virtual void ConvertPos(bool editPosToCharPos, TOTAEditPos& editPos, TOTACharPos& charPos) = 0;
    virtual int CharPosToPos(const TOTACharPos& pos) = 0;
    virtual TOTACharPos PosToCharPos(int pos) = 0;
    // Bookmarks 0..19; an unset bookmark is at (0, 0).
    virtual TOTACharPos GetBookmarkPos(int id) = 0;
    virtual void BookmarkRecord(int id) = 0;
    virtual void BookmarkToggle(int id) = 0;
    virtual bool BookmarkGoto(int id) = 0;
    virtual void Paint() = 0;
    virtual void MoveViewToCursor() = 0;
};

// Editor commands, asked of an edit view.
class IOTAEditActions : public virtual IInterface {
public:
    static const TGUID IID;
    // Jumps between a method's declaration and its implementation.
    virtual void ClassNavigate(int reserved) = 0;
    // Closes the page (file) shown in the view's window.
    virtual void ClosePage() = 0;
    // Switches between a unit and its form.
    virtual void ToggleFormUnit() = 0;
};

class IOTAEditorServices : public virtual IInterface {
public:
    static const TGUID IID;
    // nil when no editor is open.
    virtual Intf<IOTAEditView> GetTopView() = 0;
    virtual Intf<IOTASourceEditor> GetTopBuffer() = 0;
};

// --- form side -----------------------------------------------------------------
class IOTAComponent : public virtual IInterface {
public:
    static const TGUID IID;
    // The class name, leading "T" included.
    virtual std::string GetComponentType() = 0;
    virtual TOTAHandle GetComponentHandle() = 0;
    virtual Intf<IOTAComponent> GetParent() = 0;
    virtual bool IsTControl() = 0;
    virtual int GetPropCount() = 0;
    virtual std::string GetPropName(int index) = 0;
    // Values as text, as property access by name reads them: numbers,
    // identifiers, set members joined by commas, strings unchanged,
    // components and handlers by name (dotted names reach an object's:
    // "Font.Name").  False for a property the component lacks.
    virtual bool GetPropValueByName(const std::string& name, std::string& value) = 0;
    virtual bool SetPropByName(const std::string& name, const std::string& value) = 0;
    // The components this one owns (for the root: every component of the form).
    virtual int GetComponentCount() = 0;
    virtual Intf<IOTAComponent> GetComponent(int index) = 0;
    virtual bool Select(bool addToSelection) = 0;
    virtual bool Delete() = 0;
};

class INTAComponent : public virtual IInterface {
public:
    static const TGUID IID;
    virtual TComponent* GetComponent() = 0;
};

// The designer's current selection.
class IDesignerSelections : public virtual IInterface {
public:
    static const TGUID IID;
    virtual int Add(TPersistent* item) = 0;
    virtual int Count() = 0;
    virtual TPersistent* Get(int index) = 0;
};

// A new, empty selection list.
Intf<IDesignerSelections> CreateSelectionList();

class IDesigner : public virtual IInterface {
public:
    static const TGUID IID;
    // The form was changed: tells the form's notifiers and marks the module.
    virtual void Modified() = 0;
    // A valid name, built from BaseName, that no component of the form bears.
    virtual std::string UniqueName(const std::string& baseName) = 0;
    virtual TComponent* GetRoot() = 0;
    virtual void GetSelections(const Intf<IDesignerSelections>& list) = 0;
    virtual void SetSelections(const Intf<IDesignerSelections>& list) = 0;
    virtual void SelectComponent(TPersistent* instance) = 0;
};

class IOTAFormEditor : public virtual IOTAEditor {
public:
    static const TGUID IID;
    virtual Intf<IOTAComponent> GetRootComponent() = 0;
    // nil when the form has no component of that name.
    virtual Intf<IOTAComponent> FindComponent(const std::string& name) = 0;
    virtual Intf<IOTAComponent> GetComponentFromHandle(TOTAHandle componentHandle) = 0;
    virtual int GetSelCount() = 0;
    virtual Intf<IOTAComponent> GetSelComponent(int index) = 0;
    // Drops a component of the class TypeName into Container (nil: the form).
    virtual Intf<IOTAComponent> CreateComponent(const Intf<IOTAComponent>& container, const std::string& typeName,
                                                int x, int y, int width, int height) = 0;
};

class INTAFormEditor : public virtual IInterface {
public:
    static const TGUID IID;
    virtual Intf<IDesigner> GetFormDesigner() = 0;
};

// --- modules -----------------------------------------------------------------
class IOTAModule : public virtual IOTANotifier {
public:
    static const TGUID IID;
    virtual int AddNotifier(const Intf<IOTAModuleNotifier>& notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
    // Full path as the IDE gives it.
    virtual std::string GetFileName() = 0;
    // Renames the module (its main file); module notifiers hear of it.
    virtual void SetFileName(const std::string& fileName) = 0;
    virtual std::string GetFileSystem() = 0;
    // The file editors: a unit's source editor, then its form editor.
    virtual int GetModuleFileCount() = 0;
    virtual Intf<IOTAEditor> GetModuleFileEditor(int index) = 0;
    virtual Intf<IOTAEditor> GetCurrentEditor() = 0;
    // The projects that hold this module.
    virtual int GetOwnerCount() = 0;
    virtual Intf<IOTAProject> GetOwner(int index) = 0;
    // Saves the module's modified files (all when ForceSave); false when a
    // notifier refused or the save failed.
    virtual bool Save(bool childrenOnly, bool forceSave) = 0;
    // Closes the module; false when it stays open.
    virtual bool Close() = 0;
    virtual void Show() = 0;
};

enum TOTAModuleType : int {
    omtForm = 0,
    omtDataModule = 1,
    omtProjUnit = 2,
    omtUnit = 3,
    omtRc = 4,
    omtAsm = 5,
    omtDef = 6,
    omtObj = 7,
    omtRes = 8,
    omtLib = 9,
    omtTypeLib = 10,
    omtPackageImport = 11,
    omtFormResource = 12,
    omtCustom = 13,
    omtIDL = 14,
};

// One entry of a project's module list.
class IOTAModuleInfo : public virtual IInterface {
public:
    static const TGUID IID;
    virtual TOTAModuleType GetModuleType() = 0;
    virtual std::string GetName() = 0;
    // Full path; empty for an entry without a file.
    virtual std::string GetFileName() = 0;
    virtual std::string GetFormName() = 0;
    virtual std::string GetDesignClass() = 0;
    // The open module, opened in the IDE first when it is not open; nil
    // when it cannot be opened.
    virtual Intf<IOTAModule> OpenModule() = 0;
};

class IOTAProject : public virtual IOTAModule {
public:
    static const TGUID IID;
    // The module entries in the project file's order, the project file
    // itself included (as the first entry).
    virtual int GetModuleCount() = 0;
    virtual Intf<IOTAModuleInfo> GetModule(int index) = 0;
    // "program", "library" or "package".
    virtual std::string GetProjectKind() = 0;
};

class IOTAProjectGroup : public virtual IOTAModule {
public:
    static const TGUID IID;
    virtual int GetProjectCount() = 0;
    virtual Intf<IOTAProject> GetProject(int index) = 0;
    virtual Intf<IOTAProject> GetActiveProject() = 0;
    virtual void SetActiveProject(const Intf<IOTAProject>& project) = 0;
};

class IOTAModuleServices : public virtual IInterface {
public:
    static const TGUID IID;
    virtual int GetModuleCount() = 0;
    virtual Intf<IOTAModule> GetModule(int index) = 0;
    // nil when there is none.
    virtual Intf<IOTAModule> CurrentModule() = 0;
    // The open module with that file name (ignoring case), or nil.
    virtual Intf<IOTAModule> FindModule(const std::string& fileName) = 0;
    // Opens a project group, project, package or unit (or gives the open
    // module); raises an exception naming the file when it cannot.
    virtual Intf<IOTAModule> OpenModule(const std::string& fileName) = 0;
    virtual bool CloseAll() = 0;
    virtual bool SaveAll() = 0;
};

// --- packages and the debugger ---------------------------------------------------
class IOTAPackageServices : public virtual IInterface {
public:
    static const TGUID IID;
    virtual int GetPackageCount() = 0;
    virtual std::string GetPackageName(int index) = 0;
    virtual int GetComponentCount(int packageIndex) = 0;
    // The class name of component Index of the package.
    virtual std::string GetComponentName(int packageIndex, int index) = 0;
};

class IOTASourceBreakpoint : public virtual IInterface {
public:
    static const TGUID IID;
    virtual std::string GetFileName() = 0;
    virtual int GetLineNumber() = 0;
    virtual bool GetEnabled() = 0;
};

class IOTADebuggerServices : public virtual IInterface {
public:
    static const TGUID IID;
    virtual int GetSourceBkptCount() = 0;
    // nil for an index out of range.
    virtual Intf<IOTASourceBreakpoint> GetSourceBkpt(int index) = 0;
    virtual Intf<IOTASourceBreakpoint> NewSourceBreakpoint(const std::string& fileName, int lineNumber) = 0;
    virtual void RemoveSourceBreakpoint(int index) = 0;
};

// The IDE's message view: lines an add-in adds for the user to read,
// without stopping what runs.
class IOTAMessageServices : public virtual IInterface {
public:
    static const TGUID IID;
    virtual void AddTitleMessage(const std::string& text) = 0;
    virtual void ClearAllMessages() = 0;
};

// --- the older tool services --------------------------------------------------------
// The IDE's first add-in interface, still offered beside the services
// above; the host sets ToolServices while it runs.
class TIToolServices : public TObject {
public:
    // The name (with extension) of the file shown in the current editor;
    // empty when none is.
    virtual std::string GetCurrentFile() = 0;
    virtual int GetUnitCount() = 0;
    virtual std::string GetUnitName(int index) = 0;
    virtual bool OpenFile(const std::string& fileName) = 0;
};
extern TIToolServices* ToolServices;

// The IDE's services, set by the IDE (and by a wizard library's entry).
extern Intf<IBorlandIDEServices> BorlandIDEServices;

// --- wizard libraries --------------------------------------------------------
// A wizard library exports extern "C" INITWIZARD0001 with this signature.
using TWizardRegisterProc = bool (*)(IOTAWizard* wizard);
using TWizardTerminateProc = void (*)();
using TInitWizardProc = bool (*)(IBorlandIDEServices* services, TWizardRegisterProc registerProc,
                                 TWizardTerminateProc* terminate);
inline constexpr const char* WizardEntryPoint = "INITWIZARD0001";

}  // namespace qv
