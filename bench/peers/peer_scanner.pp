{ The peer of bench_tokenizer: Free Pascal's own scanner (fcl-passrc's
  TPascalScanner) fetching every token of a list of files held in memory.

    peer_scanner LISTFILE CLEANFILE REPEATS

  Reads the paths in LISTFILE (one a line), keeps the files the scanner
  reads to the end without an error, writes their paths to CLEANFILE (so the
  benchmark times our tokenizer on exactly the same files), then times
  REPEATS passes over them and prints one line:
    files=N bytes=B tokens=T median_ms=M }
program peer_scanner;

{$mode objfpc}{$H+}

uses
  Classes, SysUtils, PScanner, PeerTiming;

type
  { Include files are not part of the measurement: every include reads as
    an empty file, so a unit that names one is still scanned to its end. }
  TMemoryResolver = class(TStreamResolver)
  public
    function FindIncludeFile(const AName: string): TLineReader; override;
  end;

function TMemoryResolver.FindIncludeFile(const AName: string): TLineReader;
begin
  Result := TStreamLineReader.Create(AName);
  TStreamLineReader(Result).InitFromString('');
end;

function ScanOnce(const Name, Text: string; out Tokens: Int64): Boolean;
var
  Resolver: TMemoryResolver;
  Scanner: TPascalScanner;
begin
  Tokens := 0;
  Resolver := TMemoryResolver.Create;
  Scanner := TPascalScanner.Create(Resolver);
  try
    Resolver.OwnsStreams := True;
    Resolver.AddStream(Name, TStringStream.Create(Text));
    try
      Scanner.OpenFile(Name);
      while Scanner.FetchToken <> tkEOF do
        Inc(Tokens);
      Result := True;
    except
      on Exception do
        Result := False;
    end;
  finally
    Scanner.Free;
    Resolver.Free;
  end;
end;

var
  Run: TPeerResult;
begin
  Run := RunPeer('peer_scanner', @ScanOnce);
  WriteLn('files=', Run.Files, ' bytes=', Run.Bytes, ' tokens=', Run.Count, ' median_ms=', Run.MedianMs);
end.
