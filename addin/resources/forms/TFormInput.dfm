object FormInput: TFormInput
  Left = 300
  Top = 220
  BorderStyle = bsDialog
  Caption = 'Input Component Prefix'
  ClientHeight = 137
  ClientWidth = 378
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object lblPrompt: TLabel
    Left = 12
    Top = 10
    Width = 353
    Height = 26
    AutoSize = False
    Caption = 'Prompt'
    WordWrap = True
  end
  object Label1: TLabel
    Left = 12
    Top = 50
    Width = 29
    Height = 13
    Caption = 'Prefix:'
  end
  object reePrefix: TREEdit
    Left = 56
    Top = 46
    Width = 309
    Height = 21
    TabOrder = 0
    Expression = '^[a-z, A-Z,_]{1,}$'
    InputExpression = '^[a-z, A-Z,_]*$'
    EditAlign = eaLeft
  end
  object chkNoPrompt: TCheckBox
    Left = 12
    Top = 78
    Width = 353
    Height = 17
    Caption = 'Do not show this dialog again '
    TabOrder = 1
  end
  object btnOK: TButton
    Left = 208
    Top = 104
    Width = 75
    Height = 25
    Action = ActionConfirm
    Default = True
    TabOrder = 2
  end
  object btnCancel: TButton
    Left = 290
    Top = 104
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 3
  end
  object ActionList1: TActionList
    Left = 16
    Top = 100
    object ActionConfirm: TAction
      Caption = 'OK'
      OnExecute = ActionConfirmExecute
      OnUpdate = ActionConfirmUpdate
    end
  end
end
