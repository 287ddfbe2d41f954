/*
 * Gives experts their common behaviour: the active switch, the settings in the registry, the
 * action of a command expert, and the two lists in which experts are registered. Each class level
 * loads and saves its own values and calls its base for the rest. QVExpert_Initialization must run
 * before the first registration, the IDE's main window must exist before a command expert is
 * constructed, and BorlandIDEServices must be set before settings are loaded or saved.
 */
#include "addin/core/QVExpert.h"

#include <memory>

#include "platform/vcl/Graphics.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/Resources.h"

namespace qv {

const TGUID IQVXWizard::IID = TGUID::Parse("{49008F3D-7DB4-4585-858E-70608A680B36}");
const TGUID IQVXActionIntf::IID = TGUID::Parse("{02D9AFC2-B699-4EE2-B5EA-5C665B810520}");
const TGUID IQVXIDEEnhConfigIntf::IID = TGUID::Parse("{585BBFD1-29A5-4209-891C-F3E006BDEA1D}");
const TGUID IQVXConfigIntf::IID = TGUID::Parse("{C3B8A31D-BF0C-4AE1-A450-FA93CE082BC7}");

QV_CLASS_IMPL(TCustomQVBaseExpert, TNotifierObject)
QV_CLASS_IMPL(TCustomQVExpert, TCustomQVBaseExpert)
QV_CLASS_IMPL(TCustomQVEnhExpert, TCustomQVBaseExpert)

// --- settings ----------------------------------------------------------------
std::string GetSettingsKey() {
    // The services are asked on each call, so the key cannot be built before the entry point has
    // stored BorlandIDEServices.
    Intf<IOTAServices> services = Supports<IOTAServices>(BorlandIDEServices);
    if (!services) throw Exception("The IDE offers no services");
    return services->GetBaseRegistryKey() + "\\Quorvel\\";
}

// A missing component and one that is not a TCustomForm end in the same exception, since the cast
// gives null for both.
TCustomForm* GetAppBuilder() {
    TComponent* found = Application() ? Application()->FindComponent("AppBuilder") : nullptr;
    auto* form = dynamic_cast<TCustomForm*>(found);
    if (!form) throw Exception("Can not Find AppBuilder Class");
    return form;
}

void* AddinModule() {
    // Asked once per load: finding the module of an address walks the loader's symbol tables.
    static void* const module = ModuleOfAddress(reinterpret_cast<const void*>(&AddinModule));
    return module;
}

// --- TCustomQVBaseExpert -------------------------------------------------------
TCustomQVBaseExpert::TCustomQVBaseExpert() { Active = true; }

// Each class answers for the interface it adds and passes other IDs to its base. An override that
// leaves out the base call would hide the inherited interfaces from Supports.
void* TCustomQVBaseExpert::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IQVXWizard>(this, iid)) return p;
    return TNotifierObject::QueryInterface(iid);
}

void TCustomQVBaseExpert::SetActive(bool value) { Active = value; }

void TCustomQVBaseExpert::LoadSettings() {
    TRegIniFile ini(GetSettingsKey());
    // Goes through the virtual SetActive instead of the field, so a command expert's action is
    // shown or hidden too. A missing value counts as active.
    SetActive(ini.ReadBool(GetSectionName(), "Active", true));
}

void TCustomQVBaseExpert::SaveSettings() {
    TRegIniFile ini(GetSettingsKey());
    ini.WriteBool(GetSectionName(), "Active", Active);
}

// --- TCustomQVExpert -----------------------------------------------------------
TCustomQVExpert::TCustomQVExpert() {
    auto* action = new TAction(GetAppBuilder());
    action->Category = "Quorvel";
    // Both pointers start on the same action. After SetAction they can differ, and the destructor
    // compares them to choose between deleting the action and giving back its handlers.
    ownAction_ = action;
    Action.reset(action);
}

TCustomQVExpert::~TCustomQVExpert() {
    // The handlers of our action point into this library: once the expert
    // goes (at library unload) nobody may run them, so the action goes too.
    // An action that belongs to the host (SetAction) gets back the handlers
    // it had: the host's command goes on working, and no handler of ours
    // stays behind on it.
    TCustomAction* a = Action.get();
    if (!a) return;
    if (a == ownAction_.get()) {
        delete a;
        return;
    }
    a->OnExecute = hostOnExecute_;
    a->OnUpdate = hostOnUpdate_;
    a->OnHint = hostOnHint_;
}

void* TCustomQVExpert::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IQVXActionIntf>(this, iid)) return p;
    return TCustomQVBaseExpert::QueryInterface(iid);
}

void TCustomQVExpert::SetActive(bool value) {
    TCustomQVBaseExpert::SetActive(value);
    // Switching off hides the action and does not touch its enabled state.
    if (TCustomAction* a = Action.get()) a->SetVisible(value);
}

void TCustomQVExpert::LoadSettings() {
    TCustomQVBaseExpert::LoadSettings();
    TRegIniFile ini(GetSettingsKey());
    int shortCut = ini.ReadInteger(GetSectionName(), "ShortCut", 0);
    // The shortcut is stored as its number; without a stored value it becomes 0, which is no
    // shortcut, whatever the action had before.
    if (TCustomAction* a = Action.get()) a->SetShortCut(TShortCut(shortCut));
}

void TCustomQVExpert::SaveSettings() {
    // Groups the base class's "Active" write with the shortcut write below; Commit is reached only
    // if neither throws.
    TRegistryUpdate settings;
    TCustomQVBaseExpert::SaveSettings();
    TRegIniFile ini(GetSettingsKey());
    ini.WriteInteger(GetSectionName(), "ShortCut", Action.get() ? Action->ShortCut() : 0);
    settings.Commit();
}

// With a host action, our own action is deleted and the host's handlers are kept. With our own
// action again, nothing is deleted or copied. With nil or something that is no TCustomAction, our
// own action goes and the expert is left without one.
void TCustomQVExpert::SetAction(TBasicAction* action) {
    auto* custom = dynamic_cast<TCustomAction*>(action);
    if (TCustomAction* own = ownAction_.get(); own && own != custom) {
        ownAction_ = nullptr;
        delete own;  // replaced: our own action is no longer used
    }
    if (custom && custom != ownAction_.get()) {
        // Copied before the expert puts its own handlers on the action, so handlers must be
        // assigned after SetAction, not before.
        hostOnExecute_ = custom->OnExecute;
        hostOnUpdate_ = custom->OnUpdate;
        hostOnHint_ = custom->OnHint;
    }
    Action.reset(custom);
}

bool TCustomQVExpert::GetIcon(TIcon*& icon) {
    // Cleared first, so the caller sees nil when there is no icon name or when loading throws.
    icon = nullptr;
    std::string name = GetIconName();
    if (name.empty()) return false;
    TResourceStream stream(AddinModule(), name, "IMG");
    auto loaded = std::make_unique<TIcon>();
    loaded->LoadFromStream(stream);
    icon = loaded.release();
    return true;
}

// --- TCustomQVEnhExpert ----------------------------------------------------------
void* TCustomQVEnhExpert::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IQVXIDEEnhConfigIntf>(this, iid)) return p;
    return TCustomQVBaseExpert::QueryInterface(iid);
}

// --- registration lists ------------------------------------------------------------
using TExpertList = std::vector<Intf<IInterface>>;
// Both lists are null outside the time between initialization and finalization. The counts then
// give 0 and the getters nil, but FindExpert, and with it RegisterExpert, fails its assertion.
static TExpertList* QVExpertList = nullptr;
static TExpertList* QVIDEEnhancementList = nullptr;

void RegisterExpert(const Intf<IInterface>& expert) {
    Intf<IQVXWizard> wizard = Supports<IQVXWizard>(expert);
    if (!wizard) throw Exception("专家必须实现IQVXWizard接口");
    // The first expert with a name wins; a later one with the same name is dropped without an
    // error.
    if (!FindExpert(wizard->GetName())) QVExpertList->push_back(expert);
}

void RegisterIDEEnhancement(const Intf<IInterface>& expert) {
    if (!Supports<IQVXWizard>(expert)) throw Exception("专家必须实现IQVXWizard接口");
    if (!Supports<IQVXIDEEnhConfigIntf>(expert)) throw Exception("IDE增强特性必须实现IQVXIDEEnhConfigIntf接口");
    // Unlike command experts, enhancements are not compared by name, so two with the same name
    // both stay.
    QVIDEEnhancementList->push_back(expert);
}

Intf<IInterface> FindExpert(const std::string& name) {
    Assert(QVExpertList != nullptr, "QVExpert", 332, "错误：QVExpertList 为空指针!");
    for (const Intf<IInterface>& e : *QVExpertList) {
        Intf<IQVXWizard> wizard = Supports<IQVXWizard>(e);
        if (wizard && wizard->GetName() == name) return e;
    }
    return nullptr;
}

// With three entries, indexes 0 to 2 give an expert, while -1 and 3 give nil. TQVExperts turns
// that nil into EListError.
static Intf<IInterface> EntryAt(const TExpertList* list, int index) {
    if (!list || index < 0 || index >= int(list->size())) return nullptr;
    return (*list)[size_t(index)];
}

Intf<IInterface> GetExpert(int index) { return EntryAt(QVExpertList, index); }
Intf<IInterface> GetIDEEnhancement(int index) { return EntryAt(QVIDEEnhancementList, index); }
int ExpertCount() { return QVExpertList ? int(QVExpertList->size()) : 0; }
int IDEEnhancementCount() { return QVIDEEnhancementList ? int(QVIDEEnhancementList->size()) : 0; }

void QVExpert_Initialization() {
    QVExpertList = new TExpertList;
    QVIDEEnhancementList = new TExpertList;
}

void QVExpert_Finalization() {
    // Freeing the lists releases the experts.
    delete QVIDEEnhancementList;
    QVIDEEnhancementList = nullptr;
    delete QVExpertList;
    QVExpertList = nullptr;
}

}  // namespace qv
