object FormInspCfg: TFormInspCfg
  Left = 300
  Top = 200
  BorderStyle = bsNone
  Caption = 'FormInspCfg'
  ClientHeight = 257
  ClientWidth = 457
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object Bevel1: TBevel
    Left = 4
    Top = 4
    Width = 449
    Height = 249
    Anchors = [akLeft, akTop, akRight, akBottom]
  end
  object ckbEditMenu: TCheckBox
    Left = 24
    Top = 24
    Width = 409
    Height = 17
    Caption = 'Install EditMenu to Property Inspector'
    TabOrder = 0
  end
  object ckbUndoMenu: TCheckBox
    Left = 24
    Top = 52
    Width = 409
    Height = 17
    Caption = 'Install Undo/Redo Menu to Property Inspector '
    TabOrder = 1
  end
end
