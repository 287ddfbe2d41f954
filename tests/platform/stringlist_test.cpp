/*
 * Pins down the behaviour of TStringList, which holds lines with an optional object for each. The
 * tests cover name=value access, conversion to and from line, comma and custom delimited text,
 * sorting with its duplicates rules, change notification, index errors and files. Settings such as
 * case sensitivity and sorting act on later calls and can reorder the lines at once, so the order
 * of calls within a test matters.
 */
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/rtl/Streams.h"
#include "tests/platform/Lines.h"
#include "tests/platform/TempDir.h"

using namespace qv;

using qvtest::Lines;

// Replaces the content with the given lines. They go through Add, so a sorted list may order them
// differently or drop duplicates.
static void Fill(TStrings& list, std::initializer_list<const char*> lines) {
    list.Clear();
    for (const char* l : lines) list.Add(l);
}

using V = std::vector<std::string>;

TEST(StringList, NameValueLines) {
    TStringList list;
    Fill(list, {"TButton=btn", "tlabel=lbl", "plain", "=empty", "k=a=b"});
    EXPECT_EQ(list.Values("TLABEL"), "lbl");
    EXPECT_EQ(list.Values("tbutton"), "btn");
    EXPECT_EQ(list.Values("plain"), "");  // a line without "=" has no name
    // Only the first "=" separates name and value, so "k=a=b" has the name "k" and the value
    // "a=b".
    EXPECT_EQ(list.Values("k"), "a=b");
    EXPECT_EQ(list.Values("missing"), "");
    EXPECT_EQ(list.IndexOfName("TLabel"), 1);
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.Names(4), "k");
    // The name may be empty: "=empty" still has a value, which can be read by index.
    EXPECT_EQ(list.ValueFromIndex(3), "empty");

    list.SetValue("TLABEL", "lb");  // replaces in place with the given name
    list.SetValue("TEdit", "edt");  // appends
    // An empty value removes the whole line instead of leaving "TButton=", so the later lines move
    // up by one.
    list.SetValue("tbutton", "");   // deletes
    EXPECT_EQ(Lines(list), (V{"TLABEL=lb", "plain", "=empty", "k=a=b", "TEdit=edt"}));

    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOfName("tedit"), -1);
    EXPECT_EQ(list.Values("TEdit"), "edt");
}

TEST(StringList, TextSplitsAtAnyLineBreakAndJoinsWithCrLf) {
    TStringList list;
    // The text mixes CR LF, LF and CR, and CR LF counts as one break. The break at the end closes
    // "d" and adds no empty line.
    list.SetText("a\r\nb\nc\rd\r\n");
    EXPECT_EQ(Lines(list), (V{"a", "b", "c", "d"}));
    list.SetText("x\n\ny");
    EXPECT_EQ(Lines(list), (V{"x", "", "y"}));
    // Each line gets a CR LF, including the last, so the text differs from the one that was set.
    EXPECT_EQ(list.Text(), "x\r\n\r\ny\r\n");
    list.SetText("");
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Text(), "");
}

TEST(StringList, CommaTextReading) {
    struct Case {
        const char* Text;
        V Items;
    };
    // Blanks separate items as commas do, but blanks around a comma add no item. Two commas in a
    // row, or one at the end, give an empty item. A doubled quote inside quotes stands for one
    // quote, and an unclosed quote runs to the end of the text.
    const Case cases[] = {
        {"a,b c", {"a", "b", "c"}},
        {"\"a b\",c", {"a b", "c"}},
        {"\"x\"\"y\"", {"x\"y"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"  a ,  b  ", {"a", "b"}},
        {"\"\"", {""}},
        {"", {}},
        {"\"open", {"open"}},
        {"\"C:\\My Dir\\a,b.pas\", 1, 2, 3", {"C:\\My Dir\\a,b.pas", "1", "2", "3"}},
    };
    TStringList list;
    for (const Case& c : cases) {
        list.SetCommaText(c.Text);
        EXPECT_EQ(Lines(list), c.Items) << c.Text;
    }
}

TEST(StringList, CommaTextWritingQuotesWhatNeedsIt) {
    struct Case {
        V Items;
        const char* Text;
    };
    // A single empty item must be written as a pair of quotes, because empty text reads back as no
    // items. Between other items the commas are enough, as in "a,,b".
    const Case cases[] = {
        {{"a b", "c"}, "\"a b\",c"},
        {{""}, "\"\""},
        {{"x\"y"}, "\"x\"\"y\""},
        {{"a", "", "b"}, "a,,b"},
        {{"a,b", "tab\there"}, "\"a,b\",\"tab\there\""},
        {{}, ""},
    };
    TStringList list;
    for (const Case& c : cases) {
        list.Clear();
        for (const std::string& s : c.Items) list.Add(s);
        EXPECT_EQ(list.CommaText(), c.Text);
        TStringList back;
        // Reading the written text back shows that the quoting loses nothing.
        back.SetCommaText(list.CommaText());
        EXPECT_EQ(Lines(back), c.Items) << c.Text;
    }
}

TEST(StringList, DelimitedTextUsesItsOwnCharactersButCommaTextDoesNot) {
    TStringList list;
    list.Delimiter = ';';
    list.QuoteChar = '\'';
    list.SetDelimitedText("a;'b;c';d,e");
    EXPECT_EQ(Lines(list), (V{"a", "b;c", "d,e"}));
    EXPECT_EQ(list.DelimitedText(), "a;'b;c';d,e");
    // CommaText uses the comma and the double quote whatever the two properties say: "b;c" needs
    // no quotes here, but "d,e" does. The properties keep their values, as checked below.
    EXPECT_EQ(list.CommaText(), "a,b;c,\"d,e\"");
    EXPECT_EQ(list.Delimiter, ';');
    EXPECT_EQ(list.QuoteChar, '\'');
}

TEST(StringList, SortedListsFollowTheDuplicatesRule) {
    TStringList list;
    list.SetSorted(true);
    EXPECT_EQ(list.Add("b"), 0);
    // Add returns the index where the line ended up. "A" sorts before "b", so it also gets 0.
    EXPECT_EQ(list.Add("A"), 0);
    EXPECT_EQ(list.Add("a"), 0);  // dupIgnore, compared ignoring case: the existing index
    EXPECT_EQ(Lines(list), (V{"A", "b"}));
    int index;
    EXPECT_TRUE(list.Find("B", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Find("aa", index));
    // When nothing matches, Find sets the index to the place where the line would go: "aa" belongs
    // between "A" and "b".
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list.IndexOf("B"), 1);

    list.Duplicates = dupError;
    try {
        list.Add("B");
        FAIL() << "no error";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "String list does not allow duplicates");
    }
    EXPECT_EQ(list.Count(), 2);

    list.Duplicates = dupAccept;
    list.AddObject("B", &index);
    EXPECT_EQ(Lines(list), (V{"A", "b", "B"}));  // equal lines in order of addition
    EXPECT_EQ(list.Objects(2), &index);
    // In a sorted list the order decides the position, so calls that name an index for a line are
    // refused.
    EXPECT_THROW(list.Insert(0, "x"), EListError);
    EXPECT_THROW(list.SetString(0, "x"), EListError);
}

TEST(StringList, SortingAndCaseSensitivity) {
    TStringList list;
    int tags[3];
    list.AddObject("c", &tags[0]);
    list.AddObject("B", &tags[1]);
    list.AddObject("a", &tags[2]);
    list.SetSorted(true);
    EXPECT_EQ(Lines(list), (V{"a", "B", "c"}));
    EXPECT_EQ(list.Objects(0), &tags[2]);  // objects travel with their lines
    list.SetCaseSensitive(true);
    // Changing the case rule sorts the list again at once. Upper-case letters now come before
    // lower-case ones, so "B" moves ahead of "a".
    EXPECT_EQ(Lines(list), (V{"B", "a", "c"}));
    EXPECT_EQ(list.IndexOf("b"), -1);
    // Sorting must be off first, otherwise Fill would order the lines and the custom order could
    // not be told apart from it.
    list.SetSorted(false);
    Fill(list, {"ccc", "a", "bb", "dd"});
    // The function gets two indexes and returns a negative, zero or positive number. Lengths 3, 1,
    // 2, 2 become 1, 2, 2, 3, and the equal "bb" and "dd" keep their order.
    list.CustomSort([](TStringList& l, int i, int j) { return int(l[i].size()) - int(l[j].size()); });
    EXPECT_EQ(Lines(list), (V{"a", "bb", "dd", "ccc"}));
}

TEST(StringList, OnChangeFiresOncePerUpdate) {
    // The counter is declared before the list and so destroyed after it, which keeps the bound
    // handler's object alive as long as the list.
    struct Counter {
        int Count = 0;
        void Changed(TObject*) { ++Count; }
    } counter;
    TStringList list;
    list.OnChange = Bind<&Counter::Changed>(&counter);
    list.Add("a");
    list.SetString(0, "b");
    EXPECT_EQ(counter.Count, 2);
    list.BeginUpdate();
    list.SetCommaText("x,y,z");
    list.Delete(0);
    list.EndUpdate();
    // The two single changes made 2. Everything between BeginUpdate and EndUpdate adds just one
    // more, although several lines were added and one deleted.
    EXPECT_EQ(counter.Count, 3);
}

TEST(StringList, IndexErrorsNameTheIndex) {
    TStringList list;
    list.Add("a");
    // With one line only index 0 is valid, so the first bad values lie directly on either side of
    // it.
    for (int bad : {-1, 1, 7}) {
        try {
            list.Strings(bad);
            FAIL();
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(bad) + ")");
        }
    }
    EXPECT_THROW(list.Delete(1), EListError);
    EXPECT_THROW(list.Insert(2, "x"), EListError);
    list.Insert(1, "end");  // inserting at Count appends
    EXPECT_EQ(list.Strings(1), "end");
}

TEST(StringList, AssignAndAddStrings) {
    TStringList a, b;
    Fill(a, {"x=1", "y=2"});
    b.Assign(a);
    // The source grows while it is being added, so the number of lines to copy must be settled
    // beforehand or the loop would not end.
    b.AddStrings(b);  // adding a list to itself doubles it once
    EXPECT_EQ(Lines(b), (V{"x=1", "y=2", "x=1", "y=2"}));
    TStringList sorted;
    sorted.SetSorted(true);
    sorted.Assign(b);  // a sorted target keeps its rules: duplicates ignored
    EXPECT_EQ(Lines(sorted), (V{"x=1", "y=2"}));
}

TEST(StringList, FilesRoundTripAndSaveReplacesAtomically) {
    qvtest::TempDir dir;
    std::string file = dir.File("list.txt");
    TStringList list;
    Fill(list, {"first", "", "last line"});
    list.SaveToFile(file);
    // The empty middle line is kept, and the file ends with a line break just as Text does.
    EXPECT_EQ(ReadFileBytes(file), "first\r\n\r\nlast line\r\n");
    list.Add("more");
    // The second save goes over an existing file, which is the case where a temporary file could
    // remain.
    list.SaveToFile(file);
    TStringList back;
    back.LoadFromFile(file);
    EXPECT_EQ(Lines(back), (V{"first", "", "last line", "more"}));
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.Path())) (void)e, ++entries;
    EXPECT_EQ(entries, 1);  // no temporary file left behind
    EXPECT_THROW(back.LoadFromFile(dir.File("missing.txt")), EFOpenError);
}
