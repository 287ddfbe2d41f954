// The About box "About Quorvel": the animated Logo1 picture, the scrolling
// panel with the product, maker and support lines, and the maker's web
// address as a link.
#pragma once

#include <string>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/RxCtrls.h"
#include "platform/vcl/RxGIFAnm.h"
#include "platform/vcl/StdCtrls.h"

namespace qv {

class TFormAbout : public TForm {
    QV_CLASS(TFormAbout)
public:
    explicit TFormAbout(TComponent* owner = nullptr);
    // Reads the box from its form description, owned by Owner, and fills it
    // (FormCreate).
    static TFormAbout* Create(TComponent* owner);
    // The About command: creates the box with the application as owner,
    // shows it modally and frees it.
    static void ShowAbout();

    // Published handlers, bound by name from the form description.
    void FormCreate(TObject* sender);
    void Label1Click(TObject* sender);

    TRxGIFAnimator* RxGIFAnimator1 = nullptr;
    TSecretPanel* SecretPanel1 = nullptr;
    TLabel* Label1 = nullptr;
    TButton* Button1 = nullptr;
};

// The five lines the panel scrolls.
std::vector<std::string> AboutLines();

}  // namespace qv
