// The comment striper's data and windows: one comment found in a text, the
// dialog in which the user chooses where to strip, and the progress window
// shown while the files are stripped.  Both windows are read from their form
// descriptions (the library's FORM resources) with their handlers bound by
// name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "addin/controls/QVActionControls.h"
#include "platform/vcl/ActnList.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace qv {

// One comment of a text: [BeginPos, EndPos) as byte offsets.  Data views the
// comment's characters in the text the striper keeps until its next strip.
class TComment : public TPersistent {
    QV_CLASS(TComment)
public:
    TComment() = default;
    TComment(bool isTodo, int32_t beginPos, int32_t endPos, std::string_view data, bool spacer)
        : IsTodo(isTodo), Spacer(spacer), BeginPos(beginPos), EndPos(endPos), Data(data) {}

    bool IsTodo = false;
    // The code on both sides would join into one token: one blank takes the
    // comment's place.  (Kept beside IsTodo, where it takes no room.)
    bool Spacer = false;
    int32_t BeginPos = 0;
    int32_t EndPos = 0;
    std::string_view Data;

    std::string GetData() const { return std::string(Data); }
    bool GetIsTodo() const { return IsTodo; }
    int32_t GetBeginPos() const { return BeginPos; }
    int32_t GetEndPos() const { return EndPos; }
    // Data set from outside is kept by the comment itself.
    void SetData(const std::string& value) {
        ownData_ = std::make_unique<const std::string>(value);
        Data = *ownData_;
    }
    void SetIsTodo(bool value) { IsTodo = value; }
    void SetBeginPos(int32_t value) { BeginPos = value; }
    void SetEndPos(int32_t value) { EndPos = value; }
    // How many bytes the buffer loses when this comment goes.
    int32_t RemovedLength() const { return EndPos - BeginPos - (Spacer ? 1 : 0); }

private:
    std::unique_ptr<const std::string> ownData_;
};

class TQVRadioGroupBox;

// The dialog "Comment Striper": where to strip (current file, project,
// project group; the directory choice is hidden) and whether to-do
// comments go too.
class TFormComment : public TForm {
    QV_CLASS(TFormComment)
public:
    explicit TFormComment(TComponent* owner = nullptr);
    // Reads the dialog from its form description, owned by Owner.
    static TFormComment* Create(TComponent* owner);

    void SetStripeTodo(bool value);
    bool GetStripeTodo() const;
    void SetPrompt(bool value);
    bool GetPrompt() const;
    // 0 current file, 1 project, 2 project group, anything else the
    // directory choice.
    void SetWhere(int value);
    int GetWhere() const;

    // Published handlers, bound by name from the form description.
    void FormShow(TObject* sender);
    void ActionStripeUpdate(TObject* sender);
    void ActionStripeExecute(TObject* sender);
    void btnHelpClick(TObject* sender);

    TGroupBox* gbWhere = nullptr;
    TRadioButton* rbCurrFile = nullptr;
    TRadioButton* rbAllProject = nullptr;
    TRadioButton* rbAllGroup = nullptr;
    TQVRadioGroupBox* rbDirectory = nullptr;
    TCheckBox* ckStripeTodo = nullptr;
    TCheckBox* ckPrompt = nullptr;
    TButton* btnStripe = nullptr;
    TButton* btnHelp = nullptr;
    TAction* ActionStripe = nullptr;

private:
    void FindControls();
    TActionControls actionControls_;
};

// The window "Processing Files": the file being stripped and how far the
// strip has come.
class TFormProgress : public TForm {
    QV_CLASS(TFormProgress)
public:
    explicit TFormProgress(TComponent* owner = nullptr);
    static TFormProgress* Create(TComponent* owner);

    // Shows the name and lets the application handle its pending messages.
    void SetCurrentFile(const std::string& name);
    // The bar runs from 0 to Count.
    void SetFileCount(int count);
    // One more file done: the bar moves on.
    void FileDone();

    int FileCount() const { return fileCount_; }
    const std::string& CurrentFile() const { return currentFile_; }

    TLabel* lblFile = nullptr;
    TProgressBar* ProgBar = nullptr;

private:
    int fileCount_ = 0;
    std::string currentFile_;
};

}  // namespace qv
