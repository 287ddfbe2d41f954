/*
 * Defines the identifiers by which the IDE interfaces are asked for, the program-wide services
 * pointer, and how a notifier object answers such a request.
 */
#include "platform/ToolsAPI.h"

namespace qv {

// Our own identifiers for the IDE interfaces.
const TGUID IOTANotifier::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1001}");
const TGUID IOTAWizard::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1002}");
const TGUID IOTAIDENotifier::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1003}");
const TGUID IBorlandIDEServices::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1010}");
const TGUID IOTAEnvironmentOptions::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1011}");
const TGUID IOTAServices::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1012}");
const TGUID IOTAWizardServices::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1013}");
const TGUID INTAServices::IID = TGUID::Parse("{3B4F1C20-7A51-4E0B-9C61-0F8E2A6D1014}");

Intf<IBorlandIDEServices> BorlandIDEServices;

QV_CLASS_IMPL(TNotifierObject, TInterfacedObject)

void* TNotifierObject::QueryInterface(const TGUID& iid) {
    // Only IOTANotifier is matched here, and other identifiers go on to the base class. A derived
    // class that implements a further interface has to override this and match that one itself.
    if (void* p = QueryOneOf<IOTANotifier>(this, iid)) return p;
    return TInterfacedObject::QueryInterface(iid);
}

}  // namespace qv
