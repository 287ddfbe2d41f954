// The one wizard the IDE sees: it builds the add-in's menu through the
// action manager and loads every expert's settings.  The library's entry
// INITWIZARD0001 creates it and adds it to the IDE.
#pragma once

#include "addin/core/QVExport.h"
#include "addin/core/QVActionManager.h"
#include "addin/core/QVExpert.h"
#include "platform/rtl/SyncObjs.h"
#include "platform/toolsapi/ToolsAPI.h"

namespace qv {

class QV_EXPORT TQVExperts : public TNotifierObject, public virtual IOTAWizard {
    QV_CLASS(TQVExperts)
public:
    TQVExperts();
    ~TQVExperts() override;
    // Answers for the action manager's interfaces too, by delegation.
    void* QueryInterface(const TGUID& iid) override;

    std::string GetIDString() override { return "Tarnel.QVExperts"; }
    std::string GetName() override { return "QVExperts"; }
    TWizardState GetState() override { return wsEnabled; }
    void Execute() override {}

    // The command experts and the IDE enhancements, by index (an index out
    // of range raises EListError).
    int ExpertCount() const;
    Intf<IInterface> Experts(int index) const;
    int EnhancementCount() const;
    Intf<IInterface> Enhancements(int index) const;

    TQVActionManager* ActionManager() const { return manager_; }

private:
    Intf<IQVXActionManagerIntf> managerRef_;
    TQVActionManager* manager_ = nullptr;
    THandle mutex_ = -1;  // open while the add-in is loaded
};

// The wizard object once it is built; nil before and after.
QV_EXPORT extern TQVExperts* GlobalExperts;

}  // namespace qv

extern "C" QV_EXPORT bool INITWIZARD0001(qv::IBorlandIDEServices* services, qv::TWizardRegisterProc registerProc,
                               qv::TWizardTerminateProc* terminate);
