// The comment striper's engine on the host's source editors: what goes and
// what stays, to-do comments, directives, tokens that must not join, bare LF
// text, one undo step per comment, the clipboard, and stripping twice.
#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <memory>

#include "addin/core/QVOTALib.h"
#include "host/Host.h"
#include "host/HostEditor.h"
#include "host/HostModuleServices.h"
#include "platform/rtl/Clipbrd.h"
#include "platform/rtl/Registry.h"
#include "platform/streaming/TypInfo.h"
#include "addin/sourcetools/QVCommentStriper.h"
#include "tests/support/BareHostTest.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class StripEngine : public TBareHostTest {
protected:
    StripEngine() : TBareHostTest("qvstrip") {}
    // Opens a new unit holding Text (a new file name each time).
    Intf<IOTASourceEditor> Open(const std::string& text, const char* extension = ".pas") {
        const fs::path file = dir_ / ("Unit" + std::to_string(++files_) + extension);
        std::ofstream(file, std::ios::binary) << text;
        Intf<IOTAModule> module = host_->Modules().OpenModule(file.string());
        return Supports<IOTASourceEditor>(module->GetModuleFileEditor(0));
    }
    static EditBuffer& Buffer(const Intf<IOTASourceEditor>& editor) {
        return dynamic_cast<THostSourceEditor*>(editor.get())->Buffer();
    }
    std::string Strip(const std::string& text, bool removeTodo = true, const char* extension = ".pas") {
        Intf<IOTASourceEditor> editor = Open(text, extension);
        engine_.RemoveTodo = removeTodo;
        engine_.StripEditor(editor);
        return Buffer(editor).Text();
    }
    TQVCommentStripEngine engine_;
    int files_ = 0;
};

struct StripCase {
    const char* before;
    const char* after;
    bool removeTodo = true;
};

TEST_F(StripEngine, WhatGoesAndWhatStays) {
    const StripCase cases[] = {
        {"x := 1;\r\ny", "x := 1;\r\ny"},
        {"x := 1; // set\r\ny", "x := 1; \r\ny"},
        {"{a}{b} c", " c"},
        {"{a} {b}", " "},
        {"{a}(*b*)// c\r\nx", "\r\nx"},
        {"{ one\r\n  two }\r\nx", "\r\nx"},
        {"{ one\r\n\r\n  two }x", "x"},
        {"{$R *.res}", "{$R *.res}"},
        {"s := '{no comment}';", "s := '{no comment}';"},
        {"{$IFDEF X}{ note }", "{$IFDEF X}"},
        {"(*)", ""},
        {"(*) writeln(1); *)x", "x"},
        {"a;(*)\r\n b; *)\r\nc", "a;\r\nc"},
        {"x;\r\n{ open at the end", "x;\r\n"},
        {"x; // last", "x; "},
        {"  { only }\r\n  y;", "  \r\n  y;"},
        // to-do comments: the first piece of an entry decides
        {"{ TODO x }", "{ TODO x }", false},
        {"{ TODO x }{ other }", "{ TODO x }{ other }", false},
        {"{ other }{ TODO x }", "", false},
        {"{ TODO x }{ other }", ""},
        {"// ToDo fix\r\n{ see TODO }", "// ToDo fix\r\n", false},
        // directives written with "(*$" are the compiler's, like "{$"
        {"(*$R+*)", "(*$R+*)"},
        {"(*$R+*){c}(*$I-*)", "(*$R+*)(*$I-*)"},
        {"{c}(*$R+*)// d\r\n", "(*$R+*)\r\n"},
        {"(*$ R+*)(* $R *)(*$1*)x", "x"},
        // directives over several lines stay whole
        {"{$IFDEF X\r\n  Y}\r\nz{c}", "{$IFDEF X\r\n  Y}\r\nz"},
        {"(*$IFDEF X\r\n\r\n Y*){c}", "(*$IFDEF X\r\n\r\n Y*)"},
        {"{$IFDEF X\n  Y}{c}\n", "{$IFDEF X\n  Y}\n"},
        {"{$DEFINE open\r\n x", "{$DEFINE open\r\n x"},
        // bare LF and lone CR line ends: only comment text goes
        {"x := 1; // set\ny", "x := 1; \ny"},
        {"{ one\n  two }\nx", "\nx"},
        {"a; // c\rb; { d\r e }f", "a; \rb; f"},
        {"a // c\r\n\nb", "a \r\n\nb"},
    };
    for (const StripCase& c : cases) EXPECT_EQ(Strip(c.before, c.removeTodo), c.after) << c.before;
}

TEST_F(StripEngine, TokensOnBothSidesDoNotJoin) {
    const StripCase cases[] = {
        {"begin{x}end", "begin end"},  {"a(*c*)b", "a b"},       {"x :{c}= 1", "x : = 1"},
        {"1{c}2", "1 2"},              {"<{c}>", "< >"},         {"({c}*x)", "( *x)"},
        {"/{c}/x", "/ /x"},            {"'a'{c}'b'", "'a' 'b'"}, {"#{c}$0D", "# $0D"},
        {"1{c}.5", "1 .5"},            {"a{x\r\ny}b", "a b"},    {"$F{c}F", "$F F"},
        // a prefix that takes the word after it: $hex, #code, &name, %binary, ^X
        {"${c}FF", "$ FF"},            {"#{c}13", "# 13"},       {"&{c}begin", "& begin"},
        {"%{c}101", "% 101"},          {"^{c}M", "^ M"},
        // nothing in the comment's place where nothing could join
        {"x{c};", "x;"},               {"a {c}b", "a b"},        {"{c}x", "x"},
        {"x{c}", "x"},                 {"f({c}x)", "f(x)"},      {"a //c\r\nb", "a \r\nb"},
    };
    for (const StripCase& c : cases) EXPECT_EQ(Strip(c.before, c.removeTodo), c.after) << c.before;
}

TEST(StripTodo, TheTodoTest) {
    struct Row { const char* data; TPasTokenKind style; bool todo; };
    const Row rows[] = {
        {"{ TODO -oOwner : text }", tkBraceComment, true}, {"{todo: later}", tkBraceComment, true},
        {"// ToDo fix", tkLineComment, true},               {"(* TODO *)", tkParenComment, true},
        {"{%TODO x}", tkBraceComment, true},                {"{\r\n  TODO x}", tkBraceComment, true},
        {"{ TODOs }", tkBraceComment, false},               {"{% TODO}", tkBraceComment, false},
        {"{ see TODO }", tkBraceComment, false},            {"{}", tkBraceComment, false},
        {"//", tkLineComment, false},                        {"(*)", tkParenComment, false},
    };
    for (const Row& r : rows) EXPECT_EQ(TQVCommentStripEngine::IsTodoComment(r.data, r.style), r.todo) << r.data;
}

// A comment whose inner text opens a comment it does not close must not
// hide the to-do mark of the comments after it.
TEST_F(StripEngine, EveryTodoTestStartsOutsideAComment) {
    const StripCase cases[] = {
        {"{(* x} { TODO y }", " { TODO y }", false},
        {"{ // x} { TODO y }", " { TODO y }", false},
        {"(*{ x*)\r\n// TODO y", "\r\n// TODO y", false},
        {"{(* x} { TODO y }", " ", true},
    };
    for (const StripCase& c : cases) EXPECT_EQ(Strip(c.before, c.removeTodo), c.after) << c.before;
}

TEST_F(StripEngine, OneUndoStepPerCommentAndTheClipboardHoldsTheTextBefore) {
    const std::string text = "a {1} b (*2*) c // 3\r\nbegin{4}end";
    Intf<IOTASourceEditor> editor = Open(text);
    Clipboard().SetAsText("old");
    const size_t stepsBefore = Buffer(editor).UndoCount();
    engine_.StripEditor(editor);
    EXPECT_EQ(Buffer(editor).Text(), "a  b  c \r\nbegin end");
    EXPECT_EQ(Clipboard().AsText(), text);
    ASSERT_EQ(engine_.CommentCount(), 4);
    EXPECT_EQ(Buffer(editor).UndoCount() - stepsBefore, 4u);
    ASSERT_TRUE(Buffer(editor).Undo());
    EXPECT_EQ(Buffer(editor).Text(), "a  b  c \r\nbegin{4}end");
    ASSERT_TRUE(Buffer(editor).Undo());
    EXPECT_EQ(Buffer(editor).Text(), "a  b  c // 3\r\nbegin{4}end");
    while (Buffer(editor).UndoCount() > stepsBefore) Buffer(editor).Undo();
    EXPECT_EQ(Buffer(editor).Text(), text);
}

TEST_F(StripEngine, TextWithoutCommentsComesBackByteForByte) {
    const std::string text = "unit U;\r\ninterface\n{$R *.res}\r(*$I+*)\r\nconst S = '{x}(*y*)//z';\r\nend.\r\n";
    Intf<IOTASourceEditor> editor = Open(text);
    const uint64_t changes = Buffer(editor).ChangeCount();
    engine_.StripEditor(editor);
    EXPECT_EQ(Buffer(editor).Text(), text);
    EXPECT_EQ(Buffer(editor).ChangeCount(), changes);
    EXPECT_EQ(engine_.CommentCount(), 0);
    EXPECT_EQ(Clipboard().AsText(), text);
}

// Texts read in several pieces, ending on a piece's boundary and just past
// it, and the empty text: the clipboard gets every byte, whether the copy is
// asked for alone or made by a strip, and keeps it while the strip edits.
TEST_F(StripEngine, TheClipboardGetsTheWholeTextReadInPieces) {
    for (size_t size : {size_t(0), size_t(SourceReadPiece), size_t(2 * SourceReadPiece), size_t(40001)}) {
        std::string text;
        for (size_t i = 0; text.size() < size; ++i) text += i % 7 == 0 ? "{c}\r\n" : i % 5 == 0 ? "x\r" : "abc ";
        text.resize(size);
        Intf<IOTASourceEditor> editor = Open(text);
        Clipboard().SetAsText("old");
        CopySourceToClipboard(editor);
        EXPECT_TRUE(Clipboard().HasFormat(CF_TEXT));
        EXPECT_TRUE(Clipboard().AsText() == text) << size;
        Clipboard().SetAsText("old");
        engine_.StripEditor(editor);
        EXPECT_TRUE(Clipboard().AsText() == text) << size;
    }
}

TEST_F(StripEngine, StrippingTwiceIsStrippingOnce) {
    const char* texts[] = {
        "a{x}{y}b // c\r\n(*$R+*){d}\r\n{ TODO e }x:{f}=1;",
        "begin{x}end;{a\n b}c//d\n'{s}'#{c}$0D",
        "{$IFDEF A\r\n }{(* x} { TODO y }1{c}.5",
    };
    for (const char* text : texts) {
        for (bool removeTodo : {true, false}) {
            const std::string once = Strip(text, removeTodo);
            EXPECT_EQ(Strip(once, removeTodo), once) << text;
            EXPECT_EQ(engine_.CommentCount(), 0) << once;
        }
    }
}

// After the strip every entry's offsets are those of its place in the buffer
// at its own deletion: the listed offsets less what the earlier ones took.
TEST_F(StripEngine, FinalOffsetsAreShiftedByTheEarlierEntries) {
    const std::string text = "a{1}b {22} c(*333*)d\r\n// 4444\r\n";
    TQVCommentStripEngine finder;
    finder.FindComments(text.c_str(), int32_t(text.size()));
    struct Entry { int32_t begin, end, removed; std::string data; };
    std::vector<Entry> found;
    for (const TComment& c : finder.Comments()) found.push_back({c.BeginPos, c.EndPos, c.RemovedLength(), c.GetData()});
    Intf<IOTASourceEditor> editor = Open(text);
    engine_.StripEditor(editor);
    const std::deque<TComment>& shifted = engine_.Comments();
    ASSERT_EQ(shifted.size(), 4u);
    int32_t removed = 0;
    for (size_t i = 0; i < shifted.size(); ++i) {
        EXPECT_EQ(shifted[i].BeginPos, found[i].begin - removed) << i;
        EXPECT_EQ(shifted[i].EndPos, found[i].end - removed) << i;
        EXPECT_EQ(shifted[i].Data, found[i].data) << i;
        removed += found[i].removed;
    }
    EXPECT_EQ(shifted[0].RemovedLength(), 2);  // "{1}" leaves one blank between a and b
    // ShiftAfter is checked against the list.
    try {
        engine_.ShiftAfter(4);
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_NE(std::string(e.what()).find("Comment Index out of range"), std::string::npos) << e.what();
    }
    EXPECT_THROW(engine_.ShiftAfter(-1), EAssertionFailed);
}

// Shifts asked for before the list is first read, and after: both move the
// later entries, while each entry's characters stay those it was listed with.
TEST(StripComment, ShiftsBeforeAndAfterTheListIsRead) {
    const std::string text = "a{1}b {22} c";
    TQVCommentStripEngine finder;
    finder.FindComments(text.c_str(), int32_t(text.size()));
    ASSERT_EQ(finder.CommentCount(), 2);
    finder.ShiftAfter(0);  // "{1}" leaves a blank: two bytes gone
    const std::deque<TComment>& list = finder.Comments();
    EXPECT_EQ(std::make_pair(list[0].BeginPos, list[0].EndPos), std::make_pair(1, 4));
    EXPECT_EQ(std::make_pair(list[1].BeginPos, list[1].EndPos), std::make_pair(4, 8));
    EXPECT_EQ(list[1].Data, "{22}");
    finder.ShiftAfter(0);
    EXPECT_EQ(finder.Comments()[1].BeginPos, 2);
    EXPECT_EQ(finder.Comments()[1].Data, "{22}");
}

// A listed comment read and written by property name, as any published
// object; Data set from outside is kept by the comment itself.
TEST(StripComment, PublishedProperties) {
    std::vector<std::string> names;
    for (const TPropInfo* p : GetPropList(&TComment::StaticClass())) names.push_back(p->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Data", "IsTodo", "BeginPos", "EndPos"}));
    const std::string text = "a {x} b // TODO y";
    TQVCommentStripEngine finder;
    finder.FindComments(text.c_str(), int32_t(text.size()));
    ASSERT_EQ(finder.CommentCount(), 2);
    auto* first = const_cast<TComment*>(&finder.Comments()[0]);
    auto* second = const_cast<TComment*>(&finder.Comments()[1]);
    EXPECT_EQ(GetPropValue(first, "Data").AsString(), "{x}");
    EXPECT_EQ(GetPropValue(first, "BeginPos").AsInteger(), 2);
    EXPECT_EQ(GetPropValue(first, "EndPos").AsInteger(), 5);
    EXPECT_EQ(GetPropValue(first, "IsTodo").AsString(), "False");
    EXPECT_EQ(GetPropValue(second, "IsTodo").AsString(), "True");
    SetPropValue(first, "BeginPos", "7");
    SetPropValue(first, "EndPos", "9");
    SetPropValue(first, "IsTodo", "True");
    EXPECT_EQ(first->BeginPos, 7);
    EXPECT_EQ(first->EndPos, 9);
    EXPECT_TRUE(first->IsTodo);
    {
        std::string value = "{ set from outside }";
        SetPropValue(first, "Data", value);
        value.assign(value.size(), '#');
    }
    EXPECT_EQ(first->Data, "{ set from outside }");
    EXPECT_EQ(text, "a {x} b // TODO y");  // the text itself is not written
}

// In a program or package source the comment right after an entry's
// "in '...'" path ties the unit to its form: it stays, every other goes.
TEST_F(StripEngine, ProjectSourcesKeepTheirFormLinks) {
    struct Row { const char* before; const char* extension; const char* after; };
    const Row rows[] = {
        {"program P; { p }\r\nuses\r\n  Forms, { f }\r\n  Notes in 'Notes.pas' {NotesForm},\r\n"
         "  DM in 'sub\\DM.pas'  {DM: TDataModule}{ x };\r\n{$R *.res}\r\nbegin { go } end.",
         ".dpr",
         "program P; \r\nuses\r\n  Forms, \r\n  Notes in 'Notes.pas' {NotesForm},\r\n"
         "  DM in 'sub\\DM.pas'  {DM: TDataModule}{ x };\r\n{$R *.res}\r\nbegin  end."},
        {"package K;\r\nrequires vcl; {r}\r\nCONTAINS\r\n  A in 'A.pas' {AForm}, // a\r\n  B in 'B.pas'\r\n"
         "(* BForm *), C {c} in 'C.pas';\r\nend. {e}",
         ".DPK",
         "package K;\r\nrequires vcl; \r\nCONTAINS\r\n  A in 'A.pas' {AForm}, \r\n  B in 'B.pas'\r\n"
         "(* BForm *), C  in 'C.pas';\r\nend. "},
        // after the clause, and in a unit, a comment after a path is a comment
        {"program P; uses A in 'A.pas'; const S = 'x' {c};", ".dpr", "program P; uses A in 'A.pas'; const S = 'x' ;"},
        {"unit U; interface uses A in 'A.pas' {AForm};", ".pas", "unit U; interface uses A in 'A.pas' ;"},
    };
    for (const Row& r : rows) EXPECT_EQ(Strip(r.before, true, r.extension), r.after) << r.before;
}

// The tokenizer's text ends at its first NUL; a text holding one is
// refused, naming the file and the offset, and nothing is changed.
TEST_F(StripEngine, ATextHoldingANulIsRefused) {
    const std::string text = std::string("a;{ disabled:") + '\0' + " writeln('HIDDEN'); }\r\nb;";
    Intf<IOTASourceEditor> editor = Open(text);
    Clipboard().SetAsText("old");
    try {
        engine_.StripEditor(editor);
        FAIL() << "a NUL byte was not refused";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(editor->GetFileName() + " holds a NUL byte at offset 13"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(Buffer(editor).Text() == text);
    EXPECT_EQ(Clipboard().AsText(), "old");
}

TEST_F(StripEngine, NoWriterStopsTheDeletions) {
    Intf<IOTASourceEditor> editor = Open("a {1} b");
    Intf<IOTAEditWriter> held = editor->CreateUndoableWriter();  // the buffer allows one at a time
    try {
        engine_.StripEditor(editor);
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_NE(std::string(e.what()).find("Edit writer not available"), std::string::npos) << e.what();
    }
    held.reset();
    EXPECT_EQ(Buffer(editor).Text(), "a {1} b");
}

TEST_F(StripEngine, TellsTheFileName) {
    std::vector<std::string> shown;
    engine_.OnCurrentFile = [&](const std::string& name) { shown.push_back(name); };
    Intf<IOTASourceEditor> editor = Open("x");
    engine_.StripEditor(editor);
    engine_.StripEditor(nullptr);  // no editor: nothing to strip, nothing shown
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], editor->GetFileName());
}

}  // namespace
}  // namespace qv
