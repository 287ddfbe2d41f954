object FormSuggest: TFormSuggest
  Left = 300
  Top = 220
  BorderStyle = bsDialog
  Caption = 'Modify Component Name'
  ClientHeight = 161
  ClientWidth = 418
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
  object GroupBox1: TGroupBox
    Left = 8
    Top = 8
    Width = 401
    Height = 113
    Caption = 'Change Component Name'
    TabOrder = 0
    object lblFileName: TLabel
      Left = 12
      Top = 20
      Width = 377
      Height = 26
      AutoSize = False
      Caption = 'FileName'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWindowText
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
      WordWrap = True
    end
    object Label1: TLabel
      Left = 12
      Top = 56
      Width = 45
      Height = 13
      Caption = 'OldName'
    end
    object Label2: TLabel
      Left = 200
      Top = 56
      Width = 51
      Height = 13
      Caption = 'NewName'
    end
    object lblOldName: TLabel
      Left = 12
      Top = 80
      Width = 145
      Height = 13
      AutoSize = False
      Caption = 'OldName'
    end
    object SpeedButton1: TSpeedButton
      Left = 164
      Top = 76
      Width = 23
      Height = 22
      Caption = '->'
      Flat = True
    end
    object lblPrefix: TLabel
      Left = 200
      Top = 80
      Width = 3
      Height = 13
      Alignment = taRightJustify
    end
    object edtName: TEdit
      Left = 232
      Top = 76
      Width = 157
      Height = 21
      TabOrder = 0
    end
  end
  object btnOk: TButton
    Left = 248
    Top = 128
    Width = 75
    Height = 25
    Action = ActionConfirm
    Default = True
    TabOrder = 1
  end
  object btnCancel: TButton
    Left = 334
    Top = 128
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
  object ActionList1: TActionList
    Left = 16
    Top = 128
    object ActionConfirm: TAction
      Caption = 'Ok'
      OnExecute = ActionConfirmExecute
    end
  end
end
