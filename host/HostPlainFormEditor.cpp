/*
 * Supplies a form editor that knows a form file's name and its module but reports no components,
 * no selection and no changes. It keeps two names: the one the editor goes by, which a rename
 * changes at once, and the one the form's text is stored under, which catches up at the next save.
 * The maker function at the end serves as the form editor factory when no other has been set.
 */
#include "host/HostPlainFormEditor.h"

#include "host/HostEditor.h"
#include "host/HostModuleServices.h"
#include "host/ProjectFiles.h"

namespace qv {
namespace {

class THostPlainFormEditor : public TInterfacedObject, public virtual IOTAFormEditor, public virtual IHostFileEditor {
public:
    // Members are initialised in declaration order, so fileName_ copies the argument before
    // formFile_ moves it away; swapping the two declarations would leave fileName_ with a
    // moved-from string.
    THostPlainFormEditor(THostModule* module, std::string fileName)
        : module_(module), fileName_(fileName), formFile_(std::move(fileName)) {}
    void* QueryInterface(const TGUID& iid) override {
        if (void* p = QueryOneOf<IOTAFormEditor, IOTAEditor, IOTANotifier, IHostFileEditor>(this, iid)) return p;
        return TInterfacedObject::QueryInterface(iid);
    }

    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}

    // No notifier hears anything from a form nobody designs.
    int AddNotifier(const Intf<IOTANotifier>&) override { return -1; }
    void RemoveNotifier(int) override {}
    std::string GetFileName() override { return fileName_; }
    Intf<IOTAModule> GetModule() override { return Intf<IOTAModule>(module_); }
    bool GetModified() override { return false; }
    bool MarkModified() override { return false; }
    void Show() override {
        if (!module_) return;
        // The editor does not know its own index, so it looks for itself in the module. The cast
        // makes both sides pointers to the same IOTAEditor base, which a plain comparison needs
        // under multiple inheritance.
        for (int i = 0; i < module_->GetModuleFileCount(); ++i)
            if (module_->GetModuleFileEditor(i).get() == static_cast<IOTAEditor*>(this)) module_->SetCurrentEditor(i);
        if (THostModuleServices* services = module_->Services()) services->SetCurrent(module_);
    }

    Intf<IOTAComponent> GetRootComponent() override { return nullptr; }
    Intf<IOTAComponent> FindComponent(const std::string&) override { return nullptr; }
    Intf<IOTAComponent> GetComponentFromHandle(TOTAHandle) override { return nullptr; }
    int GetSelCount() override { return 0; }
    Intf<IOTAComponent> GetSelComponent(int) override { return nullptr; }
    Intf<IOTAComponent> CreateComponent(const Intf<IOTAComponent>&, const std::string& typeName, int, int, int,
                                        int) override {
        throw Exception("Cannot create a " + typeName + ": the form " + fileName_ + " is not being designed");
    }

    // The form is never changed here: saving only copies the form file
    // when the unit was renamed.
    void SaveFile(bool) override {
        if (fileName_ == formFile_) return;
        // After a rename from A.dfm to B.dfm this reads A.dfm and writes B.dfm. formFile_ moves on
        // only afterwards, so an exception here leaves it at A.dfm and the next save tries again.
        SaveWithBackup(fileName_, ReadProjectFileText(formFile_));
        formFile_ = fileName_;
    }
    void RenameFile(const std::string& newFileName) override { fileName_ = newFileName; }
    // From here on Show returns at once, as it tests the pointer first.
    void DetachFromModule() override { module_ = nullptr; }

private:
    THostModule* module_;
    std::string fileName_;
    std::string formFile_;  // where the form's text is on disk
};

}  // namespace

Intf<IOTAFormEditor> MakePlainFormEditor(THostModule& module, const std::string& dfmPath) {
    return Intf<IOTAFormEditor>(new THostPlainFormEditor(&module, dfmPath));
}

void UsePlainFormEditorsUnlessDesigned() {
    if (!FormEditorFactory()) SetFormEditorFactory(&MakePlainFormEditor);
}

}  // namespace qv
