{ What the peer programs share: reading a whole file into a string and
  the median of a set of timings. }
unit PeerTiming;

{$mode objfpc}{$H+}

interface

function ReadFileText(const Path: string): string;
function MedianOf(Times: array of Int64): Int64;

implementation

uses
  Classes, SysUtils;

function ReadFileText(const Path: string): string;
var
  F: TFileStream;
begin
  F := TFileStream.Create(Path, fmOpenRead or fmShareDenyNone);
  try
    SetLength(Result, F.Size);
    if F.Size > 0 then
      F.ReadBuffer(Result[1], F.Size);
  finally
    F.Free;
  end;
end;

function MedianOf(Times: array of Int64): Int64;
var
  I, J: Integer;
  T: Int64;
begin
  for I := 1 to High(Times) do
  begin
    T := Times[I];
    J := I - 1;
    while (J >= 0) and (Times[J] > T) do
    begin
      Times[J + 1] := Times[J];
      Dec(J);
    end;
    Times[J + 1] := T;
  end;
  Result := Times[Length(Times) div 2];
end;

end.
