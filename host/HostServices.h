// The IDE's services as the host offers them to wizards: the base registry
// key, IDE notifiers, environment options, wizards, and the native menu,
// action list, image list and tool bars of the main window.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/NotifierList.h"
#include "platform/toolsapi/ToolsAPI.h"

namespace qv {

class THostIDE;

class THostEnvironmentOptions : public TInterfacedObject, public virtual IOTAEnvironmentOptions {
public:
    void* QueryInterface(const TGUID& iid) override;
    std::string GetOptionValue(const std::string& name) override;
    void SetOptionValue(const std::string& name, const std::string& value) override;

private:
    std::map<std::string, std::string> values_{{"AutoSaveDesktop", "0"}};
};

class THostServices : public TInterfacedObject,
                      public virtual IBorlandIDEServices,
                      public virtual IOTAServices,
                      public virtual IOTAWizardServices,
                      public virtual INTAServices,
                      public virtual IOTAMessageServices {
public:
    explicit THostServices(THostIDE& host);
    void* QueryInterface(const TGUID& iid) override;

    // IOTAServices
    std::string GetBaseRegistryKey() override;
    int AddNotifier(const Intf<IOTAIDENotifier>& notifier) override;
    void RemoveNotifier(int index) override;
    Intf<IOTAEnvironmentOptions> GetEnvironmentOptions() override { return options_; }

    // IOTAWizardServices
    int AddWizard(const Intf<IOTAWizard>& wizard) override;
    void RemoveWizard(int index) override;

    // INTAServices
    TMainMenu* GetMainMenu() override;
    TCustomActionList* GetActionList() override;
    TCustomImageList* GetImageList() override;
    TToolBar* GetToolBar(const std::string& name) override;

    // IOTAMessageServices: the message view's lines, oldest first.
    void AddTitleMessage(const std::string& text) override { messages_.push_back(text); }
    void ClearAllMessages() override { messages_.clear(); }
    const std::vector<std::string>& Messages() const { return messages_; }

    // The host's side.
    int WizardCount() const;
    Intf<IOTAWizard> Wizard(int index) const;
    // Tells every IDE notifier about a file event; true when one cancelled it.
    bool NotifyFile(TOTAFileNotification code, const std::string& fileName);
    int NotifierCount() const;
    // Releases the wizards still registered (before their libraries go).
    void ReleaseWizards();
    // Forgets the notifiers still registered after their libraries went:
    // their code is gone, so they are dropped without being released.
    void AbandonNotifiers();

private:
    THostIDE& host_;
    TNotifierList<IOTAIDENotifier> notifiers_;
    std::vector<Intf<IOTAWizard>> wizards_;         // nil where removed
    Intf<IOTAEnvironmentOptions> options_;
    std::vector<std::string> messages_;
};

}  // namespace qv
