// Start-up and shut-down of the add-in's units.  Loading the library runs
// each unit's initialisation in this order; unloading runs the
// finalisations in reverse.  Each expert unit adds its line in its place.
#include "addin/core/QVUnits.h"

#include <exception>

#include "addin/core/QVExpert.h"
#include "addin/core/QVOTALib.h"
#include "addin/core/QVSplash.h"
#include "addin/sourcetools/QVCommentStriper.h"
#include "addin/sourcetools/QVQuotedStr.h"
#include "addin/enhancements/QVDataModule.h"
#include "addin/enhancements/QVFormEnh.h"
#include "addin/enhancements/QVInspEnh.h"
#include "addin/enhancements/QVRunNoDebug.h"
#include "addin/enhancements/QVToolbar.h"

namespace qv {

struct TUnitStep {
    void (*Initialization)();
    void (*Finalization)();
};

static const TUnitStep UnitOrder[] = {
    {&QVExpert_Initialization, &QVExpert_Finalization},
    {&QVQuotedStr_Initialization, &QVQuotedStr_Finalization},
    {&QVToolbar_Initialization, &QVToolbar_Finalization},
    {&QVInspEnh_Initialization, &QVInspEnh_Finalization},
    {&QVSplash_Initialization, &QVSplash_Finalization},
    {&QVRunNoDebug_Initialization, &QVRunNoDebug_Finalization},
    {&QVCommentStriper_Initialization, nullptr},
    {&QVDataModule_Initialization, &QVDataModule_Finalization},
    {&QVFormEnh_Initialization, &QVFormEnh_Finalization},
    {nullptr, &QVOTALib_Finalization},
};

static int UnitsStarted = 0;
static std::string InitError;

const std::string& UnitInitializationError() { return InitError; }

static void FinalizeUnits();

// An exception must not leave the loader: it is kept and reported by the
// entry, and the units already started are finalised again.
__attribute__((constructor)) static void InitializeUnits() {
    try {
        for (const TUnitStep& step : UnitOrder) {
            if (step.Initialization) step.Initialization();
            ++UnitsStarted;
        }
    } catch (const std::exception& e) {
        InitError = e.what();
        FinalizeUnits();
    }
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
}

}  // namespace qv
