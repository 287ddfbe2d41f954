object FormConfigPrefix: TFormConfigPrefix
  Left = 280
  Top = 180
  BorderStyle = bsDialog
  Caption = 'Configure Prefix Expert'
  ClientHeight = 421
  ClientWidth = 466
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnClose = FormClose
  PixelsPerInch = 96
  TextHeight = 13
  object qvcgAutoPrefix: TQVCheckGroupBox
    Left = 8
    Top = 4
    Width = 353
    Height = 65
    Caption = 'AutoPrefix'
    FrameVisible = False
    TabOrder = 0
    Checked = True
    object ckbPopSuggestDlg: TCheckBox
      Left = 16
      Top = 20
      Width = 329
      Height = 17
      Caption = 'Popup Suggest Dialog'
      TabOrder = 0
    end
    object chkShowPrefixdef: TCheckBox
      Left = 16
      Top = 40
      Width = 329
      Height = 17
      Caption = 'Popup Prefix Define Dialog for  undefined component'
      TabOrder = 1
    end
  end
  object lblCompName: TLabel
    Left = 8
    Top = 82
    Width = 29
    Height = 13
    Caption = 'Prefix:'
  end
  object reePrefix: TREEdit
    Left = 48
    Top = 78
    Width = 225
    Height = 21
    TabOrder = 1
    Expression = '^[a-z, A-Z,_]{1,}$'
    InputExpression = '^[a-z, A-Z,_]*$'
    EditAlign = eaLeft
  end
  object btnModify: TButton
    Left = 284
    Top = 76
    Width = 77
    Height = 25
    Action = ActionModi
    TabOrder = 2
  end
  object lvComp: TListView
    Left = 8
    Top = 108
    Width = 353
    Height = 305
    Columns = <
      item
        Caption = 'ComponentName'
        Width = 200
      end
      item
        Caption = 'Prefix'
        Width = 100
      end>
    HideSelection = False
    ReadOnly = True
    RowSelect = True
    SortType = stText
    TabOrder = 3
    ViewStyle = vsReport
    OnChange = lvCompChange
  end
  object btnOK: TButton
    Left = 376
    Top = 8
    Width = 81
    Height = 25
    Action = ActionConfirm
    Default = True
    TabOrder = 4
  end
  object btnCancel: TButton
    Left = 376
    Top = 40
    Width = 81
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 5
  end
  object btnLoad: TButton
    Left = 376
    Top = 108
    Width = 81
    Height = 25
    Action = ActionLoadPrefix
    TabOrder = 6
  end
  object btnSave: TButton
    Left = 376
    Top = 140
    Width = 81
    Height = 25
    Action = ActionSavePrefixes
    TabOrder = 7
  end
  object ActionList1: TActionList
    Left = 392
    Top = 360
    object ActionModi: TAction
      Caption = 'Modify Prefix'
      OnExecute = ActionModiExecute
      OnUpdate = ActionModiUpdate
    end
    object ActionConfirm: TAction
      Caption = 'OK'
      OnExecute = ActionConfirmExecute
    end
    object ActionLoadPrefix: TAction
      Caption = 'LoadPrefixes'
      OnExecute = ActionLoadPrefixExecute
    end
    object ActionSavePrefixes: TAction
      Caption = 'SavePrefixes'
      OnExecute = ActionSavePrefixesExecute
      OnUpdate = ActionSavePrefixesUpdate
    end
  end
  object OpenPrefixDialog: TOpenDialog
    DefaultExt = 'pre'
    Filter = 'Prefix Define File(*.pre)|*.pre'
    Left = 424
    Top = 360
  end
  object SavePrefixDialog: TSaveDialog
    DefaultExt = 'pre'
    Filter = 'Prefix Define File(*.pre)|*.pre'
    Left = 424
    Top = 328
  end
end
