// The IDE's windows and commands around the form designer: the Alignment
// Palette, whose buttons align the designer's selection; the Object
// Inspector with its context menu; the clipboard commands on the designer's
// selection; toggling between a form and its unit (F12); the standard tool
// bar's docking and its View command; the Tools menu's external programs;
// and running the project's program without the debugger.
#pragma once

#include <string>
#include <vector>

#include "host/HostDesigner.h"
#include "platform/rtl/Classes.h"

namespace qv {

class THostIDE;
class THostFormEditor;
class TControl;
class TForm;
class TToolBar;

// One external program of the Tools menu, as the IDE keeps it under its
// base key's "Transfer" key (Title0, Path0, Params0, WorkingDir0, ...).
struct THostTool {
    std::string Title, Path, Params, WorkingDir;
};

// The entries of the Tools menu in the registry: none for a missing or
// unreadable "Count".
std::vector<THostTool> ReadHostTools();

class THostIDEWindows {
public:
    explicit THostIDEWindows(THostIDE& host);
    THostIDEWindows(const THostIDEWindows&) = delete;
    THostIDEWindows& operator=(const THostIDEWindows&) = delete;

    TForm* AlignPalette() const { return alignPalette_; }
    TForm* PropertyInspector() const { return inspector_; }
    // The form editor of the module in front, or nil.
    THostFormEditor* CurrentFormEditor() const;
    // The form editor when the form (not its unit) is in front, or nil.
    THostFormEditor* FormInFront() const;

    // The handlers (bound by the windows and actions built here).
    void AlignButtonClick(TObject* sender);
    void EditCutExecute(TObject* sender);
    void EditCopyExecute(TObject* sender);
    void EditPasteExecute(TObject* sender);
    void EditDeleteExecute(TObject* sender);
    void ToggleFormUnitExecute(TObject* sender);
    void ViewStandardExecute(TObject* sender);
    void ViewStandardUpdate(TObject* sender);
    void RunNoDebugExecute(TObject* sender);
    void ToolExecute(TObject* sender);
    void ToolBarGetSiteInfo(TObject* sender, TControl* client, bool& canDock);
    void ToolBarStartDock(TObject* sender);
    void ToolBarEndDock(TObject* sender, TObject* target, int x, int y);

private:
    void BuildAlignPalette();
    void BuildInspector();
    void BindCommands();
    void BuildToolsMenu();

    THostIDE& host_;
    TForm* alignPalette_ = nullptr;
    TForm* inspector_ = nullptr;
    std::vector<THostTool> tools_;
};

}  // namespace qv
