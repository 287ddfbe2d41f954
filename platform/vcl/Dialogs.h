// Common dialogs: open and save file names, fonts and colours.  Execute
// asks the application's dialog handler; headless, a script answers.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/vcl/Graphics.h"

namespace qv {

enum class TOpenOption : uint8_t { ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp,
                                   ofNoValidate, ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist,
                                   ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn,
                                   ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog,
                                   ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing };
QV_DECLARE_ENUM(TOpenOption)

class TCommonDialog : public TComponent {
    QV_CLASS(TCommonDialog)
public:
    using TComponent::TComponent;
    int HelpContext = 0;
    // Shows the dialog; true when the user confirmed it.  Without a
    // handler, raises an error naming the dialog (nobody can answer).
    virtual bool Execute();
    // How dialogs reach a user: the handler fills in the dialog's values and
    // returns the answer.
    using THandler = std::function<bool(TCommonDialog&)>;
    static void SetHandler(THandler handler);
};

class TOpenDialog : public TCommonDialog {
    QV_CLASS(TOpenDialog)
public:
    using TCommonDialog::TCommonDialog;
    std::string DefaultExt, FileName, Filter, InitialDir, Title;
    int FilterIndex = 1;
    uint32_t Options = 1u << unsigned(TOpenOption::ofHideReadOnly);
};

class TSaveDialog : public TOpenDialog {
    QV_CLASS(TSaveDialog)
public:
    using TOpenDialog::TOpenDialog;
};

class TFontDialog : public TCommonDialog {
    QV_CLASS(TFontDialog)
public:
    explicit TFontDialog(TComponent* owner = nullptr) : TCommonDialog(owner), font_(std::make_unique<TFont>()) {}
    TFont* Font() const { return font_.get(); }

private:
    std::unique_ptr<TFont> font_;
};

class TColorDialog : public TCommonDialog {
    QV_CLASS(TColorDialog)
public:
    using TCommonDialog::TCommonDialog;
    TColor Color = clBlack;
};

}  // namespace qv
