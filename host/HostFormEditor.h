// The host's form editor: a unit's form file opened as a live form that the
// user designs.  It hands out the form's components (IOTAComponent), its
// designer (IDesigner), tells form notifiers of renamed components and of
// changes, keeps the field declarations of the unit's form class in step,
// and saves the form file with a backup of its previous content.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/NotifierList.h"
#include "host/HostDesigner.h"
#include "host/HostEditor.h"
#include "host/HostModules.h"
#include "platform/streaming/FormLoader.h"
#include "platform/toolsapi/ToolsAPI.h"

namespace qv {

class THostComponent;
class THostDesigner;
class TPopupMenu;

// A component pasted onto a form: its class and the name it had where it
// was copied.
struct TPastedComponent {
    std::string TypeName;
    std::string Name;
};

class THostFormEditor : public TInterfacedObject,
                        public virtual IOTAFormEditor,
                        public virtual INTAFormEditor,
                        public virtual IHostFileEditor {
public:
    // Loads the form file; EFormFileError naming it when it is malformed.
    THostFormEditor(THostModule* module, const std::string& dfmPath);
    ~THostFormEditor() override;
    void* QueryInterface(const TGUID& iid) override;

    // IOTANotifier: nothing to do for the editor itself.
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}

    // IOTAEditor
    int AddNotifier(const Intf<IOTANotifier>& notifier) override;
    void RemoveNotifier(int index) override;
    std::string GetFileName() override { return fileName_; }
    Intf<IOTAModule> GetModule() override { return Intf<IOTAModule>(module_); }
    bool GetModified() override { return modified_; }
    bool MarkModified() override;
    void Show() override;

    // IOTAFormEditor
    Intf<IOTAComponent> GetRootComponent() override;
    Intf<IOTAComponent> FindComponent(const std::string& name) override;
    Intf<IOTAComponent> GetComponentFromHandle(TOTAHandle componentHandle) override;
    int GetSelCount() override { return int(selection_.size()); }
    Intf<IOTAComponent> GetSelComponent(int index) override;
    // Drops a component as the designer does: named after its class with the
    // smallest free number (Button1), reported renamed from "" and then the
    // form modified; its field is added to the form class.
    Intf<IOTAComponent> CreateComponent(const Intf<IOTAComponent>& container, const std::string& typeName, int x,
                                        int y, int width, int height) override;

    // INTAFormEditor
    Intf<IDesigner> GetFormDesigner() override;

    // IHostFileEditor
    void SaveFile(bool force) override;
    void RenameFile(const std::string& newFileName) override { fileName_ = newFileName; }
    void DetachFromModule() override;

    // The host's side.
    TComponent* Root() const { return form_ ? form_->Root() : nullptr; }
    TLiveForm* LiveForm() const { return form_.get(); }
    // The components of the form in file order, the root first.
    std::vector<TComponent*> Components() const;
    // The components `owner` owns, in file order.
    std::vector<TComponent*> OwnedComponents(const TComponent* owner) const;
    // The form's component of that name (ASCII case ignored; the root too), or nil.
    TComponent* FindByName(const std::string& name) const;
    bool HoldsComponent(const TComponent* c) const;
    Intf<IOTAComponent> Wrap(TComponent* c);

    // Renames as the designer does; EComponentError "'X' is not a valid
    // component name" or "A component named X already exists".
    void Rename(TComponent* c, const std::string& newName);
    // Sets a published property (dotted path) from text; false when there is none.
    bool SetProperty(TComponent* c, const std::string& path, const std::string& value);
    // Deletes the component and what it holds, each reported renamed to "".
    void DeleteComponent(TComponent* c);
    // Pastes components onto the form: each keeps its name when that is
    // free, else is numbered after its class (Button2); all are reported
    // renamed from "", in order, and then the form modified once.
    std::vector<TComponent*> PasteComponents(const std::vector<TPastedComponent>& pasted);
    // The smallest numbered free name: base + 1, 2, ...  Whether the result
    // is a valid name is for the rename to judge.
    std::string UniqueName(const std::string& base) const;
    // Tells form and module notifiers that the form changed; marks it modified.
    void NotifyModified();

    // Aligns the selected controls that share the parent of the first
    // selected one: edges and centres to the first one's, the group centred
    // in the parent, or spaced with equal gaps between the outermost two
    // (three controls at least).  False when nothing moved; a move is
    // reported as a change of the form.
    bool AlignSelection(THostAlign command);
    // Moves the controls by (dx, dy), as a drag in the designer does; the
    // form itself and components that are no controls of the form stay.
    // One change of the form is reported; false when nothing moved.
    bool MoveControls(const std::vector<TControl*>& controls, int dx, int dy);
    // Gives the control new bounds, as resizing it in the designer does;
    // one change reported; false when nothing changed.
    bool PlaceControl(TControl* control, int left, int top, int width, int height);

    // The designer's context menu.  Like the IDE's it has no name, and it
    // is filled anew with the IDE's items each time it pops up.
    TPopupMenu* DesignerMenu() const { return designerMenu_.get(); }
    // A right click on the form: the context menu pops up over it.
    void PopupDesignerMenu();

    // The clipboard commands on the selection (the form itself excepted):
    // the components go to the clipboard as form text ("object Button1:
    // TButton ... end"), one after the other; pasting adds what such a text
    // describes to the form, renamed when the name is taken.  False when
    // there was nothing to do.
    bool CopySelection();
    bool CutSelection();
    bool PasteFromClipboard();
    bool DeleteSelection();

    const std::vector<TComponent*>& Selection() const { return selection_; }
    void Select(TComponent* c, bool add);
    void SetSelection(const std::vector<TComponent*>& components);

    // Called by wrappers as they go.
    void Unregister(THostComponent* wrapper);

private:
    class TWatcher;
    void DesignerMenuPopup(TObject* sender);
    std::vector<TComponent*> SelectedComponents() const;
    std::vector<Intf<IOTAFormNotifier>> FormNotifiers() const;
    void NotifyRenamed(TComponent* c, const std::string& oldName, const std::string& newName);
    // The class of a component that can be dropped on the form, or an error.
    TClass DroppableClass(const std::string& typeName) const;
    // Creates, names and places a component and adds its field, reporting nothing.
    TComponent* AddComponent(TClass cls, TComponent* target, const std::string& name, int x, int y, int width,
                             int height);
    void Forget(TComponent* c);
    void EditUnitSource(const std::string& newSource);
    std::string UnitSource() const;
    std::string FormClassName() const;

    THostModule* module_;
    std::string fileName_;
    std::string formFile_;  // where the form's text is on disk
    std::unique_ptr<TLiveForm> form_;
    std::unique_ptr<TWatcher> watcher_;
    Intf<THostDesigner> designer_;
    TNotifierList<IOTANotifier> notifiers_;
    std::vector<THostComponent*> wrappers_;
    std::vector<TComponent*> selection_;
    std::unique_ptr<TPopupMenu> designerMenu_;
    bool modified_ = false;
};

// The form editor factory of the host's designer.
Intf<IOTAFormEditor> MakeHostFormEditor(THostModule& module, const std::string& dfmPath);
// Makes units with a form file open their form in the host's designer.
void UseHostFormDesigner();

}  // namespace qv
