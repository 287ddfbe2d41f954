/*
 * Builds the picture's animator in the expert's constructor, which runs when the unit is
 * initialised. The pointer to it is kept in a file-level variable, so the static Decoration needs
 * no expert object to return it.
 */
#include "addin/core/QVSplash.h"

#include "addin/core/QVExpert.h"
#include "platform/vcl/Forms.h"
#include "platform/rtl/Resources.h"
#include "platform/vcl/RxGIFAnm.h"
#include "platform/rtl/ScopeGuard.h"

namespace qv {

QV_CLASS_IMPL(TQVSplashExpert, TObject)

static TQVSplashExpert* SplashExpert = nullptr;
static TComponentPtr<TRxGIFAnimator> SplashPicture;

void LoadLogo(TGIFImage& image) {
    TResourceStream stream(AddinModule(), "Logo1", "GIF");
    image.LoadFromStream(stream);
}

TQVSplashExpert::TQVSplashExpert() {
    TApplication* app = Application();
    auto* splash = app ? dynamic_cast<TCustomForm*>(app->FindComponent("SplashScreen")) : nullptr;
    if (!splash) return;
    auto* animator = new TRxGIFAnimator(splash);
    // Until Dismiss, an exception while loading the picture or setting up the animator deletes the
    // half-built animator.
    TScopeGuard rollback([animator] { delete animator; });
    TGIFImage image;
    LoadLogo(image);
    // A picture 200 wide on a form 500 wide gets a left edge of 150.
    animator->SetBounds((splash->Width - image.Width()) / 2, 50, image.Width(), image.Height());
    animator->SetParent(splash);
    animator->SetImage(image);
    animator->SetAnimate(true);
    animator->SetVisible(true);
    rollback.Dismiss();
    SplashPicture.reset(animator);
}

TRxGIFAnimator* TQVSplashExpert::Decoration() { return SplashPicture.get(); }

void QVSplash_Initialization() { SplashExpert = new TQVSplashExpert; }

void QVSplash_Finalization() {
    delete SplashExpert;
    SplashExpert = nullptr;
    SplashPicture.reset();
}

}  // namespace qv
