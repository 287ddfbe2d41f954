object NotesForm: TNotesForm
  Left = 236
  Top = 142
  Width = 560
  Height = 400
  Caption = 'Notes'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  PixelsPerInch = 96
  TextHeight = 13
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 552
    Height = 41
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 0
    object Label1: TLabel
      Left = 8
      Top = 14
      Width = 23
      Height = 13
      Caption = '&Title:'
      FocusControl = Edit1
    end
    object Edit1: TEdit
      Left = 40
      Top = 10
      Width = 233
      Height = 21
      MaxLength = 64
      TabOrder = 0
    end
    object Button1: TButton
      Left = 280
      Top = 8
      Width = 75
      Height = 25
      Caption = '&Add'
      Default = True
      TabOrder = 1
      OnClick = Button1Click
    end
    object Button2: TButton
      Left = 360
      Top = 8
      Width = 75
      Height = 25
      Caption = '&Delete'
      TabOrder = 2
      OnClick = Button2Click
    end
    object Button3: TButton
      Left = 464
      Top = 8
      Width = 75
      Height = 25
      Caption = 'A&bout...'
      TabOrder = 3
      OnClick = Button3Click
    end
  end
  object ListBox1: TListBox
    Left = 8
    Top = 48
    Width = 185
    Height = 289
    ItemHeight = 13
    TabOrder = 1
    OnClick = ListBox1Click
  end
  object Memo1: TMemo
    Left = 200
    Top = 48
    Width = 345
    Height = 289
    Lines.Strings = (
      'Choose a note on the left, or type a title and press Add.')
    ScrollBars = ssVertical
    TabOrder = 2
    OnChange = Memo1Change
  end
  object CheckBox1: TCheckBox
    Left = 8
    Top = 344
    Width = 185
    Height = 17
    Caption = 'Save on exit'
    Checked = True
    State = cbChecked
    TabOrder = 3
  end
end
