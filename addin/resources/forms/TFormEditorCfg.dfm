object FormEditorCfg: TFormEditorCfg
  Left = 300
  Top = 200
  BorderStyle = bsNone
  Caption = 'Editor'
  ClientHeight = 200
  ClientWidth = 400
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  OnShow = FormShow
  object ckbSelectAll: TCheckBox
    Left = 16
    Top = 16
    Width = 368
    Height = 17
    Caption = 'Add SelectAll Item To EditorMenu'
    TabOrder = 0
  end
  object ckbBreakpoint: TCheckBox
    Left = 16
    Top = 44
    Width = 368
    Height = 17
    Caption = 'Add Breakpoint Related Stuff To EditorMenu'
    TabOrder = 1
  end
  object ckbDblClickClose: TCheckBox
    Left = 16
    Top = 72
    Width = 368
    Height = 17
    Caption = 'DoubleClick To ClosePage'
    TabOrder = 2
  end
  object ckbImpl: TCheckBox
    Left = 16
    Top = 100
    Width = 368
    Height = 17
    Caption = 'Add Find Implementation Menu  to EditorMenu(Only available in Delphi)'
    TabOrder = 3
  end
  object chkPersistBookmark: TCheckBox
    Left = 16
    Top = 128
    Width = 368
    Height = 17
    Caption = 'Persistent Bookmarks'
    TabOrder = 4
  end
end
