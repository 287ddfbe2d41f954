{ The peer of bench_forms: the Free Pascal RTL's ObjectTextToBinary
  converting text form files held in memory to their binary form.

    peer_formconvert LISTFILE CLEANFILE REPEATS

  Reads the paths in LISTFILE (one a line), keeps the files the RTL converts
  without an error, writes their paths to CLEANFILE (so the benchmark times
  our conversion on exactly the same files), then times REPEATS passes over
  them and prints one line:
    files=N bytes=B median_ms=M }
program peer_formconvert;

{$mode objfpc}{$H+}

uses
  Classes, SysUtils, PeerTiming;

function ConvertOnce(const Text: string): Boolean;
var
  Input: TStringStream;
  Output: TMemoryStream;
begin
  Input := TStringStream.Create(Text);
  Output := TMemoryStream.Create;
  try
    try
      ObjectTextToBinary(Input, Output);
      Result := True;
    except
      on Exception do
        Result := False;
    end;
  finally
    Output.Free;
    Input.Free;
  end;
end;


var
  Paths, Clean: TStringList;
  Texts: array of string;
  I, R, Repeats: Integer;
  Bytes: Int64;
  Start: QWord;
  Times: array of Int64;
  T: Int64;
begin
  if ParamCount <> 3 then
  begin
    WriteLn(StdErr, 'usage: peer_formconvert LISTFILE CLEANFILE REPEATS');
    Halt(2);
  end;
  Repeats := StrToInt(ParamStr(3));
  Paths := TStringList.Create;
  Clean := TStringList.Create;
  Paths.LoadFromFile(ParamStr(1));
  SetLength(Texts, 0);
  Bytes := 0;
  for I := 0 to Paths.Count - 1 do
  begin
    T := Length(Texts);
    SetLength(Texts, T + 1);
    Texts[T] := ReadFileText(Paths[I]);
    if ConvertOnce(Texts[T]) then
    begin
      Clean.Add(Paths[I]);
      Inc(Bytes, Length(Texts[T]));
    end
    else
      SetLength(Texts, T);
  end;
  Clean.SaveToFile(ParamStr(2));
  SetLength(Times, Repeats);
  for R := 0 to Repeats - 1 do
  begin
    Start := GetTickCount64;
    for I := 0 to High(Texts) do
      ConvertOnce(Texts[I]);
    Times[R] := GetTickCount64 - Start;
  end;
  WriteLn('files=', Clean.Count, ' bytes=', Bytes, ' median_ms=', MedianOf(Times));
end.
