// The form files of the lazarus-src package: each reads without error, and
// what we write reads back as the same tree, in text and in binary.  The
// normal run takes every QV_LAZARUS_SAMPLE_STRIDE-th file; the run labelled
// "long" takes them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/streaming/FormFile.h"
#include "platform/streaming/FormLoader.h"

#ifndef QV_LAZARUS_SAMPLE_STRIDE
#define QV_LAZARUS_SAMPLE_STRIDE 1
#endif

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The Debian package installs below /usr/lib/lazarus/<version>; some
// systems use /usr/share/lazarus.
std::vector<fs::path> LazarusFormFiles() {
    std::vector<fs::path> files;
    for (const char* root : {"/usr/lib/lazarus", "/usr/share/lazarus"}) {
        std::error_code ec;
        if (!fs::is_directory(root, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            std::string ext = it->path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
            if ((ext == ".lfm" || ext == ".dfm") && it->is_regular_file(ec)) files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end(), [](auto& a, auto& b) {
                    return fs::weakly_canonical(a) == fs::weakly_canonical(b);
                }),
                files.end());
    return files;
}

// A file in the layout the Lazarus IDE writes, untouched by hand: no blank
// or whitespace-only lines, no trailing blanks except Lazarus' own after
// "<" and "end" of collection items.
bool InIdeLayout(const std::string& text, const TFormTextStyle& style) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        size_t last = line.find_last_not_of(' ');
        if (last == std::string::npos || line.find('\t') != std::string::npos) return false;
        std::string head = line.substr(0, last + 1);
        std::string word = head.substr(head.find_first_not_of(' '));
        bool opensItems = head.back() == '<' && i + 1 < lines.size() && lines[i + 1].find("item") != std::string::npos;
        bool blanksAllowed = head.back() == '<' || word == "end";
        if (last + 1 < line.size() && !blanksAllowed) return false;
        if (style.LazarusCollectionBlanks && opensItems && last + 1 == line.size()) return false;
    }
    return true;
}

// Files of the package that are damaged: they must be refused with an error
// that names them, and must not read.
struct TDamagedFile {
    const char* PathSuffix;
    const char* Damage;
};
const TDamagedFile kDamagedFiles[] = {
    {"/examples/treeview/TV_Add_Remove_U1.dfm",
     "binary form whose $0D bytes a line-end conversion turned into $0A (\"HideSelection\" has length 10)"},
};

const TDamagedFile* Damaged(const std::string& path) {
    for (const TDamagedFile& d : kDamagedFiles) {
        std::string_view suffix = d.PathSuffix;
        if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return &d;
    }
    return nullptr;
}

TEST(LazarusForms, ReadWriteAndReadBackGiveTheSameTree) {
    std::vector<fs::path> files = LazarusFormFiles();
    ASSERT_GT(files.size(), 100u) << "the Lazarus form files are missing: install the package lazarus-src";
    size_t checked = 0, ideLayout = 0, binaries = 0;
    for (size_t i = 0; i < files.size(); i += QV_LAZARUS_SAMPLE_STRIDE) {
        const std::string path = files[i].string();
        SCOPED_TRACE(path);
        std::string original = Bytes(files[i]);
        TFormDocument doc;
        try {
            doc = ReadForm(original, path);
        } catch (const EFormFileError& e) {
            if (!Damaged(path)) ADD_FAILURE() << e.what();
            EXPECT_EQ(std::string(e.what()).rfind(path + "(", 0), 0u) << e.what();
            continue;
        }
        if (const TDamagedFile* d = Damaged(path)) ADD_FAILURE() << "read without error, yet " << d->Damage;
        ++checked;
        std::string text = WriteForm(doc, TFormFormat::Text);
        TFormDocument fromText = ReadForm(text, path);
        ASSERT_TRUE(fromText.Root == doc.Root);
        ASSERT_TRUE(fromText.MoreRoots == doc.MoreRoots);

        std::string binary = WriteForm(doc, TFormFormat::Binary);
        TFormDocument fromBinary = ReadForm(binary, path);
        ASSERT_TRUE(fromBinary.Root == doc.Root);
        ASSERT_TRUE(fromBinary.MoreRoots == doc.MoreRoots);
        EXPECT_EQ(WriteForm(fromBinary), binary);
        if (doc.Format == TFormFormat::Binary) {
            // A binary file written by the IDE comes back byte for byte.
            ++binaries;
            EXPECT_EQ(binary, original);
            continue;
        }
        // text -> binary -> text gives the same text
        std::vector<const TFormNode*> roots{&fromBinary.Root};
        for (auto& more : fromBinary.MoreRoots) roots.push_back(&more);
        EXPECT_EQ(WriteTextForm(roots, doc.TextStyle), text);
        if (InIdeLayout(original, doc.TextStyle)) {
            ++ideLayout;
            EXPECT_EQ(text, original) << "a file in the IDE's layout changed on writing it back";
        }
    }
    RecordProperty("files", int(checked));
    RecordProperty("byte_for_byte", int(ideLayout));
    RecordProperty("binary", int(binaries));
    EXPECT_GT(ideLayout, checked * 9 / 10);
}

// Each file as a live form: every component created (Lazarus classes the
// catalogue lacks as generic ones), values that do not fit a Delphi class
// kept as read; writing the untouched form and reading it again gives the
// tree that was read.
TEST(LazarusForms, LiveFormsWriteBackTheTreeTheyWereReadFrom) {
    std::vector<fs::path> files = LazarusFormFiles();
    ASSERT_GT(files.size(), 100u) << "the Lazarus form files are missing: install the package lazarus-src";
    TFormLoadOptions options;
    options.KeepUnconvertible = true;
    for (size_t i = 0; i < files.size(); i += QV_LAZARUS_SAMPLE_STRIDE) {
        const std::string path = files[i].string();
        if (Damaged(path)) continue;
        SCOPED_TRACE(path);
        TFormDocument doc = ReadForm(Bytes(files[i]), path);
        std::unique_ptr<TLiveForm> form;
        try {
            form = TLiveForm::Load(doc, path, options);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        size_t nodes = 0;
        std::vector<const TFormNode*> stack{&doc.Root};
        while (!stack.empty()) {
            const TFormNode* n = stack.back();
            stack.pop_back();
            ++nodes;
            for (const TFormNode& child : n->Children) stack.push_back(&child);
        }
        EXPECT_EQ(form->ComponentsInOrder().size(), nodes);
        TFormDocument written = form->WriteDocument();
        TFormDocument again = ReadForm(WriteForm(written), path);
        EXPECT_TRUE(again.Root == doc.Root);
        if (!(again.Root == doc.Root)) break;
    }
}

}  // namespace
}  // namespace qv
