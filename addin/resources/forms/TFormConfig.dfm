object FormConfig: TFormConfig
  Left = 280
  Top = 160
  BorderStyle = bsDialog
  Caption = 'Quorvel Configuration'
  ClientHeight = 435
  ClientWidth = 537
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
  object pgcConfig: TPageControl
    Left = 8
    Top = 8
    Width = 521
    Height = 385
    ActivePage = tsExperts
    TabOrder = 0
    object tsExperts: TTabSheet
      Caption = 'Experts'
      object gbExperts: TGroupBox
        Left = 8
        Top = 8
        Width = 497
        Height = 341
        Caption = 'Experts'
        TabOrder = 0
        object lvExperts: TListView
          Left = 8
          Top = 18
          Width = 385
          Height = 313
          Checkboxes = True
          Columns = <
            item
              Caption = 'ExpertName'
              Width = 150
            end
            item
              Caption = 'ShortCut'
              Width = 120
            end
            item
              Caption = 'Category'
              Width = 100
            end>
          HideSelection = False
          ReadOnly = True
          RowSelect = True
          TabOrder = 0
          ViewStyle = vsReport
          OnDblClick = lvExpertsDblClick
        end
        object btnConfig: TButton
          Left = 408
          Top = 18
          Width = 81
          Height = 25
          Action = ActionConfig
          Caption = 'Configure...'
          TabOrder = 1
        end
        object btnShortCut: TButton
          Left = 408
          Top = 50
          Width = 81
          Height = 25
          Action = ActionShortCut
          TabOrder = 2
        end
      end
    end
    object tsIDE: TTabSheet
      Caption = 'IDE Enhancements'
      ImageIndex = 1
      object pcIDE: TPageControl
        Left = 0
        Top = 0
        Width = 513
        Height = 357
        Align = alClient
        TabOrder = 0
      end
    end
  end
  object btnOK: TButton
    Left = 292
    Top = 402
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    TabOrder = 1
    OnClick = btnOKClick
  end
  object btnCancel: TButton
    Left = 373
    Top = 402
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
  object btnHelp: TButton
    Left = 454
    Top = 402
    Width = 75
    Height = 25
    Action = ActionHelp
    TabOrder = 3
  end
  object ActionList1: TActionList
    Left = 24
    Top = 400
    object ActionShortCut: TAction
      Caption = 'ShortCut'
      OnExecute = ActionShortCutExecute
      OnUpdate = ActionShortCutUpdate
    end
    object ActionConfig: TAction
      Caption = 'Config'
      OnExecute = ActionConfigExecute
      OnUpdate = ActionConfigUpdate
    end
    object ActionHelp: TAction
      Caption = 'Help'
      OnExecute = ActionHelpExecute
    end
  end
end
