// The host's modules: a unit (its source editor, and its form editor when a
// form file lies next to it), a project or package (its project file's
// source editor and its module entries), and a project group.
#pragma once

#include <string>
#include <vector>

#include "host/NotifierList.h"
#include "host/HostEditor.h"
#include "host/ProjectFiles.h"
#include "platform/toolsapi/ToolsAPI.h"

namespace qv {

class THostModuleServices;
class THostModule;

// Makes the form editor of a unit whose form file exists: the host's
// designer (HostFormEditor) unless another is set.  Without one, units have
// no form editor.
using TFormEditorFactory = Intf<IOTAFormEditor> (*)(THostModule& module, const std::string& dfmPath);
void SetFormEditorFactory(TFormEditorFactory factory);
TFormEditorFactory FormEditorFactory();

enum class THostModuleKind { Unit, Project, ProjectGroup };

class THostModule : public TInterfacedObject, public virtual IOTAModule {
public:
    THostModule(THostModuleServices* services, THostModuleKind kind, std::string fileName);
    ~THostModule() override;
    void* QueryInterface(const TGUID& iid) override;

    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}

    // IOTAModule
    int AddNotifier(const Intf<IOTAModuleNotifier>& notifier) override;
    void RemoveNotifier(int index) override;
    std::string GetFileName() override { return fileName_; }
    void SetFileName(const std::string& fileName) override;
    std::string GetFileSystem() override { return ""; }
    int GetModuleFileCount() override { return int(editors_.size()); }
    Intf<IOTAEditor> GetModuleFileEditor(int index) override;
    Intf<IOTAEditor> GetCurrentEditor() override;
    int GetOwnerCount() override;
    Intf<IOTAProject> GetOwner(int index) override;
    bool Save(bool childrenOnly, bool forceSave) override;
    bool Close() override;
    void Show() override;

    // The host's side.
    THostModuleKind Kind() const { return kind_; }
    THostModuleServices* Services() const { return services_; }
    void AddEditor(const Intf<IOTAEditor>& editor) { editors_.push_back(editor); }
    THostSourceEditor* SourceEditor() const;
    void SetCurrentEditor(int index) { currentEditor_ = index; }
    int CurrentEditorIndex() const { return currentEditor_; }
    // Tells the module notifiers and the editors that the module is gone
    // and lets go of them (the module services call it when closing).
    void Detach();
    // The notifiers still registered.
    std::vector<Intf<IOTAModuleNotifier>> Notifiers() const;

private:
    THostModuleServices* services_;
    THostModuleKind kind_;
    std::string fileName_;
    std::vector<Intf<IOTAEditor>> editors_;
    TNotifierList<IOTAModuleNotifier> notifiers_;
    int currentEditor_ = 0;
};

class THostModuleInfo : public TInterfacedObject, public virtual IOTAModuleInfo {
public:
    THostModuleInfo(THostModuleServices* services, TOTAModuleType type, std::string name, std::string fileName,
                    std::string formName, std::string designClass);
    void* QueryInterface(const TGUID& iid) override;
    TOTAModuleType GetModuleType() override { return type_; }
    std::string GetName() override { return name_; }
    std::string GetFileName() override { return fileName_; }
    std::string GetFormName() override { return formName_; }
    std::string GetDesignClass() override { return designClass_; }
    Intf<IOTAModule> OpenModule() override;

private:
    THostModuleServices* services_;
    TOTAModuleType type_;
    std::string name_, fileName_, formName_, designClass_;
};

class THostProject : public THostModule, public virtual IOTAProject {
public:
    THostProject(THostModuleServices* services, const ProjectDescription& description);
    void* QueryInterface(const TGUID& iid) override;
    int GetModuleCount() override { return int(entries_.size()); }
    Intf<IOTAModuleInfo> GetModule(int index) override;
    std::string GetProjectKind() override;
    const ProjectDescription& Description() const { return description_; }
    // True when one of the entries is the file.
    bool HoldsFile(const std::string& fileName) const;

private:
    ProjectDescription description_;
    std::vector<Intf<IOTAModuleInfo>> entries_;
};

class THostProjectGroup : public THostModule, public virtual IOTAProjectGroup {
public:
    THostProjectGroup(THostModuleServices* services, std::string fileName);
    void* QueryInterface(const TGUID& iid) override;
    int GetProjectCount() override { return int(projects_.size()); }
    Intf<IOTAProject> GetProject(int index) override;
    Intf<IOTAProject> GetActiveProject() override { return active_; }
    void SetActiveProject(const Intf<IOTAProject>& project) override;
    void AddProject(const Intf<IOTAProject>& project);
    void ClearProjects();

private:
    std::vector<Intf<IOTAProject>> projects_;
    Intf<IOTAProject> active_;
};

}  // namespace qv
