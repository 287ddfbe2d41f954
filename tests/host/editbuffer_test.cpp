/*
 * Drives EditBuffer through its undoable writers and compares text, line lookups, position
 * conversions and history with expected values. The first tests use small fixed texts whose
 * results can be worked out by hand. The later ones make seeded random edits and keep a plain
 * string beside the buffer as the model, plus a vector with the text after each step. Every edit
 * opens a writer and lets it go out of scope before the buffer is examined, because an open writer
 * blocks undo and further writers. Fixed and random line tests share one rule: CR LF is a single
 * line end, and a lone CR or LF is one too.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/EditBuffer.h"

namespace qv {
namespace {

// One writer operation: 'c' CopyTo, 'd' DeleteTo, 'i' Insert.
struct WriterOp {
    // Apply treats any value other than 'c' and 'd' as an insertion.
    char Kind;
    // Offset in the text as it was when the writer opened, not in the text being built. Insertions
    // ignore it.
    size_t Pos;
    // Read for insertions only; the other kinds leave it empty.
    std::string Text;
};

// Plays all operations through one writer, whose destruction at the end of the function puts the
// edit into effect without a Commit call. Old text behind the last position is kept, so a list
// need not copy the tail. Callers can examine or undo the buffer as soon as this returns.
void Apply(EditBuffer& buffer, const std::vector<WriterOp>& ops) {
    EditBufferWriter writer = buffer.CreateUndoableWriter();
    for (const WriterOp& op : ops) {
        if (op.Kind == 'c') writer.CopyTo(op.Pos);
        else if (op.Kind == 'd') writer.DeleteTo(op.Pos);
        else writer.Insert(op.Text);
    }
}

TEST(EditBuffer, WriterSessionsAreOneUndoStepEach) {
    struct Case {
        const char* Name;
        std::string Before;
        std::vector<WriterOp> Ops;
        // Whole text afterwards, including the tail that the operations never reached.
        std::string After;
    };
    // In the "abcdef" case, copying to 1 gives "a", "XYZ" follows, copying to 3 adds "bc",
    // deleting to 5 drops "de", "-" follows and the untouched "f" ends it: "aXYZbc-f". The 3 and 5
    // count in "abcdef" and are not shifted by the three inserted characters.
    const std::vector<Case> cases = {
        {"delete middle", "begin x := 1; end.", {{'c', 6, ""}, {'d', 14, ""}}, "begin end."},
        {"insert at start", "end.", {{'i', 0, "begin "}}, "begin end."},
        {"insert at end", "begin", {{'c', 5, ""}, {'i', 0, " end."}}, "begin end."},
        {"positions stay in old text after insert",
         "abcdef",
         {{'c', 1, ""}, {'i', 0, "XYZ"}, {'c', 3, ""}, {'d', 5, ""}, {'i', 0, "-"}},
         "aXYZbc-f"},
        {"several deletions", "a{1}b{2}c", {{'c', 1, ""}, {'d', 4, ""}, {'c', 5, ""}, {'d', 8, ""}}, "abc"},
        {"replace whole text", "old\r\ntext", {{'d', 9, ""}, {'i', 0, "new\ntext\n"}}, "new\ntext\n"},
        {"delete everything", "x\r\n", {{'d', 3, ""}}, ""},
        {"same position twice", "abc", {{'c', 1, ""}, {'c', 1, ""}, {'d', 1, ""}, {'i', 0, "+"}}, "a+bc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EditBuffer buffer(c.Before);
        Apply(buffer, c.Ops);
        EXPECT_EQ(buffer.Text(), c.After);
        // One step however many operations the session had; the longest case here has five.
        EXPECT_EQ(buffer.UndoCount(), 1u);
        EXPECT_TRUE(buffer.Undo());
        EXPECT_EQ(buffer.Text(), c.Before);
        // With nothing left, Undo and Redo return false; they do not raise.
        EXPECT_FALSE(buffer.Undo());
        EXPECT_TRUE(buffer.Redo());
        EXPECT_EQ(buffer.Text(), c.After);
        EXPECT_FALSE(buffer.Redo());
    }
}

TEST(EditBuffer, WriterMisuseIsAClearError) {
    EditBuffer buffer("0123456789");
    {
        // The inner block ends the writer's life before the Undo below, which would otherwise be
        // refused.
        EditBufferWriter writer = buffer.CreateUndoableWriter();
        writer.CopyTo(5);
        // Written out instead of EXPECT_THROW because the wording of the message is checked as
        // well.
        try {
            writer.DeleteTo(3);
            FAIL() << "a backwards position was accepted";
        } catch (const EEditBufferError& e) {
            EXPECT_NE(std::string(e.what()).find("must not go backwards"), std::string::npos) << e.what();
        }
        // The text has 10 characters, so 10 is the last position a writer may name and 11 is
        // refused.
        EXPECT_THROW(writer.CopyTo(11), EEditBufferError);
        // While a writer is open, both a second writer and Undo are refused.
        EXPECT_THROW(buffer.CreateUndoableWriter(), EEditBufferError);
        EXPECT_THROW(buffer.Undo(), EEditBufferError);
        // The refused calls left the position at 5, so this removes "56" and nothing else.
        writer.DeleteTo(7);
        writer.Commit();
        // Commit finishes the writer for good, although the object lives on until the end of the
        // block. Its destruction then adds no second step, as the single Undo below shows.
        EXPECT_THROW(writer.Insert("x"), EEditBufferError);
    }
    EXPECT_EQ(buffer.Text(), "01234789");
    // The failed calls changed nothing: one step, undone in one go.
    EXPECT_TRUE(buffer.Undo());
    EXPECT_EQ(buffer.Text(), "0123456789");
}

TEST(EditBuffer, HistoryModifiedFlagAndChangeCount) {
    EditBuffer buffer("unit A;");
    EXPECT_FALSE(buffer.Modified());
    // Only differences from this value are compared, so the test does not depend on where the
    // counter begins.
    const uint64_t start = buffer.ChangeCount();

    { EditBufferWriter unused = buffer.CreateUndoableWriter(); }  // no change, no step
    EXPECT_FALSE(buffer.CanUndo());
    EXPECT_EQ(buffer.ChangeCount(), start);

    // Offset 5 is the "A" of "unit A;", so the text becomes "unit B;".
    Apply(buffer, {{'c', 5, ""}, {'d', 6, ""}, {'i', 0, "B"}});
    EXPECT_TRUE(buffer.Modified());
    buffer.MarkSaved();
    EXPECT_FALSE(buffer.Modified());
    Apply(buffer, {{'c', 7, ""}, {'i', 0, " { x }"}});
    EXPECT_EQ(buffer.Text(), "unit B; { x }");
    EXPECT_TRUE(buffer.Modified());
    EXPECT_TRUE(buffer.Undo());
    EXPECT_FALSE(buffer.Modified()) << "back at the saved state";
    EXPECT_TRUE(buffer.Undo());
    // Undoing past the saved text counts as a modification too: the saved state is "unit B;", and
    // this is "unit A;" again.
    EXPECT_TRUE(buffer.Modified());
    // Two edits and two undos have run, so the count must have risen by at least four. Undo moves
    // it forward, never back.
    EXPECT_GT(buffer.ChangeCount(), start + 3);

    // A new edit drops the redo steps, and with them the saved state.
    Apply(buffer, {{'i', 0, "// "}});
    EXPECT_FALSE(buffer.CanRedo());
    EXPECT_FALSE(buffer.Redo());
    EXPECT_EQ(buffer.Text(), "// unit A;");
    EXPECT_TRUE(buffer.Undo());
    EXPECT_EQ(buffer.Text(), "unit A;");
    // The text equals the one the buffer was created with, but MarkSaved moved the saved state to
    // "unit B;", which went away with the redo steps.
    EXPECT_TRUE(buffer.Modified()) << "the saved text can no longer be reached";

    // Reset replaces the text and the history together, and the new text counts as unmodified.
    buffer.Reset("fresh");
    EXPECT_FALSE(buffer.Modified());
    EXPECT_FALSE(buffer.CanUndo());
}

TEST(EditBuffer, ReadCopiesAcrossTheGapAndStopsAtTheEnd) {
    EditBuffer buffer("abcdefghij");
    Apply(buffer, {{'c', 4, ""}, {'d', 6, ""}});  // gap now sits at offset 4
    EXPECT_EQ(buffer.Text(), "abcdghij");
    char piece[16] = {};
    // "cd" lies before the gap and "gh" after it, so one call has to join two pieces.
    EXPECT_EQ(buffer.Read(2, 4, piece), 4u);
    EXPECT_EQ(std::string(piece, 4), "cdgh");
    // Ten characters are asked for, but only two remain from offset 6 of 8; the return value tells
    // how many were written.
    EXPECT_EQ(buffer.Read(6, 10, piece), 2u);
    EXPECT_EQ(std::string(piece, 2), "ij");
    // An offset at the end or far beyond it gives 0 and no error.
    EXPECT_EQ(buffer.Read(8, 3, piece), 0u);
    EXPECT_EQ(buffer.Read(100, 3, piece), 0u);
}

TEST(EditBuffer, LinesAndPositionsInEveryLineEndStyle) {
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<size_t> Starts;   // line starts
        std::vector<size_t> Lengths;  // line lengths without their line end
    };
    // A text that ends in a line end has an empty last line starting at its length: "ab\r\ncd\r\n"
    // has starts 0, 4 and 8. In "mixed", the two CRs at 5 and 6 end a line each, giving starts 6
    // and 7.
    const std::vector<Case> cases = {
        {"empty", "", {0}, {0}},
        {"CR LF", "ab\r\ncd\r\n", {0, 4, 8}, {2, 2, 0}},
        {"LF", "ab\ncd", {0, 3}, {2, 2}},
        {"lone CR", "ab\rcd\r", {0, 3, 6}, {2, 2, 0}},
        {"mixed", "a\r\n\nb\r\rc\n\r", {0, 3, 4, 6, 7, 9, 10}, {1, 0, 1, 0, 1, 0, 0}},
        {"LF CR is two line ends", "x\n\ry", {0, 2, 3}, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EditBuffer buffer(c.Text);
        // Stops here on a wrong count, since the loop below asks for each of these lines by
        // number.
        ASSERT_EQ(buffer.LineCount(), static_cast<int>(c.Starts.size()));
        for (size_t i = 0; i < c.Starts.size(); ++i) {
            const int line = static_cast<int>(i) + 1;
            EXPECT_EQ(buffer.LineStart(line), c.Starts[i]) << "line " << line;
            EXPECT_EQ(buffer.LineLength(line), c.Lengths[i]) << "line " << line;
            // Columns and lines both count from 1.
            EXPECT_EQ(buffer.OffsetToEditPos(c.Starts[i]), (BufferEditPos{1, line}));
            EXPECT_EQ(buffer.EditPosToOffset({1, line}), c.Starts[i]);
        }
    }
}

TEST(EditBuffer, PositionsClampInsideLineEndsAndBeyondTheText) {
    EditBuffer buffer("ab\r\ncd\r\n");
    struct OffsetCase {
        size_t Offset;
        BufferEditPos Edit;
    };
    for (const OffsetCase& c : std::vector<OffsetCase>{
             {0, {1, 1}}, {1, {2, 1}}, {2, {3, 1}}, {3, {3, 1}},  // the LF of CR LF maps to the CR
             {4, {1, 2}}, {6, {3, 2}}, {7, {3, 2}}, {8, {1, 3}}, {99, {1, 3}}}) {
        EXPECT_EQ(buffer.OffsetToEditPos(c.Offset), c.Edit) << "offset " << c.Offset;
        // A character position differs from an edit position only in its column, which counts from
        // 0.
        EXPECT_EQ(buffer.OffsetToCharPos(c.Offset), (BufferCharPos{c.Edit.Col - 1, c.Edit.Line}))
            << "offset " << c.Offset;
    }
    struct PosCase {
        BufferEditPos Edit;
        size_t Offset;
    };
    for (const PosCase& c : std::vector<PosCase>{
             {{1, 1}, 0}, {{3, 1}, 2}, {{9, 1}, 2}, {{0, 1}, 0}, {{2, 0}, 1},
             {{2, 2}, 5}, {{50, 2}, 6}, {{1, 3}, 8}, {{7, 3}, 8}, {{1, 4}, 8}}) {
        EXPECT_EQ(buffer.EditPosToOffset(c.Edit), c.Offset) << "col " << c.Edit.Col << " line " << c.Edit.Line;
        // For column 0 this passes a character index of -1, which must clamp to the line start as
        // well.
        EXPECT_EQ(buffer.CharPosToOffset({c.Edit.Col - 1, c.Edit.Line}), c.Offset)
            << "char " << c.Edit.Col - 1 << " line " << c.Edit.Line;
    }
    // The LF at offset 3 still belongs to the line it ends.
    EXPECT_EQ(buffer.LineOfOffset(3), 1);
    EXPECT_EQ(buffer.LineOfOffset(4), 2);
}

// Edits at the seam of a CR LF change the line count without inserting or deleting any line-end
// character. Lines are queried after each edit, so starts kept from the earlier text would show
// up.
TEST(EditBuffer, LineIndexFollowsEditsThatSplitAndJoinCrLf) {
    EditBuffer buffer("a\r\nb");
    ASSERT_EQ(buffer.LineCount(), 2);
    Apply(buffer, {{'c', 2, ""}, {'i', 0, "x"}});  // "a\rx\nb": CR and LF now end a line each
    EXPECT_EQ(buffer.Text(), "a\rx\nb");
    EXPECT_EQ(buffer.LineCount(), 3);
    EXPECT_EQ(buffer.LineStart(3), 4u);
    Apply(buffer, {{'c', 2, ""}, {'d', 3, ""}});  // joined again
    EXPECT_EQ(buffer.LineCount(), 2);
    EXPECT_EQ(buffer.LineLength(1), 1u);
    Apply(buffer, {{'c', 4, ""}, {'i', 0, "\r"}});  // a trailing lone CR
    EXPECT_EQ(buffer.LineCount(), 3);
    Apply(buffer, {{'c', 5, ""}, {'i', 0, "\n"}});  // becomes CR LF: still one line end
    // The count stays at 3, but the last line now starts at 6 instead of 5.
    EXPECT_EQ(buffer.LineCount(), 3);
    EXPECT_EQ(buffer.LineLength(2), 1u);
    // Three undos take back the LF, the CR and the joining, which leaves the text with "x" between
    // CR and LF.
    EXPECT_TRUE(buffer.Undo());
    EXPECT_TRUE(buffer.Undo());
    EXPECT_TRUE(buffer.Undo());
    EXPECT_EQ(buffer.Text(), "a\rx\nb");
    EXPECT_EQ(buffer.LineCount(), 3);
}

// The rule written plainly: LF, and CR not followed by LF, end a line.
std::vector<size_t> ModelLineStarts(const std::string& text) {
    // Offset 0 starts a line even in an empty text, so the result is never empty.
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            starts.push_back(i + 1);
    return starts;
}

TEST(EditBuffer, RandomEditsUndoAndRedoMatchAPlainStringModel) {
    // A fixed seed makes a failing round repeat on the same standard library.
    std::mt19937 random(20240605);
    // Four of the nine characters are CR or LF, so pairs are often formed and split.
    const std::string alphabet = "ab \r\n\r\n{}";
    // Gives 0 to n - 1, and 0 for n = 0, where n - 1 would wrap around.
    auto pick = [&](size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    auto randomText = [&](size_t maxLength) {
        std::string s(pick(maxLength + 1), ' ');
        for (char& ch : s) ch = alphabet[pick(alphabet.size())];
        return s;
    };

    for (int round = 0; round < 20; ++round) {
        const std::string initial = randomText(200);
        EditBuffer buffer(initial);
        std::vector<std::string> history{initial};  // text after each done step
        // Index of the current text in history. Entries before it can be undone to, entries after
        // it redone to.
        size_t done = 0;
        std::string model = initial;

        for (int action = 0; action < 150; ++action) {
            const size_t choice = pick(10);
            if (choice < 2) {
                const bool undone = buffer.Undo();
                ASSERT_EQ(undone, done > 0);
                if (undone) model = history[--done];
            } else if (choice < 3) {
                const bool redone = buffer.Redo();
                ASSERT_EQ(redone, done + 1 < history.size());
                if (redone) model = history[++done];
            } else {
                // A writer walks forward through the old text.
                std::string expected;
                size_t pos = 0;
                // Tracks whether an operation did anything, not whether the text differs: deleting
                // "a" and inserting "a" is still a step. A session that only copies adds none and
                // keeps the redo steps.
                bool changed = false;
                {
                    EditBufferWriter writer = buffer.CreateUndoableWriter();
                    for (size_t k = pick(4) + 1; k-- > 0;) {
                        // Lies between pos and the end of the old text, both included. It may
                        // equal pos, which makes an empty operation, but never goes backwards,
                        // which the writer would refuse.
                        const size_t to = pos + pick(model.size() - pos + 1);
                        switch (pick(3)) {
                            case 0:
                                writer.CopyTo(to);
                                expected += model.substr(pos, to - pos);
                                break;
                            case 1:
                                writer.DeleteTo(to);
                                changed |= to > pos;
                                break;
                            default: {
                                writer.CopyTo(to);
                                expected += model.substr(pos, to - pos);
                                const std::string text = randomText(6);
                                writer.Insert(text);
                                expected += text;
                                changed |= !text.empty();
                            }
                        }
                        pos = to;
                    }
                }
                expected += model.substr(pos);
                if (changed) {
                    // Drops the redoable texts. With four texts and done at 1, done becomes 2,
                    // texts 0 and 1 stay, and the new one is stored at index 2.
                    history.resize(++done);
                    history.push_back(expected);
                    done = history.size() - 1;
                }
                model = expected;
            }
            ASSERT_EQ(buffer.Text(), model) << "round " << round << " action " << action;
            ASSERT_EQ(buffer.UndoCount(), done);

            const std::vector<size_t> starts = ModelLineStarts(model);
            ASSERT_EQ(buffer.LineCount(), static_cast<int>(starts.size()));
            const size_t probe = pick(model.size() + 1);
            // The number of starts at or before the probe is its line, counted from 1: with starts
            // 0, 4 and 8, offset 4 gives 2.
            const int line = static_cast<int>(std::upper_bound(starts.begin(), starts.end(), probe) - starts.begin());
            ASSERT_EQ(buffer.LineOfOffset(probe), line) << "offset " << probe;
            const BufferEditPos pos = buffer.OffsetToEditPos(probe);
            ASSERT_EQ(pos.Line, line);
            // In "ab\r\n" a probe at 3, the LF, becomes column 3 and comes back as 2, the CR. Any
            // other offset must come back unchanged.
            const size_t back = buffer.EditPosToOffset(pos);
            ASSERT_LE(back, probe);
            ASSERT_GE(back + 1, probe) << "only the LF of a CR LF maps back one byte";
            if (back < probe) {
                ASSERT_EQ(model.substr(back, 2), "\r\n");
            }
        }
    }
}

// Runs of short deletions front to back, one writer each or several joined in
// one writer, with the line index read between them: every text, line count
// and line start must match a plain string, through undoing and redoing all.
TEST(EditBuffer, RunsOfDeletionsUndoAndRedoMatchAPlainStringModel) {
    std::mt19937 random(20261223);
    const std::string alphabet = "ab \r\n\r\n\r\r\n\n;";
    auto pick = [&](size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    // Checks every line start, not just the count. A failed ASSERT in here leaves the lambda only,
    // not the test.
    auto expectSameLines = [](const EditBuffer& buffer, const std::string& model) {
        const std::vector<size_t> starts = ModelLineStarts(model);
        ASSERT_EQ(buffer.LineCount(), static_cast<int>(starts.size()));
        for (size_t line = 1; line <= starts.size(); ++line)
            ASSERT_EQ(buffer.LineStart(static_cast<int>(line)), starts[line - 1]) << "line " << line;
    };

    for (int round = 0; round < 30; ++round) {
        std::string model(500 + pick(1500), ' ');
        for (char& ch : model) ch = alphabet[pick(alphabet.size())];
        EditBuffer buffer(model);
        std::vector<std::string> history{model};
        size_t pos = 0;
        while (pos < model.size()) {
            // Counts in the already shortened text, where the characters behind the last deletion
            // have moved up to pos. The step may be 0, yet the loop ends, because each pass
            // deletes at least one character.
            pos += pick(40);
            if (pos >= model.size()) break;
            {
                EditBufferWriter writer = buffer.CreateUndoableWriter();
                writer.CopyTo(pos);
                size_t end = pos;
                // One to three adjoining deletions, with ends that count in the old text. From pos
                // 10, ends 13 and 20 remove ten characters in total, which the model erases at
                // once afterwards.
                for (size_t k = pick(3) + 1; k-- > 0 && end < model.size();) {
                    end = std::min(model.size(), end + 1 + pick(20));
                    writer.DeleteTo(end);
                }
                model.erase(pos, end - pos);
            }
            history.push_back(model);
            ASSERT_EQ(buffer.Text(), model) << "round " << round;
            ASSERT_EQ(buffer.LineCount(), static_cast<int>(ModelLineStarts(model).size())) << "round " << round;
            if (pick(4) == 0) {
                // Leaves the index scanned up to somewhere around the edits.
                const size_t probe = std::min(model.size(), pos + pick(60));
                const std::vector<size_t> starts = ModelLineStarts(model);
                ASSERT_EQ(buffer.LineOfOffset(probe),
                          static_cast<int>(std::upper_bound(starts.begin(), starts.end(), probe) - starts.begin()));
            }
        }
        expectSameLines(buffer, model);
        // Visits size - 2 down to 0 without the unsigned index wrapping: four texts mean three
        // undos, to 2, 1 and 0.
        for (size_t step = history.size() - 1; step-- > 0;) {
            ASSERT_TRUE(buffer.Undo());
            ASSERT_EQ(buffer.Text(), history[step]) << "round " << round << " undo to " << step;
            ASSERT_EQ(buffer.LineCount(), static_cast<int>(ModelLineStarts(history[step]).size()));
        }
        ASSERT_FALSE(buffer.Undo());
        expectSameLines(buffer, history[0]);
        for (size_t step = 1; step < history.size(); ++step) {
            ASSERT_TRUE(buffer.Redo());
            ASSERT_EQ(buffer.Text(), history[step]) << "round " << round << " redo to " << step;
        }
        ASSERT_FALSE(buffer.Redo());
        expectSameLines(buffer, model);
    }
}

// Large deletions and insertions, a deletion followed by an insertion at the
// same place, and steps redone or dropped after a partial undo: every text
// on the way back and forth must come out byte for byte.
TEST(EditBuffer, LargeEditsUndoAndRedoByteForByte) {
    std::mt19937 random(7177);
    // Has no case for n = 0, so callers must pass at least 1; the ones below add 1 wherever a
    // length could be 0.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    auto bytes = [&](size_t n) {
        std::string s(n, '\0');
        for (char& ch : s) ch = char(pick(256));
        return s;
    };
    const std::string initial = bytes(400000);
    EditBuffer buffer(initial);
    std::vector<std::string> history{initial};
    for (int step = 0; step < 24; ++step) {
        std::string model = history.back();
        const size_t from = pick(model.size() + 1);
        const size_t to = from + pick(std::min<size_t>(model.size() - from, 150000) + 1);
        // Every third step inserts nothing; of the others, odd steps insert 1 to 90000 bytes and
        // even ones 1 to 40.
        const std::string inserted = bytes(step % 3 == 0 ? 0 : pick(step % 2 ? 90000 : 40) + 1);
        {
            EditBufferWriter writer = buffer.CreateUndoableWriter();
            writer.CopyTo(from);
            writer.DeleteTo(to);
            writer.Insert(inserted);
            // Adds a second deletion five bytes further on to the same step, when enough old text
            // is left.
            if (to + 10 <= model.size()) {
                writer.CopyTo(to + 5);
                writer.DeleteTo(to + 10);
                // Must come before the replacement below: to + 5 is an offset in the old text, and
                // replacing first would shift it.
                model.erase(to + 5, 5);
            }
        }
        model.replace(from, to - from, inserted);
        // Nothing was deleted or inserted, so the buffer has no new step and history must not get
        // one either.
        if (model == history.back()) continue;
        history.push_back(model);
        // Comparing inside ASSERT_TRUE keeps a failure from printing several hundred thousand
        // bytes.
        ASSERT_TRUE(buffer.Text() == model) << "step " << step;
    }
    ASSERT_EQ(buffer.UndoCount(), history.size() - 1);
    for (size_t k = history.size() - 1; k-- > 0;) {
        ASSERT_TRUE(buffer.Undo());
        ASSERT_TRUE(buffer.Text() == history[k]) << "undo to " << k;
    }
    for (size_t k = 1; k < history.size(); ++k) {
        ASSERT_TRUE(buffer.Redo());
        ASSERT_TRUE(buffer.Text() == history[k]) << "redo to " << k;
    }
    const size_t keep = history.size() / 2;
    while (buffer.UndoCount() > keep) buffer.Undo();
    {
        EditBufferWriter writer = buffer.CreateUndoableWriter();
        // No CopyTo comes first, so the bytes go in at the very start. This step replaces all
        // those undone above.
        writer.Insert(bytes(70000));
    }
    EXPECT_FALSE(buffer.CanRedo());
    while (buffer.Undo()) {
    }
    EXPECT_TRUE(buffer.Text() == initial);
    // The steps up to keep are older than the dropped ones and must still redo to their exact
    // texts.
    for (size_t k = 1; k <= keep; ++k) {
        ASSERT_TRUE(buffer.Redo());
        ASSERT_TRUE(buffer.Text() == history[k]) << "redo after the new step, to " << k;
    }
}

}  // namespace
}  // namespace qv
