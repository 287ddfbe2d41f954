object FormPrefix: TFormPrefix
  Left = 320
  Top = 240
  BorderStyle = bsDialog
  Caption = 'Prefix Expert'
  ClientHeight = 105
  ClientWidth = 322
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 8
    Top = 8
    Width = 217
    Height = 89
    Caption = 'Range'
    TabOrder = 0
    object rbAll: TRadioButton
      Left = 16
      Top = 24
      Width = 185
      Height = 17
      Caption = 'All Forms In Project'
      Checked = True
      TabOrder = 0
      TabStop = True
    end
    object rbCurrent: TRadioButton
      Left = 16
      Top = 52
      Width = 185
      Height = 17
      Caption = 'Current Form'
      TabOrder = 1
    end
  end
  object btnPrefix: TButton
    Left = 236
    Top = 12
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 1
  end
  object btnCancel: TButton
    Left = 236
    Top = 42
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
  object btnHelp: TButton
    Left = 236
    Top = 72
    Width = 75
    Height = 25
    Caption = 'Help'
    TabOrder = 3
    OnClick = btnHelpClick
  end
end
