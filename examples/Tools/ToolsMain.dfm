object frmTools: TfrmTools
  Left = 260
  Top = 180
  BorderStyle = bsSingle
  Caption = 'Tools'
  ClientHeight = 153
  ClientWidth = 361
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object lblCommand: TLabel
    Left = 8
    Top = 12
    Width = 50
    Height = 13
    Caption = '&Command:'
    FocusControl = cbxCommand
  end
  object cbxCommand: TComboBox
    Left = 72
    Top = 8
    Width = 201
    Height = 21
    ItemHeight = 13
    TabOrder = 0
  end
  object btnRun: TButton
    Left = 280
    Top = 6
    Width = 75
    Height = 25
    Caption = '&Run'
    Default = True
    TabOrder = 1
    OnClick = btnRunClick
  end
  object ckbKeepHistory: TCheckBox
    Left = 8
    Top = 124
    Width = 161
    Height = 17
    Caption = 'Keep a history of the commands'
    TabOrder = 3
  end
  object GroupBox1: TGroupBox
    Left = 8
    Top = 40
    Width = 265
    Height = 73
    Caption = 'Window'
    TabOrder = 2
    object RadioButton1: TRadioButton
      Left = 16
      Top = 20
      Width = 113
      Height = 17
      Caption = 'Normal'
      Checked = True
      TabOrder = 0
      TabStop = True
    end
    object RadioButton2: TRadioButton
      Left = 16
      Top = 44
      Width = 113
      Height = 17
      Caption = 'Minimized'
      TabOrder = 1
    end
  end
end
