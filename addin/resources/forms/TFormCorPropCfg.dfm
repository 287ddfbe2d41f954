object FormCorPropCfg: TFormCorPropCfg
  Left = 290
  Top = 180
  BorderStyle = bsDialog
  Caption = 'Configure Correct Property'
  ClientHeight = 400
  ClientWidth = 535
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
  object gbRules: TGroupBox
    Left = 8
    Top = 8
    Width = 519
    Height = 345
    Caption = 'Define Rules'
    TabOrder = 0
    object PropGrid: TAdvStringGrid
      Left = 8
      Top = 18
      Width = 503
      Height = 319
      ColCount = 7
      DefaultRowHeight = 21
      FixedCols = 0
      RowCount = 2
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWindowText
      Font.Height = -12
      Font.Name = 'Tahoma'
      Font.Style = []
      Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goDrawFocusSelected, goEditing]
      ParentFont = False
      TabOrder = 0
      Navigation.AllowInsertRow = True
      Navigation.AllowDeleteRow = True
      Navigation.AdvanceOnEnter = True
      Navigation.AdvanceInsert = True
      Navigation.AdvanceDirection = adLeftRight
      Navigation.InsertPosition = pInsertBefore
      Bands = True
      BandPrimaryColor = clInfoBk
      BandSecondaryColor = clWindow
      BandPrimaryCount = 1
      BandSecondaryCount = 1
      OnCanEditCell = PropGridCanEditCell
      OnGetEditorType = PropGridGetEditorType
      OnAutoAddRow = PropGridAutoRow
      OnAutoInsertRow = PropGridAutoRow
    end
  end
  object btnOK: TButton
    Left = 208
    Top = 366
    Width = 75
    Height = 25
    Action = ActionConfirm
    Default = True
    TabOrder = 1
  end
  object btnCancel: TButton
    Left = 290
    Top = 366
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
  object btnLoad: TButton
    Left = 372
    Top = 366
    Width = 75
    Height = 25
    Action = ActionLoad
    TabOrder = 3
  end
  object btnSave: TButton
    Left = 452
    Top = 366
    Width = 75
    Height = 25
    Action = ActionSave
    TabOrder = 4
  end
  object ActionList1: TActionList
    Left = 16
    Top = 362
    object ActionConfirm: TAction
      Caption = 'OK'
      OnExecute = ActionConfirmExecute
      OnUpdate = ActionConfirmUpdate
    end
    object ActionLoad: TAction
      Caption = 'Load...'
      OnExecute = ActionLoadExecute
    end
    object ActionSave: TAction
      Caption = 'Save...'
      OnExecute = ActionSaveExecute
      OnUpdate = ActionSaveUpdate
    end
  end
  object OpenDialog: TOpenDialog
    DefaultExt = 'rul'
    Filter = 'Property Correct Rule File(*.rul)|*.rul'
    Left = 48
    Top = 362
  end
  object SaveDialog: TSaveDialog
    DefaultExt = 'rul'
    Filter = 'Property Correct Rule File(*.rul)|*.rul'
    Left = 80
    Top = 362
  end
  object CompareHolder: TStrHolder
    Strings.Strings = (
      ''
      '>='
      '<='
      '='
      '>'
      '<'
      '<>')
    Left = 112
    Top = 362
  end
  object ActionHolder: TStrHolder
    Strings.Strings = (
      ''
      'Warn'
      'AutoCorrect')
    Left = 144
    Top = 362
  end
end
