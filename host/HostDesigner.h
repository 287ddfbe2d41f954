// The form designer of a host form editor (IDesigner): unique component
// names, the modification notice, and the selection.  Also the naming rules
// every rename on a designed form goes through, and the edits of the form
// class in the unit's source that follow a component being added, renamed
// or deleted.
#pragma once

#include <string>
#include <string_view>

#include "platform/toolsapi/ToolsAPI.h"

namespace qv {

class THostFormEditor;

class THostDesigner : public TInterfacedObject, public virtual IDesigner {
public:
    explicit THostDesigner(THostFormEditor* editor) : editor_(editor) {}
    void* QueryInterface(const TGUID& iid) override;

    void Modified() override;
    std::string UniqueName(const std::string& baseName) override;
    TComponent* GetRoot() override;
    void GetSelections(const Intf<IDesignerSelections>& list) override;
    void SetSelections(const Intf<IDesignerSelections>& list) override;
    void SelectComponent(TPersistent* instance) override;

    // The editor is gone: every call does nothing from now on.
    void Detach() { editor_ = nullptr; }

private:
    THostFormEditor* editor_;
};

// The alignment commands of the designer (the host's alignment palette).
enum class THostAlign {
    LeftEdges,
    RightEdges,
    Tops,
    Bottoms,
    HorizontalCenters,
    VerticalCenters,
    CenterHorizontallyInWindow,
    CenterVerticallyInWindow,
    SpaceEquallyHorizontally,
    SpaceEquallyVertically,
};

// A name a component of a designed form may bear: an identifier that is no
// reserved word (it becomes a field of the form's class).
bool IsValidComponentName(const std::string& name);

// The name a dropped component of the class gets before numbering: the
// class name without its leading "T" ("TButton" -> "Button").
std::string ComponentBaseName(const std::string& className);

// Edits of the form class's declaration ("TForm1 = class(TForm) ... end;")
// in a unit's source.  Each gives the new source, or the source unchanged
// when the class or the field is not there.
std::string RenameFormField(std::string_view source, const std::string& formClass, const std::string& oldName,
                            const std::string& newName);
// Adds "Name: TypeName;" after the fields the class declares first.
std::string AddFormField(std::string_view source, const std::string& formClass, const std::string& name,
                         const std::string& typeName);
std::string RemoveFormField(std::string_view source, const std::string& formClass, const std::string& name);

}  // namespace qv
