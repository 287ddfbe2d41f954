unit ToolsMain;

interface

uses
  Windows, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, StdCtrls,
  ShellAPI, NoteStore;

type
  TfrmTools = class(TForm)
    lblCommand: TLabel;
    cbxCommand: TComboBox;
    btnRun: TButton;
    ckbKeepHistory: TCheckBox;
    GroupBox1: TGroupBox;
    RadioButton1: TRadioButton;
    RadioButton2: TRadioButton;
    procedure btnRunClick(Sender: TObject);
    procedure FormCreate(Sender: TObject);
  private
    FHistory: TNoteStore;
  end;

var
  frmTools: TfrmTools;

implementation

{$R *.dfm}

const
  SNoCommand = 'Sorry, no command given';
  SRunFailed = 'Couldn''t start "%s" (error %d)';

procedure TfrmTools.FormCreate(Sender: TObject);
begin
  FHistory := TNoteStore.Create;
  cbxCommand.Items.Add('notepad.exe');
  cbxCommand.Items.Add('calc.exe');
end;

{ Starts the command through the shell, in a normal or a minimized window,
  and notes it in the history when the box is checked. }
procedure TfrmTools.btnRunClick(Sender: TObject);
var
  Command: string;
  ShowCmd: Integer;
  Code: Integer;
begin
  Command := Trim(cbxCommand.Text);
  if Command = '' then
    raise Exception.Create(SNoCommand);
  if RadioButton2.Checked then
    ShowCmd := SW_SHOWMINIMIZED
  else
    ShowCmd := SW_SHOWNORMAL;
  Code := ShellExecute(Handle, 'open', PChar(Command), nil, nil, ShowCmd);
  if Code <= 32 then
    raise Exception.CreateFmt(SRunFailed, [Command, Code]);
  if ckbKeepHistory.Checked then
    FHistory.Add(Command, DateTimeToStr(Now)); // TODO : keep the last 20 only
end;

end.
