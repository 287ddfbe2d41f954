object FormCorProp: TFormCorProp
  Left = 300
  Top = 200
  BorderStyle = bsDialog
  Caption = 'Correct Property'
  ClientHeight = 353
  ClientWidth = 481
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnCreate = FormCreate
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object lblResult: TLabel
    Left = 8
    Top = 88
    Width = 53
    Height = 13
    Caption = 'Result List'
  end
  object gbOption: TGroupBox
    Left = 8
    Top = 8
    Width = 369
    Height = 73
    Caption = 'Check Option'
    TabOrder = 0
    object RadioButton1: TRadioButton
      Left = 16
      Top = 20
      Width = 337
      Height = 17
      Caption = 'Check All Modules'
      Checked = True
      TabOrder = 0
      TabStop = True
    end
    object rbCurrent: TRadioButton
      Left = 16
      Top = 44
      Width = 337
      Height = 17
      Caption = 'Check Current Form'
      TabOrder = 1
    end
  end
  object btnCorrect: TButton
    Left = 392
    Top = 12
    Width = 81
    Height = 25
    Action = ActionCorrect
    Default = True
    TabOrder = 1
  end
  object btnClose: TButton
    Left = 392
    Top = 44
    Width = 81
    Height = 25
    Cancel = True
    Caption = 'Close'
    TabOrder = 2
    OnClick = btnCloseClick
  end
  object btnHelp: TButton
    Left = 392
    Top = 76
    Width = 81
    Height = 25
    Caption = 'Help'
    TabOrder = 3
    OnClick = btnHelpClick
  end
  object lvResult: TListView
    Left = 8
    Top = 104
    Width = 465
    Height = 241
    Columns = <
      item
        Caption = 'State'
        Width = 80
      end
      item
        Caption = 'File'
        Width = 80
      end
      item
        Caption = 'Component'
        Width = 80
      end
      item
        Caption = 'Property Value'
        Width = 100
      end
      item
        Caption = 'Correct Value'
        Width = 100
      end>
    HideSelection = False
    PopupMenu = PopupMenu1
    ReadOnly = True
    RowSelect = True
    SmallImages = ImageList1
    TabOrder = 4
    ViewStyle = vsReport
  end
  object ActionList1: TActionList
    Left = 24
    Top = 304
    object ActionCorrect: TAction
      Caption = 'Correct'
      OnExecute = ActionCorrectExecute
      OnUpdate = ActionCorrectUpdate
    end
    object ActionLocateComp: TAction
      Caption = 'Locate Component'
      OnExecute = ActionLocateCompExecute
      OnUpdate = ActionLocateCompUpdate
    end
    object ActionCorrectComp: TAction
      Caption = 'Correct Component Property'
      OnExecute = ActionCorrectCompExecute
      OnUpdate = ActionCorrectCompUpdate
    end
  end
  object ImageList1: TImageList
    Left = 56
    Top = 304
  end
  object PopupMenu1: TPopupMenu
    Left = 88
    Top = 304
    object LocateComponentMenuItem: TMenuItem
      Action = ActionLocateComp
    end
    object CorrectComponentPropertyMenuItem: TMenuItem
      Action = ActionCorrectComp
    end
  end
end
