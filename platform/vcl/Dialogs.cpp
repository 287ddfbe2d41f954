/*
 * Runs the common dialogs by handing them to one replaceable handler shared by all of them, and
 * publishes their properties. Execute passes the dialog itself to the handler, which changes its
 * fields in place and returns the answer. SetHandler must therefore have been called before the
 * first Execute.
 */
#include "platform/vcl/Dialogs.h"

#include "platform/vcl/Forms.h"

namespace qv {

QV_CLASS_IMPL(TCommonDialog, TComponent)
QV_CLASS_IMPL(TOpenDialog, TCommonDialog)
QV_CLASS_IMPL(TSaveDialog, TOpenDialog)
QV_CLASS_IMPL(TFontDialog, TCommonDialog)
QV_CLASS_IMPL(TColorDialog, TCommonDialog)

QV_DEFINE_ENUM(TOpenOption, "ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir", "ofShowHelp",
               "ofNoValidate", "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist", "ofFileMustExist",
               "ofCreatePrompt", "ofShareAware", "ofNoReadOnlyReturn", "ofNoTestFileCreate", "ofNoNetworkButton",
               "ofNoLongNames", "ofOldStyleDialog", "ofNoDereferenceLinks", "ofEnableIncludeNotify",
               "ofEnableSizing")

static TCommonDialog::THandler& Handler() {
    // Created on first use, so SetHandler works even when called during static initialization of
    // another source file.
    static TCommonDialog::THandler handler;
    return handler;
}

// Replaces the previous handler; an empty one brings back the exception in Execute.
void TCommonDialog::SetHandler(THandler handler) { Handler() = std::move(handler); }

bool TCommonDialog::Execute() {
    // Throws instead of returning false, which a caller would take for a cancelled dialog.
    if (!Handler())
        throw EDialogNotAnswered("The dialog " + Name() + " (" + ClassName() +
                                 ") was shown, but nobody is there to answer it");
    return Handler()(*this);
}

QV_PUBLISHED(TCommonDialog) { p.Field("HelpContext", &TCommonDialog::HelpContext); }

QV_PUBLISHED(TOpenDialog) {
    p.Field("DefaultExt", &TOpenDialog::DefaultExt);
    p.Field("FileName", &TOpenDialog::FileName);
    p.Field("Filter", &TOpenDialog::Filter);
    p.Field("FilterIndex", &TOpenDialog::FilterIndex).Def(1);
    p.Field("InitialDir", &TOpenDialog::InitialDir);
    // 0x4 is bit 2, ofHideReadOnly, and has to match the initial value of Options in the class.
    p.SetField("Options", &TOpenDialog::Options, EnumTypeInfo<TOpenOption>(), "TOpenOptions").Def(0x4);
    p.Field("Title", &TOpenDialog::Title);
    p.Creatable();
}

QV_PUBLISHED(TSaveDialog) { p.Creatable(); }

QV_PUBLISHED(TFontDialog) {
    // No setter: the dialog owns its TFont, and callers change that object.
    p.Add<TFont*>("Font", [](TObject* o) { return static_cast<TFontDialog*>(o)->Font(); }, nullptr);
    p.Creatable();
}

QV_PUBLISHED(TColorDialog) {
    p.Field("Color", &TColorDialog::Color).Type("TColor").Idents(ColorIdents()).Def(clBlack);
    p.Creatable();
}

}  // namespace qv
