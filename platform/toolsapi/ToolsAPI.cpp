/*
 * Gives the tools interfaces their run-time identities and holds the global entry points through
 * which an add-in reaches the IDE. An interface is asked for by IID: QueryInterface tries the
 * interface its own class adds, then falls back to the base class, so a request climbs the
 * hierarchy until one level answers. The notifier base and the selection list both follow this
 * pattern. The service globals start out empty and are of use only once the host has filled them.
 */
#include "platform/toolsapi/ToolsAPI.h"

#include <vector>

namespace qv {

// Our own identifiers for the IDE interfaces.
const TGUID IOTANotifier::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1001}");
// Each IID must stay unique, because a query has nothing else to tell one interface from another;
// a new interface needs a value not used in this list.
const TGUID IOTAWizard::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1002}");
const TGUID IOTAIDENotifier::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1003}");
const TGUID IBorlandIDEServices::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1010}");
const TGUID IOTAEnvironmentOptions::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1011}");
const TGUID IOTAServices::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1012}");
const TGUID IOTAWizardServices::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1013}");
const TGUID INTAServices::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1014}");
const TGUID IOTAEditorNotifier::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1020}");
const TGUID IOTAModuleNotifier::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1021}");
const TGUID IOTAFormNotifier::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1022}");
const TGUID IOTAEditor::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1023}");
const TGUID IOTAEditReader::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1024}");
const TGUID IOTAEditWriter::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1025}");
const TGUID IOTASourceEditor::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1026}");
const TGUID IOTAEditPosition::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1027}");
const TGUID IOTAEditBlock::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1028}");
const TGUID INTAEditWindow::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1029}");
const TGUID IOTAEditView::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D102A}");
const TGUID IOTAEditActions::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D102B}");
const TGUID IOTAEditorServices::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D102C}");
const TGUID IOTAComponent::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D102D}");
const TGUID INTAComponent::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D102E}");
const TGUID IDesignerSelections::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D102F}");
const TGUID IDesigner::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1030}");
const TGUID IOTAFormEditor::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1031}");
const TGUID INTAFormEditor::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1032}");
const TGUID IOTAModule::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1033}");
const TGUID IOTAModuleInfo::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1034}");
const TGUID IOTAProject::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1035}");
const TGUID IOTAProjectGroup::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1036}");
const TGUID IOTAModuleServices::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1037}");
const TGUID IOTAPackageServices::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1038}");
const TGUID IOTASourceBreakpoint::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1039}");
const TGUID IOTADebuggerServices::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D103A}");
const TGUID IOTAMessageServices::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D103B}");

Intf<IBorlandIDEServices> BorlandIDEServices;
// A plain pointer, unlike the Intf above, so it holds no reference and stays null until the host
// sets it.
TIToolServices* ToolServices = nullptr;

QV_CLASS_IMPL(TNotifierObject, TInterfacedObject)

void* TNotifierObject::QueryInterface(const TGUID& iid) {
    // The result is a void pointer, so it must already point at the IOTANotifier part of the
    // object; with virtual bases that address can differ from this.
    if (void* p = QueryOneOf<IOTANotifier>(this, iid)) return p;
    return TInterfacedObject::QueryInterface(iid);
}

namespace {

class TDesignerSelections : public TInterfacedObject, public virtual IDesignerSelections {
public:
    void* QueryInterface(const TGUID& iid) override {
        if (void* p = QueryOneOf<IDesignerSelections>(this, iid)) return p;
        return TInterfacedObject::QueryInterface(iid);
    }
    // Returns the new item's index: 0 for the first, 2 for the third. Duplicates and null are
    // stored as given.
    int Add(TPersistent* item) override {
        items_.push_back(item);
        return int(items_.size()) - 1;
    }
    int Count() override { return int(items_.size()); }
    TPersistent* Get(int index) override {
        // The sign is tested before the cast, since -1 as size_t would be a huge index. With three
        // items, Get(2) gives the last, while Get(3) and Get(-1) give null.
        return index >= 0 && index < int(items_.size()) ? items_[size_t(index)] : nullptr;
    }

private:
    // Not owned: the list never frees its items, so they must outlive any use made of them through
    // it.
    std::vector<TPersistent*> items_;
};

}  // namespace

// The class is local to this file, so other code gets a list only here; each call makes a separate
// one.
Intf<IDesignerSelections> CreateSelectionList() { return Intf<IDesignerSelections>(new TDesignerSelections); }

}  // namespace qv
