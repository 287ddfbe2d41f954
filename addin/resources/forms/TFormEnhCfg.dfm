object FormEnhCfg: TFormEnhCfg
  Left = 300
  Top = 200
  BorderStyle = bsNone
  Caption = 'FormEnhCfg'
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
  object gbCopyComp: TGroupBox
    Left = 16
    Top = 16
    Width = 425
    Height = 97
    Caption = 'Copy Component Settings'
    TabOrder = 0
    object Label1: TLabel
      Left = 16
      Top = 60
      Width = 55
      Height = 13
      Caption = 'Set HotKey:'
    end
    object ckbCompName: TCheckBox
      Left = 16
      Top = 28
      Width = 393
      Height = 17
      Caption = 'Add Copy Component Name menu to FormDesigner Popup Menu'
      TabOrder = 0
    end
    object hkCopyCompName: THotKey
      Left = 88
      Top = 56
      Width = 161
      Height = 19
      HotKey = 49230
      InvalidKeys = [hcNone, hcShift]
      Modifiers = [hkAlt]
      TabOrder = 1
    end
  end
  object chkFastAlign: TCheckBox
    Left = 32
    Top = 128
    Width = 393
    Height = 17
    Caption = 'Add Fast Align Menuitem to FormDesigner popup menu'
    TabOrder = 1
  end
end
