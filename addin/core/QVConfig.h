// The configuration dialog "Quorvel Configuration": the command experts
// with their Active switch and shortcut, each expert's own settings
// dialog, and one page per IDE enhancement.  Nothing is applied before OK;
// OK applies and saves everything at once.
#pragma once

#include "addin/core/QVExport.h"
#include "addin/controls/QVActionControls.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace qv {

class QV_EXPORT TFormConfig : public TForm {
    QV_CLASS(TFormConfig)
public:
    explicit TFormConfig(TComponent* owner = nullptr);
    ~TFormConfig() override;
    // Reads the dialog from its form description, owned by Owner, and fills
    // it (FormCreate).
    static TFormConfig* Create(TComponent* owner);
    // Creates the dialog with the application as owner, shows it modally
    // and frees it.
    static int ShowDialog();

    // Published handlers, bound by name from the form description.
    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void ActionShortCutUpdate(TObject* sender);
    void ActionShortCutExecute(TObject* sender);
    void ActionConfigUpdate(TObject* sender);
    void ActionConfigExecute(TObject* sender);
    void lvExpertsDblClick(TObject* sender);
    void btnOKClick(TObject* sender);
    void ActionHelpExecute(TObject* sender);

    TPageControl* pgcConfig = nullptr;
    TTabSheet* tsExperts = nullptr;
    TTabSheet* tsIDE = nullptr;
    TGroupBox* gbExperts = nullptr;
    TListView* lvExperts = nullptr;
    TButton* btnConfig = nullptr;
    TButton* btnShortCut = nullptr;
    TPageControl* pcIDE = nullptr;
    TButton* btnOK = nullptr;
    TButton* btnCancel = nullptr;
    TButton* btnHelp = nullptr;
    TAction* ActionShortCut = nullptr;
    TAction* ActionConfig = nullptr;
    TAction* ActionHelp = nullptr;

private:
    void FindControls();
    // The command expert of the selected row, or nil.
    Intf<IInterface> SelectedExpert() const;
    bool CanConfigure() const;
    // Applies and saves each row's state and every enhancement's settings.
    void SaveRows();

    TActionControls actionControls_;
};

// The text the "ShortCut" column shows for a shortcut: its name, "None"
// for no shortcut; and back ("None" and an empty text give 0).
std::string ShortCutColumnText(TShortCut shortCut);
TShortCut ShortCutFromColumnText(const std::string& text);

}  // namespace qv
