// The open modules of the host: opening projects, packages, project groups
// and units from disk, the current module, the code editor's windows and top
// view (IOTAModuleServices, IOTAEditorServices), the older tool services'
// current file, and the Edit menu's Undo and Redo.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "host/HostModules.h"

namespace qv {

class THostIDE;

class THostModuleServices : public TInterfacedObject,
                            public virtual IOTAModuleServices,
                            public virtual IOTAEditorServices {
public:
    explicit THostModuleServices(THostIDE& host);
    ~THostModuleServices() override;
    void* QueryInterface(const TGUID& iid) override;

    // IOTAModuleServices
    int GetModuleCount() override { return int(modules_.size()); }
    Intf<IOTAModule> GetModule(int index) override;
    Intf<IOTAModule> CurrentModule() override { return current_; }
    Intf<IOTAModule> FindModule(const std::string& fileName) override;
    // Raises EProjectFileError naming the file (and the line) when it
    // cannot be read or parsed; nil when an IDE notifier cancelled.
    Intf<IOTAModule> OpenModule(const std::string& fileName) override;
    bool CloseAll() override;
    bool SaveAll() override;

    // IOTAEditorServices
    Intf<IOTAEditView> GetTopView() override;
    Intf<IOTASourceEditor> GetTopBuffer() override;

    // The host's side.
    THostIDE& Host() { return host_; }
    // Opens FILE as a unit whatever its extension: a program or package
    // source, an include file, as the text it is.  The open module when
    // the file is open already.
    Intf<IOTAModule> OpenSourceFile(const std::string& fileName);
    // The open module of FILE (made a full path): the one of exactly that
    // name, else the one whose name differs only in letter case.  Two of
    // those and none exact: an error naming both.
    THostModule* FindHostModule(const std::string& fileName) const;
    // A module took a new file name: it is found by that name from now on.
    void ModuleRenamed(THostModule* module, const std::string& oldName);
    THostModule* Module(int index) const;
    // Closing: the IDE notifiers hear "closing" (and may cancel), then the
    // module goes.  A project group closes its projects first.
    bool CloseModule(THostModule* module);
    // Drops a module without asking anyone (the host is going).
    void ForgetModule(THostModule* module) { RemoveModule(module); }
    void SetCurrent(THostModule* module);
    // The main code editor window, made on first use.
    Intf<THostEditWindow> MainEditWindow();
    int EditWindowCount() const { return int(windows_.size()); }
    THostEditWindow* EditWindow(int index) const { return windows_.at(size_t(index)).get(); }
    // A further window with a new view of Editor's buffer.
    THostEditView* NewEditWindow(THostSourceEditor& editor);
    // The source editor shown in front of the code editor, or nil.
    THostSourceEditor* TopEditor() const;
    // Edit > Undo and Redo on the top editor; false when there was nothing.
    bool Undo();
    bool Redo();
    // The desktop file of a project or group ("Demo.bpg" -> "Demo.dsk").
    static std::string DesktopFileName(const std::string& fileName);
    // Tells the IDE notifiers that the desktop of the current project (or
    // group) is saved; what the add-in keeps there goes with it.
    void SaveDesktop();
    // Writes the desktop file, then tells the IDE notifiers (ofnProjectDesktopSave).
    void WriteDesktop(const std::string& desktopFile);
    // Reads the desktop file (when there is one), then tells the IDE
    // notifiers (ofnProjectDesktopLoad).
    void LoadDesktop(const std::string& desktopFile);

private:
    THostModule* OpenUnit(const std::string& fileName);
    THostModule* OpenProject(const std::string& fileName);
    THostModule* OpenProjectGroup(const std::string& fileName);
    void AddModule(const Intf<THostModule>& module);
    void RemoveModule(THostModule* module);
    void ShowEditorOf(THostModule* module);
    void UndoExecute(TObject* sender);
    void SelectAllExecute(TObject* sender);
    void NewEditWindowExecute(TObject* sender);
    void RedoExecute(TObject* sender);
    void UndoUpdate(TObject* sender);
    void RedoUpdate(TObject* sender);
    bool NotifyFile(TOTAFileNotification code, const std::string& fileName);
    bool AutoSaveDesktop();

    THostIDE& host_;
    std::vector<Intf<THostModule>> modules_;  // in the order they opened
    // The open modules by their file names in lower case.
    std::unordered_multimap<std::string, THostModule*> byName_;
    Intf<THostModule> current_;
    std::vector<Intf<THostEditWindow>> windows_;
    int opening_ = 0;  // nesting of OpenModule calls
};

// The IDE's older add-in interface: the file in the current editor.
class THostToolServices : public TIToolServices {
public:
    explicit THostToolServices(THostModuleServices& modules) : modules_(modules) {}
    std::string GetCurrentFile() override;
    int GetUnitCount() override;
    std::string GetUnitName(int index) override;
    bool OpenFile(const std::string& fileName) override;

private:
    THostModuleServices& modules_;
};

}  // namespace qv
