program Notes;

{ A small note keeper: a list of notes with a title and a text each,
  kept in a text file next to the program. }

uses
  Forms,
  NotesMain in 'NotesMain.pas' {NotesForm},
  AboutDlg in 'AboutDlg.pas' {AboutBox},
  NoteStore in 'NoteStore.pas';

{$R *.res}

begin
  Application.Initialize;
  Application.Title := 'Notes';
  Application.CreateForm(TNotesForm, NotesForm);
  Application.CreateForm(TAboutBox, AboutBox);
  Application.Run;
end.
