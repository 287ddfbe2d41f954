// The tools tool bar: one button per external program configured in the
// IDE's Tools menu, each with the program's icon, on an IDE tool bar
// "Toolsbar" that looks and docks like the standard one; a "Toolsbar"
// command in the View category shows and hides it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "addin/core/QVExpert.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Graphics.h"

namespace qv {

class TFormToolbar;

// One configured external tool.
class TToolParam : public TPersistent {
    QV_CLASS(TToolParam)
public:
    std::string Params;
    std::string WorkingDir;
    const std::string& Path() const { return path_; }
    // Stores the path and, when the file exists, loads its first icon.
    void SetPath(const std::string& path);
    const std::string& Title() const { return title_; }
    // Stores the menu title without its accelerator marks ("&").
    void SetTitle(const std::string& title);
    // True while the program file exists (looked at anew each time).
    bool Valid() const;
    const TIcon& Icon() const { return icon_; }

private:
    std::string path_, title_;
    TIcon icon_;
};

class TQVToolbarExpert : public TCustomQVEnhExpert {
    QV_CLASS(TQVToolbarExpert)
public:
    ~TQVToolbarExpert() override;

    std::string GetSectionName() override { return "Toolbar"; }
    std::string GetIDString() override { return "Quorvel.ToolbarExpert"; }
    std::string GetName() override { return "Toolbar Expert"; }
    std::string GetConfigCaption() override { return "Toolsbar"; }
    TCustomForm* GetConfigForm(TComponent* owner) override;
    void Execute() override {}
    void LoadSettings() override;
    void SaveSettings() override;

    // The tool buttons' actions and the view command.
    void ToolExecute(TObject* sender);
    void ToolUpdate(TObject* sender);
    void ViewExecute(TObject* sender);
    void ViewUpdate(TObject* sender);

    const std::vector<std::unique_ptr<TToolParam>>& Tools() const { return tools_; }

private:
    // False when the host has no "StandardToolBar" to model it on.
    bool CreateToolbar();
    void CreateButtons();
    void RemoveToolbar();

    TComponentPtr<TFormToolbar> configPage_;
    TComponentPtr<TToolBar> toolbar_;
    TComponentPtr<TAction> viewCommand_;
    std::vector<std::unique_ptr<TToolParam>> tools_;
};

// A tool's parameters or working directory with the IDE's macros expanded:
// $EDNAME (the file in the editor), $PATH(x), $NAME(x), $NAMEONLY(x) and
// $EXT(x) (parts of the file name x, which may hold macros itself), and
// $SAVE / $SAVEALL (save the current file / all files first; they expand to
// nothing).  A macro it does not know stays as written.
std::string ExpandToolMacros(const std::string& text);

void QVToolbar_Initialization();
void QVToolbar_Finalization();

}  // namespace qv
