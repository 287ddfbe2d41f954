object dmQV: TdmQV
  object ActionListAign: TActionList
    Images = imlAlign
    object ActionLeft: TAction
      Caption = 'Align left edges'
      ImageIndex = 5
      OnExecute = ActionLeftExecute
    end
    object ActionHCenter: TAction
      Caption = 'Align horizontal centers'
      ImageIndex = 2
      OnExecute = ActionHCenterExecute
    end
    object ActionHWinCenter: TAction
      Caption = 'Center horizontally in window'
      ImageIndex = 4
      OnExecute = ActionHWinCenterExecute
    end
    object ActionHSpace: TAction
      Caption = 'Space equally, horizontally'
      ImageIndex = 3
      OnExecute = ActionHSpaceExecute
    end
    object ActionRight: TAction
      Caption = 'Align right edges'
      ImageIndex = 6
      OnExecute = ActionRightExecute
    end
    object ActionTop: TAction
      Caption = 'Align tops'
      ImageIndex = 7
      OnExecute = ActionTopExecute
    end
    object ActionVCenter: TAction
      Caption = 'Align vertical centers'
      ImageIndex = 8
      OnExecute = ActionVCenterExecute
    end
    object ActionVWinCenter: TAction
      Caption = 'Center vertically in window'
      ImageIndex = 0
      OnExecute = ActionVWinCenterExecute
    end
    object ActionVSpace: TAction
      Caption = 'Space equally, vertically'
      ImageIndex = 9
      OnExecute = ActionVSpaceExecute
    end
    object ActionBottom: TAction
      Caption = 'Align bottoms'
      ImageIndex = 1
      OnExecute = ActionBottomExecute
    end
  end
  object imlAlign: TImageList
  end
  object pmAlign: TPopupMenu
    Images = imlAlign
    object Left1: TMenuItem
      Action = ActionLeft
    end
    object Right1: TMenuItem
      Action = ActionRight
    end
    object Top1: TMenuItem
      Action = ActionTop
    end
    object Bottom1: TMenuItem
      Action = ActionBottom
    end
    object N1: TMenuItem
      Caption = '-'
    end
    object HSpace1: TMenuItem
      Action = ActionHSpace
    end
    object VSpace1: TMenuItem
      Action = ActionVSpace
    end
    object HCenter1: TMenuItem
      Action = ActionHCenter
    end
    object VCenter1: TMenuItem
      Action = ActionVCenter
    end
    object HWinCenter1: TMenuItem
      Action = ActionHWinCenter
    end
    object VWinCenter1: TMenuItem
      Action = ActionVWinCenter
    end
  end
end
