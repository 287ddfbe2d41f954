{ What the peer programs share: reading a whole file into a string, the
  median of a set of timings, and the run every peer makes over the files
  of a list (RunPeer). }
unit PeerTiming;

{$mode objfpc}{$H+}

interface

type
  { One pass of the peer's work over one file held in memory; False when
    the work fails on it.  Count is what the peer counts there (tokens, say),
    0 where it counts nothing. }
  TPeerWork = function(const Name, Text: string; out Count: Int64): Boolean;

  TPeerResult = record
    Files: Integer;
    Bytes, Count, MedianMs: Int64;
  end;

function ReadFileText(const Path: string): string;
function MedianOf(Times: array of Int64): Int64;

{ The command line PROGRAM LISTFILE CLEANFILE REPEATS (else the usage and
  exit 2): reads the paths in LISTFILE (one a line), keeps the files Work
  takes without a failure, writes their paths to CLEANFILE, then times
  REPEATS passes of Work over the kept files.  Files, Bytes and Count are
  of the kept files. }
function RunPeer(const ProgramName: string; Work: TPeerWork): TPeerResult;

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

function RunPeer(const ProgramName: string; Work: TPeerWork): TPeerResult;
var
  Paths, Clean, Texts: TStringList;
  I, R, Repeats: Integer;
  Count: Int64;
  Start: QWord;
  Times: array of Int64;
begin
  if ParamCount <> 3 then
  begin
    WriteLn(StdErr, 'usage: ', ProgramName, ' LISTFILE CLEANFILE REPEATS');
    Halt(2);
  end;
  Repeats := StrToInt(ParamStr(3));
  Result.Bytes := 0;
  Result.Count := 0;
  Paths := TStringList.Create;
  Clean := TStringList.Create;
  Texts := TStringList.Create;
  try
    Paths.LoadFromFile(ParamStr(1));
    for I := 0 to Paths.Count - 1 do
    begin
      Texts.Add(ReadFileText(Paths[I]));
      if Work(Paths[I], Texts[I], Count) then
      begin
        Clean.AddObject(Paths[I], TObject(PtrInt(I)));
        Inc(Result.Bytes, Length(Texts[I]));
        Inc(Result.Count, Count);
      end;
    end;
    Clean.SaveToFile(ParamStr(2));
    SetLength(Times, Repeats);
    for R := 0 to Repeats - 1 do
    begin
      Start := GetTickCount64;
      for I := 0 to Clean.Count - 1 do
        Work(Clean[I], Texts[PtrInt(Clean.Objects[I])], Count);
      Times[R] := GetTickCount64 - Start;
    end;
    Result.Files := Clean.Count;
    Result.MedianMs := MedianOf(Times);
  finally
    Texts.Free;
    Clean.Free;
    Paths.Free;
  end;
end;

end.
