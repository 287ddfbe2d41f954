unit DemoReg;

{ A caption label that shows its text in upper case, and the
  registration of it on the "Demo" page of the component palette. }

interface

uses
  Classes, Controls, StdCtrls;

type
  TCaptionLabel = class(TLabel)
  private
    FUpperCase: Boolean;
    procedure SetUpperCase(Value: Boolean);
  protected
    function GetLabelText: string; override;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property UpperCase: Boolean read FUpperCase write SetUpperCase default True;
  end;

procedure Register;

implementation

uses
  SysUtils;

constructor TCaptionLabel.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FUpperCase := True;
end;

function TCaptionLabel.GetLabelText: string;
begin
  Result := inherited GetLabelText;
  if FUpperCase then
    Result := AnsiUpperCase(Result);
end;

procedure TCaptionLabel.SetUpperCase(Value: Boolean);
begin
  if FUpperCase <> Value then
  begin
    FUpperCase := Value;
    Invalidate;
  end;
end;

procedure Register;
begin
  RegisterComponents('Demo', [TCaptionLabel]);
end;

end.
