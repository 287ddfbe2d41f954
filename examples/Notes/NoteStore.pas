unit NoteStore;

{ Keeps the notes in memory and reads and writes them as a text file:
  one line "#title" per note, followed by the lines of its text. }

interface

uses
  Classes, SysUtils;

{$I Notes.inc}

type
  TNoteStore = class
  private
    FTitles: TStringList;
    FTexts: TStringList;
    FModified: Boolean;
    function GetCount: Integer;
    function GetTitle(Index: Integer): string;
    function GetText(Index: Integer): string;
  public
    constructor Create;
    destructor Destroy; override;
    function Add(const ATitle, AText: string): Integer;
    procedure Delete(Index: Integer);
    procedure Update(Index: Integer; const AText: string);
    procedure LoadFromFile(const FileName: string);
    procedure SaveToFile(const FileName: string);
    property Count: Integer read GetCount;
    property Titles[Index: Integer]: string read GetTitle;
    property Texts[Index: Integer]: string read GetText;
    property Modified: Boolean read FModified;
  end;

  ENoteError = class(Exception);

implementation

const
  TitleMark = '#';

constructor TNoteStore.Create;
begin
  inherited Create;
  FTitles := TStringList.Create;
  FTexts := TStringList.Create;
end;

destructor TNoteStore.Destroy;
begin
  FTexts.Free;
  FTitles.Free;
  inherited Destroy;
end;

function TNoteStore.GetCount: Integer;
begin
  Result := FTitles.Count;
end;

function TNoteStore.GetTitle(Index: Integer): string;
begin
  Result := FTitles[Index];
end;

function TNoteStore.GetText(Index: Integer): string;
begin
  Result := FTexts[Index];
end;

function TNoteStore.Add(const ATitle, AText: string): Integer;
begin
  if Trim(ATitle) = '' then
    raise ENoteError.Create('A note needs a title; "Untitled" won''t do either.');
  if Length(ATitle) > MaxNoteTitle then
    raise ENoteError.CreateFmt('The title ''%s'' is too long', [ATitle]);
  Result := FTitles.Add(ATitle);
  FTexts.Add(AText);
  FModified := True;
end;

procedure TNoteStore.Delete(Index: Integer);
begin
  FTitles.Delete(Index);
  FTexts.Delete(Index);
  FModified := True;
end;

procedure TNoteStore.Update(Index: Integer; const AText: string);
begin
  if FTexts[Index] <> AText then
  begin
    FTexts[Index] := AText;
    FModified := True;
  end;
end;

procedure TNoteStore.LoadFromFile(const FileName: string);
var
  Lines: TStringList;
  I: Integer;
  Text: string;
begin
  Lines := TStringList.Create;
  try
    Lines.LoadFromFile(FileName);
    FTitles.Clear;
    FTexts.Clear;
    Text := '';
    for I := 0 to Lines.Count - 1 do
      if Copy(Lines[I], 1, 1) = TitleMark then
      begin
        if FTitles.Count > 0 then
          FTexts[FTitles.Count - 1] := Text;
        FTitles.Add(Copy(Lines[I], 2, MaxInt));
        FTexts.Add('');
        Text := '';
      end
      else if Text = '' then
        Text := Lines[I]
      else
        Text := Text + #13#10 + Lines[I];
    if FTitles.Count > 0 then
      FTexts[FTitles.Count - 1] := Text;
    FModified := False;
  finally
    Lines.Free;
  end;
end;

procedure TNoteStore.SaveToFile(const FileName: string);
var
  Lines: TStringList;
  I: Integer;
begin
  // TODO -obuf : write to a temporary file first and rename it
  {$IFDEF NOTES_BACKUP}
  if FileExists(FileName) then
    RenameFile(FileName, ChangeFileExt(FileName, NotesBackupExt));
  {$ENDIF}
  Lines := TStringList.Create;
  try
    for I := 0 to FTitles.Count - 1 do
    begin
      Lines.Add(TitleMark + FTitles[I]);
      Lines.Add(FTexts[I]);
    end;
    Lines.SaveToFile(FileName);
    FModified := False;
  finally
    Lines.Free;
  end;
end;

end.
