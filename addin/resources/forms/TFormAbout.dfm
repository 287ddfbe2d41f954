object FormAbout: TFormAbout
  Left = 350
  Top = 220
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'About Quorvel'
  ClientHeight = 297
  ClientWidth = 358
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object RxGIFAnimator1: TRxGIFAnimator
    Left = 0
    Top = 0
    Width = 358
    Height = 79
    Align = alTop
    Animate = True
    Stretch = True
  end
  object SecretPanel1: TSecretPanel
    Left = 0
    Top = 79
    Width = 358
    Height = 177
    Align = alTop
    Active = True
    Cycled = True
    TabOrder = 1
  end
  object Label1: TLabel
    Left = 8
    Top = 270
    Width = 117
    Height = 13
    Cursor = crHandPoint
    Caption = 'https://quorvel.dev/'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clBlue
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsUnderline]
    ParentFont = False
    OnClick = Label1Click
  end
  object Button1: TButton
    Left = 275
    Top = 264
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 0
  end
end
