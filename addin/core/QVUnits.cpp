// Start-up and shut-down of the add-in's units.  StartUnits runs each
// unit's initialisation in this order; unloading the library runs the
// finalisations of the started units in reverse.  Each expert unit adds its
// line in its place.
#include "addin/core/QVUnits.h"

#include <exception>

#include "addin/core/QVExpert.h"
#include "addin/core/QVOTALib.h"
#include "addin/core/QVSplash.h"
#include "addin/correction/QVCorProp.h"
#include "addin/enhancements/QVDataModule.h"
#include "addin/enhancements/QVEditorEnh.h"
#include "addin/enhancements/QVFormEnh.h"
#include "addin/enhancements/QVInspEnh.h"
#include "addin/enhancements/QVRunNoDebug.h"
#include "addin/enhancements/QVToolbar.h"
#include "addin/naming/QVPrefix.h"
#include "addin/sourcetools/QVCommentStriper.h"
#include "addin/sourcetools/QVQuotedStr.h"
#include "platform/rtl/ScopeGuard.h"

namespace qv {

struct TUnitStep {
    void (*Initialization)();
    void (*Finalization)();
};

static const TUnitStep UnitOrder[] = {
    {&QVExpert_Initialization, &QVExpert_Finalization},
    {&QVQuotedStr_Initialization, &QVQuotedStr_Finalization},
    {&QVPrefix_Initialization, &QVPrefix_Finalization},
    {&QVToolbar_Initialization, &QVToolbar_Finalization},
    {&QVEditorEnh_Initialization, &QVEditorEnh_Finalization},
    {&QVInspEnh_Initialization, &QVInspEnh_Finalization},
    {&QVCorProp_Initialization, &QVCorProp_Finalization},
    {&QVSplash_Initialization, &QVSplash_Finalization},
    {&QVRunNoDebug_Initialization, &QVRunNoDebug_Finalization},
    {&QVCommentStriper_Initialization, nullptr},
    {&QVDataModule_Initialization, &QVDataModule_Finalization},
    {&QVFormEnh_Initialization, &QVFormEnh_Finalization},
    {nullptr, &QVOTALib_Finalization},
};

static int UnitsStarted = 0;
static bool Started = false;

static void FinalizeUnits();

void StartUnits() {
    if (Started) return;
    TScopeGuard rollback([] { FinalizeUnits(); });
    for (const TUnitStep& step : UnitOrder) {
        if (step.Initialization) step.Initialization();
        ++UnitsStarted;
    }
    rollback.Dismiss();
    Started = true;
}

__attribute__((destructor)) static void FinalizeUnits() {
    // Finalising is best effort: one unit failing must not stop the others.
    while (UnitsStarted > 0) {
        const TUnitStep& step = UnitOrder[--UnitsStarted];
        try {
            if (step.Finalization) step.Finalization();
        } catch (const std::exception&) {
        }
    }
    Started = false;
}

}  // namespace qv
