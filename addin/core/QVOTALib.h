// How the experts reach the IDE: the current module, its source and form
// editors, edit views, the project and project group, reading and deleting
// editor text, moving the cursor, the IDE's menus, actions and tool bars,
// and opening the add-in's help file at a topic.
//
// TOTA's operations raise an Exception ("Sorry, no ...") when the thing
// asked for is missing; the plain functions return nil instead, and their
// programming checks are assertions of unit QVOTALib.
#pragma once

#include <string>

#include "platform/toolsapi/ToolsAPI.h"

namespace qv {

class TStream;
class TStringList;
class TCustomForm;
class TPopupMenu;
class TControl;

class TOTA {
public:
    TOTA() = delete;
    static Intf<IOTAModule> GetCurrentModule();
    static Intf<IOTAModule> FindModule(const std::string& fileName);
    static Intf<IOTASourceEditor> GetCurrentSourceEditor();
    static TOTACharPos GetBlockStart();
    static TOTACharPos GetBlockAfter();
    static void SetBlockStart(const TOTACharPos& pos);
    static void SetBlockAfter(const TOTACharPos& pos);
    static int GetEditViewCount();
    static Intf<IOTAEditView> GetEditView(int index);
    static Intf<IOTAFormEditor> GetCurrentFormEditor();
    static Intf<INTAFormEditor> GetNTAFormEditor();
    static Intf<IDesigner> GetFormDesigner();
    static TCustomActionList* GetActionList();
    static TCustomImageList* GetImageList();
    static TToolBar* GetToolBar(const std::string& name);
    static int GetBreakpointCount();
};

class TQVOTAServices {
public:
    static int AddNotifier(const Intf<IOTAIDENotifier>& notifier);
    static void RemoveNotifier(int index);
};

class TQVOTAWizardServices {
public:
    static int AddWizard(const Intf<IOTAWizard>& wizard);
    static void RemoveWizard(int index);
};

std::string GetBaseRegistryKey();
std::string GetEnvironmentOption(const std::string& name);
void SetEnvironmentOption(const std::string& name, const std::string& value);
bool IsAutoSaveDesktop();
void SetAutoSaveDesktop();
bool IsCodeRushInstalled();

bool FindImplementation(const Intf<IOTASourceEditor>& sourceEditor, int& offset);
int GetCursorOffset(const Intf<IOTAEditView>& view);
Intf<IOTAFormEditor> GetModuleFormEditor(const Intf<IOTAModule>& module);
Intf<IOTAEditActions> GetModuleEditActions(const Intf<IOTAModule>& module);
Intf<IOTASourceEditor> GetModuleSourceEditor(const Intf<IOTAModule>& module, const std::string& fileName = "");
Intf<IOTAModule> FindModuleByFileName(const std::string& fileName);
Intf<IOTAEditor> GetModuleFileEditor(const Intf<IOTAModule>& module, int index);

// The piece sizes of the two readers.
inline constexpr int EditorReadPiece = 24576;
inline constexpr int SourceReadPiece = 16383;
void ReadEditorText(const Intf<IOTAEditReader>& reader, TStream* stream);
void ReadSourceText(const Intf<IOTASourceEditor>& sourceEditor, TStream* stream);
Intf<IOTAEditWriter> GetUndoableWriter(const Intf<IOTASourceEditor>& sourceEditor = nullptr);
void DeleteEditorText(int start, int count, const Intf<IOTASourceEditor>& sourceEditor = nullptr);

void GotoEditPos(const TOTAEditPos& pos, const Intf<IOTAEditView>& view = nullptr, bool center = false);
void GotoCharPos(const TOTACharPos& pos, const Intf<IOTAEditView>& view = nullptr, bool center = false);
Intf<IOTAEditView> GetFirstEditView(const Intf<IOTASourceEditor>& sourceEditor);
int GetModuleCount();
Intf<IOTAEditView> GetTopEditView();
void RepaintEditViews();
void CopySourceToClipboard(const Intf<IOTASourceEditor>& sourceEditor);
bool IsDfmFileName(const std::string& name);

Intf<IOTAModule> CurrentModule();
std::string GetCurrentFileName();
Intf<IOTAFormEditor> CurrentFormEditor();
Intf<IOTASourceEditor> CurrentSourceEditor();

TCustomForm* GetAlignPalette();
TControl* GetAlignButton(const std::string& name);
TStringList* GetComponentClassNames();
TPopupMenu* GetEditorLocalMenu(int viewIndex);
TPopupMenu* GetViewLocalMenu(const Intf<IOTAEditView>& view);
Intf<IOTAProjectGroup> GetProjectGroup();
Intf<IOTAProject> GetCurrentProject();

// HTML Help's "open at a context" command and its close-all request.
inline constexpr unsigned HH_HELP_CONTEXT = 15;
inline constexpr unsigned HH_CLOSE_ALL = 18;
// The HTML Help control's class, whose in-process server is the library.
inline constexpr const char* HtmlHelpServerKey = "CLSID\\{adb880a6-d8ff-11cf-9377-00aa003b7a11}\\InprocServer32";
void ShowHelp(int context);
// The help file ShowHelp opens: "Help\QVHelp.chm" in the add-in's folder.
std::string HelpFileName();
// Unloads the help control (the unit's finalisation).
void QVOTALib_Finalization();

}  // namespace qv
