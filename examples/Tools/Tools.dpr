program Tools;

(* Runs a command line chosen from a short list; shares the note store
   of the Notes program to keep its history. *)

uses
  Forms,
  ToolsMain in 'ToolsMain.pas' {frmTools},
  NoteStore in '..\Notes\NoteStore.pas';

{$R *.res}

begin
  Application.Initialize;
  Application.Title := 'Tools';
  Application.CreateForm(TfrmTools, frmTools);
  Application.Run;
end.
