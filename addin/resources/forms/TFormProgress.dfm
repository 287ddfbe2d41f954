object FormProgress: TFormProgress
  Left = 280
  Top = 300
  BorderIcons = []
  BorderStyle = bsDialog
  Caption = 'Processing Files'
  ClientHeight = 92
  ClientWidth = 460
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  FormStyle = fsStayOnTop
  OldCreateOrder = False
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 12
    Top = 12
    Width = 111
    Height = 13
    Caption = 'Current Processed File:'
  end
  object lblFile: TLabel
    Left = 12
    Top = 32
    Width = 436
    Height = 13
    AutoSize = False
  end
  object ProgBar: TProgressBar
    Left = 12
    Top = 60
    Width = 436
    Height = 17
    Min = 0
    Max = 100
    TabOrder = 0
  end
end
