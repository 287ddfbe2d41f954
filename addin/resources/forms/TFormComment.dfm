object FormComment: TFormComment
  Left = 320
  Top = 240
  BorderStyle = bsDialog
  Caption = 'Comment Striper'
  ClientHeight = 254
  ClientWidth = 447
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
  object gbWhere: TGroupBox
    Left = 8
    Top = 8
    Width = 337
    Height = 161
    Caption = 'Where'
    TabOrder = 0
    object rbCurrFile: TRadioButton
      Left = 16
      Top = 24
      Width = 305
      Height = 17
      Caption = 'Current file Only'
      Checked = True
      TabOrder = 0
      TabStop = True
    end
    object rbAllProject: TRadioButton
      Left = 16
      Top = 48
      Width = 305
      Height = 17
      Caption = 'All files in Project'
      TabOrder = 1
    end
    object rbAllGroup: TRadioButton
      Left = 16
      Top = 72
      Width = 305
      Height = 17
      Caption = 'All files in project group'
      TabOrder = 2
    end
    object rbDirectory: TQVRadioGroupBox
      Left = 8
      Top = 96
      Width = 321
      Height = 57
      Caption = 'All files in directory'
      FrameVisible = False
      TabOrder = 3
      Visible = False
      Checked = False
      object lblDirectories: TLabel
        Left = 16
        Top = 24
        Width = 54
        Height = 13
        Caption = 'Directories:'
        Enabled = False
      end
      object cbDirectory: TComboBox
        Left = 80
        Top = 20
        Width = 201
        Height = 21
        Enabled = False
        ItemHeight = 13
        TabOrder = 0
      end
      object sbBrowse: TSpeedButton
        Left = 288
        Top = 20
        Width = 23
        Height = 22
        Caption = '...'
        Enabled = False
      end
    end
  end
  object GroupBox2: TGroupBox
    Left = 8
    Top = 176
    Width = 337
    Height = 70
    Caption = 'Options'
    TabOrder = 1
    object ckStripeTodo: TCheckBox
      Left = 16
      Top = 20
      Width = 305
      Height = 17
      Caption = 'Stripe todo list'
      Checked = True
      State = cbChecked
      TabOrder = 0
    end
    object ckPrompt: TCheckBox
      Left = 16
      Top = 44
      Width = 305
      Height = 17
      Caption = 'Prompt on stripe'
      Checked = True
      State = cbChecked
      TabOrder = 1
      Visible = False
    end
  end
  object btnStripe: TButton
    Left = 360
    Top = 16
    Width = 75
    Height = 25
    Action = ActionStripe
    Default = True
    TabOrder = 2
  end
  object Button2: TButton
    Left = 360
    Top = 48
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 3
  end
  object btnHelp: TButton
    Left = 360
    Top = 80
    Width = 75
    Height = 25
    Caption = 'Help'
    TabOrder = 4
    OnClick = btnHelpClick
  end
  object ActionList1: TActionList
    Left = 392
    Top = 200
    object ActionStripe: TAction
      Caption = 'Stripe'
      OnExecute = ActionStripeExecute
      OnUpdate = ActionStripeUpdate
    end
  end
end
