/*
 * Builds the About form from its stored description, fills it and shows it modally. Create reads
 * the form, looks up its components by name and then fires OnCreate, through which FormCreate
 * loads the logo and text. Handlers are published by name so that the description can refer to
 * them.
 */
#include "addin/core/QVAbout.h"

#include <memory>

#include "addin/core/QVFormResource.h"
#include "addin/core/QVGlobal.h"
#include "addin/core/QVSplash.h"
#include "platform/rtl/Shell.h"

namespace qv {

QV_CLASS_IMPL(TFormAbout, TForm)

std::vector<std::string> AboutLines() {
    return {
        std::string(QVProductName) + " for " + QVHostName + " " + QVVersion + " by " + QVAuthor,
        std::string("2001-2002 ") + QVMaker,
        QVMakerHomePage,
        "",
        std::string("Support: ") + QVSupportEmail,
    };
}

TFormAbout::TFormAbout(TComponent* owner) : TForm(owner) {}

TFormAbout* TFormAbout::Create(TComponent* owner) {
    // Holds the form until release, so a lookup or handler that throws frees it instead of leaving
    // it with the owner.
    std::unique_ptr<TFormAbout> form(ReadFormResource<TFormAbout>(owner));
    form->RxGIFAnimator1 = NamedComponent<TRxGIFAnimator>(form.get(), "RxGIFAnimator1");
    form->SecretPanel1 = NamedComponent<TSecretPanel>(form.get(), "SecretPanel1");
    form->Label1 = NamedComponent<TLabel>(form.get(), "Label1");
    form->Button1 = NamedComponent<TButton>(form.get(), "Button1");
    // Comes after the lookups because FormCreate uses the component pointers they set.
    if (form->OnCreate) form->OnCreate(form.get());
    return form.release();
}

void TFormAbout::ShowAbout() {
    std::unique_ptr<TFormAbout> form(Create(Application()));
    // Blocks until the box is closed; the form is then freed here, ahead of its owner.
    form->ShowModal();
}

void TFormAbout::FormCreate(TObject*) {
    {
        TGIFImage image;
        LoadLogo(image);
        RxGIFAnimator1->SetImage(image);
    }
    RxGIFAnimator1->SetAnimate(true);
    TStringList lines;
    for (const std::string& line : AboutLines()) lines.Add(line);
    SecretPanel1->SetLines(lines);
    Label1->SetCaption(QVMakerHomePage);
}

void TFormAbout::Label1Click(TObject*) { ShellExecute("Open", QVMakerHomePage, "", "", SW_SHOWNORMAL); }

QV_PUBLISHED(TFormAbout) {
    p.Method<&TFormAbout::FormCreate>("FormCreate");
    p.Method<&TFormAbout::Label1Click>("Label1Click");
    p.Creatable();
}

}  // namespace qv
