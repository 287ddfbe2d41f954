// A component of a designed form as the IDE hands it out (IOTAComponent,
// INTAComponent).  It refers to the live component while that exists; once
// the component is deleted or the form closed, it answers as empty.
#pragma once

#include <string>

#include "platform/toolsapi/ToolsAPI.h"

namespace qv {

class THostFormEditor;

class THostComponent : public TInterfacedObject, public virtual IOTAComponent, public virtual INTAComponent {
public:
    THostComponent(THostFormEditor* editor, TComponent* component);
    ~THostComponent() override;
    void* QueryInterface(const TGUID& iid) override;

    // IOTAComponent
    std::string GetComponentType() override;
    TOTAHandle GetComponentHandle() override { return component_; }
    Intf<IOTAComponent> GetParent() override;
    bool IsTControl() override;
    int GetPropCount() override;
    std::string GetPropName(int index) override;
    bool GetPropValueByName(const std::string& name, std::string& value) override;
    // "Name" renames the component as the designer does (and raises the
    // designer's error for a bad or taken name); other names set the
    // published property (dotted for an object's: "Font.Size").  False
    // for a property the component does not have.
    bool SetPropByName(const std::string& name, const std::string& value) override;
    int GetComponentCount() override;
    Intf<IOTAComponent> GetComponent(int index) override;
    bool Select(bool addToSelection) override;
    bool Delete() override;

    // INTAComponent
    TComponent* GetComponent() override { return component_; }

    // The component or the form is gone.
    void Forget() {
        component_ = nullptr;
        editor_ = nullptr;
    }

private:
    THostFormEditor* editor_;
    TComponent* component_;
};

}  // namespace qv
