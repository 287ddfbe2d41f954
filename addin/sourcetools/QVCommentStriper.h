// The comment striper: removes the comments from the Pascal text of source
// editors, one undoable edit per comment, and the expert whose command
// "Comment Striper" chooses which editors to strip.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "addin/core/QVExpert.h"
#include "platform/toolsapi/ToolsAPI.h"
#include "addin/sourcetools/QVPasParser.h"
#include "addin/sourcetools/QVFrmComment.h"

namespace qv {

// Whether the two characters around a removed comment would run together
// into one token (or start a comment) once the comment is gone.
bool CommentSeparatesTokens(char before, char after);

// The engine: finds the comments of one editor's text and deletes them.
class TQVCommentStripEngine {
public:
    TQVCommentStripEngine() = default;
    TQVCommentStripEngine(const TQVCommentStripEngine&) = delete;
    TQVCommentStripEngine& operator=(const TQVCommentStripEngine&) = delete;
    virtual ~TQVCommentStripEngine() = default;

    // Remove to-do comments too; when false they stay in the text.
    bool RemoveTodo = true;
    // Told the file name of each editor as its strip begins.
    std::function<void(const std::string&)> OnCurrentFile;

    // Copies the editor's text to the clipboard (when the editor has a view,
    // as the copy through the editor would), lists its comments and deletes
    // them front to back.  The list and the clipboard share the one text read.
    void StripEditor(const Intf<IOTASourceEditor>& sourceEditor);
    // Deletes every listed comment from the editor, one undo step each.
    void ApplyDeletions(const Intf<IOTASourceEditor>& sourceEditor);
    // After entry Index has gone, moves every later entry back by the bytes it
    // took from the buffer.  Later entries' offsets are settled when the list
    // is next read, so a run of shifts costs one pass in all.
    void ShiftAfter(int index);

    // Reads the editor's whole text as the text the list will view (Text(),
    // NUL-terminated as every std::string); returns its length.  Clears the list.
    int32_t ReadText(const Intf<IOTASourceEditor>& sourceEditor);
    const std::string& Text() const;
    // Lists the comments of a NUL-terminated text of Length bytes (which must
    // stay alive and unchanged while the list is used).  In a project source
    // (.dpr, .dpk) the comment right after a uses or contains entry's
    // "in '...'" path ({Form1}, {DM: TDataModule}) ties the unit to its form
    // and is not listed.
    void FindComments(const char* text, int32_t length, bool projectSource = false);
    // The list, in text order, with every shift applied.
    const std::deque<TComment>& Comments();
    int CommentCount() const { return int(listed_ ? comments_.size() : spans_.size()); }
    // The to-do test on one comment's characters (its opening delimiter first).
    static bool IsTodoComment(std::string_view data, TPasTokenKind style);

private:
    // A comment as the finder keeps it until the list is asked for: its
    // offsets, where its characters start in the listed text, and its marks.
    struct TCommentSpan {
        int32_t BeginPos;
        int32_t EndPos;
        int32_t DataPos;
        bool IsTodo;
        bool Spacer;
        int32_t RemovedLength() const { return EndPos - BeginPos - (Spacer ? 1 : 0); }
    };
    void SettleShifts();
    void ClearList();

    // The list lives in spans_ until Comments() is first called, and from
    // then on in comments_ (listed_ set), where callers may change it.
    std::deque<TCommentSpan> spans_;
    std::deque<TComment> comments_;
    bool listed_ = false;
    const char* listText_ = nullptr;  // the text FindComments listed
    // ShiftAfter's pending moves: entry k moves back by the sum of
    // pendingShift_[0..k].  Empty when nothing is pending.
    std::vector<int32_t> pendingShift_;
    std::shared_ptr<const std::string> text_;  // the text the entries' Data views
};

// The expert: the command "Comment Striper" asks where to strip and whether
// to-do comments go too, saves the choices, and strips the current file or
// every source editor of the project or of every project in the group.
class TQVCommentStriper : public TCustomQVExpert, public TQVCommentStripEngine {
    QV_CLASS(TQVCommentStriper)
public:
    TQVCommentStriper();

    std::string GetSectionName() override { return "CommentStriper"; }
    std::string GetIDString() override { return "Quorvel.CommentStriper"; }
    std::string GetName() override { return "Comment Striper"; }
    std::string GetIconName() override { return "IDI_Comment"; }
    void Execute() override {}
    void LoadSettings() override;
    void SaveSettings() override;

    // The action's handlers.
    void StripComments(TObject* sender);
    void CommentActionUpdate(TObject* sender);
    // Strips every source editor of every module of the project.
    void StripProject(const Intf<IOTAProject>& project);

    // 0 current file, 1 project, 2 project group, 3 a directory (not offered).
    uint8_t Where = 0;
    bool PromptOnStripe = true;
    std::string Directory;
    std::string FileMask;

    // The progress window while a strip runs, else nil.
    TFormProgress* Progress() const { return progress_; }

private:
    TFormProgress* progress_ = nullptr;
};

void QVCommentStriper_Initialization();

}  // namespace qv
