// The decoration of the IDE's splash window: while the IDE starts, the
// add-in's animated picture "Logo1" shows on it.
#pragma once

#include "platform/vcl/GIFImage.h"
#include "platform/rtl/System.h"

namespace qv {

class TRxGIFAnimator;

// Loads the picture "Logo1" (resource type "GIF") from the add-in's own
// library; EResNotFound when it is missing.
void LoadLogo(TGIFImage& image);

class TQVSplashExpert : public TObject {
    QV_CLASS(TQVSplashExpert)
public:
    // Puts the animated picture on the application's form "SplashScreen",
    // centred, 50 pixels from its top; does nothing when there is no such
    // form.  The picture belongs to the splash form and goes with it.
    TQVSplashExpert();
    // The picture this expert put on the splash window (nil when there was
    // no splash window, or it is gone).
    static TRxGIFAnimator* Decoration();
};

void QVSplash_Initialization();
void QVSplash_Finalization();

}  // namespace qv
