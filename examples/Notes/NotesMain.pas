unit NotesMain;

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs,
  StdCtrls, ExtCtrls, NoteStore;

type
  TNotesForm = class(TForm)
    Panel1: TPanel;
    Label1: TLabel;
    Edit1: TEdit;
    Button1: TButton;
    Button2: TButton;
    ListBox1: TListBox;
    Memo1: TMemo;
    CheckBox1: TCheckBox;
    Button3: TButton;
    procedure FormCreate(Sender: TObject);
    procedure FormDestroy(Sender: TObject);
    procedure Button1Click(Sender: TObject);
    procedure Button2Click(Sender: TObject);
    procedure Button3Click(Sender: TObject);
    procedure ListBox1Click(Sender: TObject);
    procedure Memo1Change(Sender: TObject);
  private
    FStore: TNoteStore;
    FUpdating: Boolean; (* set while the memo is filled from the store *)
    function StoreFileName: string;
    procedure ShowNotes;
  public
    property Store: TNoteStore read FStore;
  end;

var
  NotesForm: TNotesForm;

implementation

uses
  AboutDlg;

{$R *.dfm}

function TNotesForm.StoreFileName: string;
begin
  Result := ExtractFilePath(Application.ExeName) + 'notes.txt';
end;

procedure TNotesForm.FormCreate(Sender: TObject);
begin
  FStore := TNoteStore.Create;
  if FileExists(StoreFileName) then
    FStore.LoadFromFile(StoreFileName);
  ShowNotes;
end;

procedure TNotesForm.FormDestroy(Sender: TObject);
begin
  // Saving on the way out is what the "Save on exit" box asks for.
  if CheckBox1.Checked and FStore.Modified then
    FStore.SaveToFile(StoreFileName);
  FStore.Free;
end;

procedure TNotesForm.ShowNotes;
var
  I: Integer;
begin
  ListBox1.Items.BeginUpdate;
  try
    ListBox1.Items.Clear;
    for I := 0 to FStore.Count - 1 do
      ListBox1.Items.Add(FStore.Titles[I]);
  finally
    ListBox1.Items.EndUpdate;
  end;
end;

procedure TNotesForm.Button1Click(Sender: TObject);
begin
  { TODO : ask before adding a second note with the same title }
  FStore.Add(Edit1.Text, '');
  Edit1.Clear;
  ShowNotes;
  ListBox1.ItemIndex := FStore.Count - 1;
  ListBox1Click(ListBox1);
end;

procedure TNotesForm.Button2Click(Sender: TObject);
begin
  if ListBox1.ItemIndex < 0 then
    Exit;
  if MessageDlg('Delete the note ''' + ListBox1.Items[ListBox1.ItemIndex] + '''?',
    mtConfirmation, [mbYes, mbNo], 0) = mrYes then
  begin
    FStore.Delete(ListBox1.ItemIndex);
    Memo1.Clear;
    ShowNotes;
  end;
end;

procedure TNotesForm.Button3Click(Sender: TObject);
begin
  AboutBox.ShowModal;
end;

procedure TNotesForm.ListBox1Click(Sender: TObject);
begin
  if ListBox1.ItemIndex < 0 then
    Exit;
  FUpdating := True;
  try
    Memo1.Text := FStore.Texts[ListBox1.ItemIndex];
  finally
    FUpdating := False;
  end;
end;

procedure TNotesForm.Memo1Change(Sender: TObject);
begin
  if not FUpdating and (ListBox1.ItemIndex >= 0) then
    FStore.Update(ListBox1.ItemIndex, Memo1.Text);
end;

end.
