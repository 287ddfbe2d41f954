/*
 * Starts the add-in inside the IDE and ties the registered experts to the action manager. The
 * entry point starts the units, stores the IDE services, creates TQVExperts and registers it as a
 * wizard; the constructor loads the settings and hands over the command experts. GlobalExperts
 * gives the configuration dialog access to this object while it lives.
 */
#include "addin/core/QVExperts.h"

#include "addin/core/QVGlobal.h"
#include "addin/core/QVUnits.h"
#include "platform/rtl/SyncObjs.h"

namespace qv {

QV_CLASS_IMPL(TQVExperts, TNotifierObject)

TQVExperts* GlobalExperts = nullptr;
// The index AddWizard returned, needed to remove the wizard again; -1 while none is registered.
static int WizardIndex = -1;

TQVExperts::TQVExperts() {
    manager_ = new TQVActionManager();
    // This reference keeps the manager alive; manager_ is only a plain pointer for direct calls.
    managerRef_ = Intf<IQVXActionManagerIntf>(manager_);

    for (int i = 0; i < qv::ExpertCount(); ++i) {
        Intf<IInterface> expert = GetExpert(i);
        // Settings come first, so the action already has its stored shortcut and visibility when
        // the manager receives it.
        if (Intf<IQVXWizard> wizard = Supports<IQVXWizard>(expert)) wizard->LoadSettings();
        if (Intf<IQVXActionIntf> withAction = Supports<IQVXActionIntf>(expert)) manager_->AddExpertAction(withAction);
    }
    for (int i = 0; i < IDEEnhancementCount(); ++i)
        if (Intf<IQVXWizard> wizard = Supports<IQVXWizard>(GetIDEEnhancement(i))) wizard->LoadSettings();

    // The mutex tells other programs that the add-in runs, as long as it is
    // loaded (made last: nothing after it can fail).
    mutex_ = CreateNamedMutex(QVMutexName);
    // Set last, so code called from LoadSettings above still finds the previous value, not this
    // object.
    GlobalExperts = this;
}

TQVExperts::~TQVExperts() {
    if (GlobalExperts == this) GlobalExperts = nullptr;
    manager_ = nullptr;
    managerRef_.reset();
    if (mutex_ >= 0) CloseHandle(mutex_);
}

void* TQVExperts::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IOTAWizard>(this, iid)) return p;
    // The manager is a separate object that answers for its own interfaces; the destructor clears
    // manager_ before releasing it.
    if (manager_ && (iid == IQVXActionManagerIntf::IID || iid == IQVXActionManagerExIntf::IID))
        return manager_->QueryInterface(iid);
    return TNotifierObject::QueryInterface(iid);
}

static Intf<IInterface> CheckedEntry(Intf<IInterface> entry, int index) {
    if (!entry) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return entry;
}

int TQVExperts::ExpertCount() const { return qv::ExpertCount(); }
Intf<IInterface> TQVExperts::Experts(int index) const { return CheckedEntry(GetExpert(index), index); }
int TQVExperts::EnhancementCount() const { return IDEEnhancementCount(); }
Intf<IInterface> TQVExperts::Enhancements(int index) const {
    return CheckedEntry(GetIDEEnhancement(index), index);
}

static void TerminateWizard() {
    if (Intf<IOTAWizardServices> services = Supports<IOTAWizardServices>(BorlandIDEServices))
        services->RemoveWizard(WizardIndex);
    WizardIndex = -1;
}

}  // namespace qv

extern "C" bool INITWIZARD0001(qv::IBorlandIDEServices* services, qv::TWizardRegisterProc,
                               qv::TWizardTerminateProc* terminate) {
    using namespace qv;
    try {
        StartUnits();
    } catch (const std::exception& e) {
        throw Exception(std::string("Quorvel could not start: ") + e.what());
    }
    // Must precede the construction of TQVExperts, whose LoadSettings calls build the settings key
    // from these services.
    BorlandIDEServices = Intf<IBorlandIDEServices>(services);
    Intf<IOTAWizard> wizard(new TQVExperts());
    Intf<IOTAWizardServices> wizardServices = Supports<IOTAWizardServices>(BorlandIDEServices);
    if (!wizardServices) throw Exception("The IDE offers no wizard services");
    WizardIndex = wizardServices->AddWizard(wizard);
    if (terminate) *terminate = &TerminateWizard;
    return true;
}
