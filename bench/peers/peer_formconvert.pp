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

function ConvertOnce(const Name, Text: string; out Count: Int64): Boolean;
var
  Input: TStringStream;
  Output: TMemoryStream;
begin
  Count := 0;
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
  Run: TPeerResult;
begin
  Run := RunPeer('peer_formconvert', @ConvertOnce);
  WriteLn('files=', Run.Files, ' bytes=', Run.Bytes, ' median_ms=', Run.MedianMs);
end.
