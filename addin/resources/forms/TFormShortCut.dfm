object FormShortCut: TFormShortCut
  Left = 400
  Top = 300
  BorderStyle = bsDialog
  Caption = 'Define ShortCut'
  ClientHeight = 125
  ClientWidth = 248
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
  object gbShortCut: TGroupBox
    Left = 8
    Top = 8
    Width = 232
    Height = 73
    Caption = 'Define ShortCut'
    TabOrder = 0
    object hkHotKey: THotKey
      Left = 16
      Top = 30
      Width = 200
      Height = 19
      HotKey = 32833
      InvalidKeys = [hcNone, hcShift]
      Modifiers = [hkAlt]
      TabOrder = 0
    end
  end
  object btnOK: TButton
    Left = 84
    Top = 92
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    TabOrder = 1
    OnClick = btnOKClick
  end
  object btnCancel: TButton
    Left = 165
    Top = 92
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
end
