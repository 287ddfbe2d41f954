// The tokenizer as an oracle over the Free Pascal sources, units and include
// files alike (most of which do not compile on their own): after a strip
// through the host's editor the text reads as the same tokens, comments and
// blanks aside; a second strip changes nothing; undoing every step gives the
// text back byte for byte.  Files as they are (LF) and with CR LF line ends;
// a sample in the normal run, every file under the label "long".
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "host/Host.h"
#include "host/HostEditor.h"
#include "host/HostModuleServices.h"
#include "platform/rtl/Registry.h"
#include "addin/sourcetools/QVCommentStriper.h"
#include "tests/strip/StripTestSupport.h"

namespace qv {
namespace {

namespace fs = std::filesystem;



struct TTokenSeen {
    TPasTokenKind Kind;
    std::string_view Text;
    int32_t Start;
    bool operator==(const TTokenSeen& o) const { return Kind == o.Kind && Text == o.Text; }
};

// The tokens of a NUL-terminated text without comments, blanks and line ends.
std::vector<TTokenSeen> Significant(const std::string& text) {
    std::vector<TTokenSeen> tokens;
    TQVPasParser parser;
    parser.SetText(text.c_str());
    for (parser.NextSignificant(); parser.Token().Kind != tkEndOfText; parser.NextSignificant())
        tokens.push_back({parser.Token().Kind, parser.Token().View(), parser.Token().Start});
    return tokens;
}

bool Spacing(TPasTokenKind kind) {
    return kind == tkBlank || kind == tkLineEnd || kind == tkCommentLineEnd || kind == tkEndOfText || kind == tkNone;
}

// Whether a comment touches code on both sides ("x{c};", "begin{x}end"),
// as the tokenizer alone sees it.
bool HasCommentBetweenTokens(const std::string& text) {
    TQVPasParser parser;
    parser.SetText(text.c_str());
    TPasTokenKind previous = tkNone;
    for (parser.Next(); parser.Token().Kind != tkEndOfText;) {
        const TPasTokenKind kind = parser.Token().Kind;
        if (IsCommentPiece(kind) && !Spacing(previous) && !IsCommentPiece(previous)) {
            while (IsCommentPiece(parser.Token().Kind) || parser.Token().Kind == tkCommentLineEnd) parser.Next();
            if (!Spacing(parser.Token().Kind)) return true;
            previous = parser.Token().Kind;
            continue;
        }
        previous = kind;
        parser.Next();
    }
    return false;
}

// Every Step-th file, and every file with a comment between two tokens.
std::vector<fs::path> SourceFiles(size_t step) {
    std::vector<fs::path> all;
    std::error_code ec;
    for (fs::recursive_directory_iterator it("/usr/share/fpcsrc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string ext = it->path().extension().string();
        if (it->is_regular_file() && (ext == ".pp" || ext == ".pas" || ext == ".inc")) all.push_back(it->path());
    }
    std::sort(all.begin(), all.end());
    std::vector<fs::path> chosen;
    for (size_t i = 0; i < all.size(); ++i)
        if (i % step == 0 || HasCommentBetweenTokens(ReadFile(all[i]))) chosen.push_back(all[i]);
    return chosen;
}

class TTokenOracle {
public:
    TTokenOracle() : bare_("qvstrip-tokens") {}

    void Check(const std::string& text, const std::string& what) {
        const fs::path file = bare_.Dir() / ("Strip" + std::to_string(++files_) + ".pas");
        std::ofstream(file, std::ios::binary) << text;
        Intf<IOTAModule> module = bare_.Host().Modules().OpenModule(file.string());
        auto editor = Supports<IOTASourceEditor>(module->GetModuleFileEditor(0));
        EditBuffer& buffer = dynamic_cast<THostSourceEditor*>(editor.get())->Buffer();
        engine_.StripEditor(editor);
        const std::string once = buffer.Text();
        const std::vector<TTokenSeen> before = Significant(text), after = Significant(once);
        if (before != after) {
            size_t i = 0;
            while (i < before.size() && i < after.size() && before[i] == after[i]) ++i;
            auto show = [](const std::vector<TTokenSeen>& v, size_t k) {
                return k < v.size() ? "\"" + std::string(v[k].Text) + "\" at " + std::to_string(v[k].Start) : "the end";
            };
            ADD_FAILURE() << what << ": token " << i << " was " << show(before, i) << ", is " << show(after, i);
        }
        engine_.StripEditor(editor);
        EXPECT_EQ(engine_.CommentCount(), 0) << what << ": a second strip found comments";
        EXPECT_TRUE(buffer.Text() == once) << what << ": a second strip changed the text";
        while (buffer.Undo()) {
        }
        EXPECT_TRUE(buffer.Text() == text) << what << ": undoing every step does not give the text back";
        module->Close();
    }

private:
    TBareHost bare_;
    TQVCommentStripEngine engine_;
    int files_ = 0;
};

void RunSample(size_t step) {
    const std::vector<fs::path> files = SourceFiles(step);
    if (files.empty()) GTEST_SKIP() << "the Free Pascal sources are not installed";
    TTokenOracle oracle;
    for (const fs::path& file : files) {
        const std::string lf = ReadFile(file);
        oracle.Check(lf, file.string());
        oracle.Check(WithCrLf(lf), file.string() + " (CR LF)");
    }
}

TEST(StripTokens, Sample) { RunSample(40); }

TEST(StripTokensLong, EveryFile) { RunSample(1); }

}  // namespace
}  // namespace qv
