// The Free Pascal compiler as an oracle: a unit that compiled before the
// strip compiles after it to the same object code (no debug information),
// and a program keeps the form each of its units is tied to.  Units are
// taken from the Free Pascal sources, as they are (LF) and with CR LF line
// ends, with units of our own whose comments sit between tokens, around
// "(*$" directives and after "(*)", a program whose uses clause names forms,
// and a unit holding a NUL byte in a comment, which the striper must refuse
// and leave as it was.  A unit that did not compile before is passed over.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "host/Host.h"
#include "host/HostEditor.h"
#include "host/HostModuleServices.h"
#include "host/ProjectFiles.h"
#include "platform/rtl/Registry.h"
#include "addin/sourcetools/QVCommentStriper.h"
#include "tests/strip/StripTestSupport.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const fs::path kFpcPackages = "/usr/share/fpcsrc/3.2.2/packages";


void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}


bool HasFpc() { return std::system("fpc -iV >/dev/null 2>&1") == 0; }

class FpcOracle {
public:
    FpcOracle() : bare_("qvstrip-fpc") {}

    // Compiles Text as Unit (the name the file had) in a folder of its own,
    // finding includes and sibling units in SourceDir; the object code, or
    // nothing when it did not compile.
    std::optional<std::string> Compile(const std::string& text, const fs::path& unit, const fs::path& sourceDir) {
        const fs::path out = bare_.Dir() / ("c" + std::to_string(++compiles_));
        fs::create_directories(out);
        WriteFile(out / unit.filename(), text);
        const std::string command = "cd '" + out.string() + "' && fpc -v0 -g- -FU. -Fu'" + sourceDir.string() +
                                    "' -Fi'" + sourceDir.string() + "' '" + unit.filename().string() +
                                    "' >compile.log 2>&1";
        std::optional<std::string> object;
        if (std::system(command.c_str()) == 0) {
            const fs::path o = out / unit.filename().replace_extension(".o");
            if (fs::exists(o)) object = ReadFile(o);
        }
        fs::remove_all(out);
        return object;
    }

    // The text after the strip, with Refusal set to the message when the
    // striper refused it.
    std::string Strip(const std::string& text, const fs::path& extension, std::string& refusal) {
        const fs::path file = bare_.Dir() / ("Strip" + std::to_string(++strips_) + extension.string());
        WriteFile(file, text);
        Intf<IOTAModule> module = bare_.Host().Modules().OpenModule(file.string());
        Intf<IOTASourceEditor> editor = Supports<IOTASourceEditor>(module->GetModuleFileEditor(0));
        refusal.clear();
        try {
            engine_.StripEditor(editor);
        } catch (const Exception& e) {
            refusal = e.what();
        }
        std::string stripped = dynamic_cast<THostSourceEditor*>(editor.get())->Buffer().Text();
        module->Close();
        return stripped;
    }

    // Checks one unit in both line-end forms; false when it did not compile
    // before the strip.
    bool Check(const fs::path& unit) { return Check(unit, ReadFile(unit)); }
    // Checks Text as the file Unit.
    bool Check(const fs::path& unit, const std::string& lf) {
        bool compiled = false;
        const bool isProgram = unit.extension() == ".dpr";
        for (const std::string& text : {lf, WithCrLf(lf)}) {
            const char* form = text.size() == lf.size() ? "LF" : "CR LF";
            std::optional<std::string> before = Compile(text, unit, unit.parent_path());
            if (!before) continue;
            compiled = true;
            std::string refusal;
            const std::string stripped = Strip(text, unit.extension(), refusal);
            if (!refusal.empty()) {
                // Only a text the tokenizer cannot read whole is refused, untouched.
                EXPECT_NE(text.find('\0'), std::string::npos) << unit << " (" << form << ") refused: " << refusal;
                EXPECT_TRUE(stripped == text) << unit << " (" << form << ") changed by a refused strip";
                continue;
            }
            if (isProgram) {
                EXPECT_EQ(FormLinks(text, unit), FormLinks(stripped, unit))
                    << unit << " (" << form << ") lost the forms of its units";
            }
            TQVCommentStripEngine finder;
            finder.FindComments(text.c_str(), int32_t(text.size()));
            if (finder.CommentCount() > 0) {
                EXPECT_LT(stripped.size(), text.size()) << unit << " (" << form << "): no comment removed";
            }
            std::optional<std::string> after = Compile(stripped, unit, unit.parent_path());
            EXPECT_TRUE(after.has_value()) << unit << " (" << form << ") no longer compiles after the strip";
            if (after) {
                EXPECT_TRUE(*after == *before) << unit << " (" << form << ") compiles to other code after the strip";
            }
        }
        return compiled;
    }

    // "Unit=Form: Class" for every unit of the program.
    static std::vector<std::string> FormLinks(const std::string& text, const fs::path& program) {
        std::vector<std::string> links;
        for (const ProjectUnitEntry& entry : ParseProjectSource(text, program.string()).Units)
            links.push_back(entry.UnitName + "=" + entry.FormName + ": " + entry.FormClass);
        return links;
    }

private:
    TBareHost bare_;
    TQVCommentStripEngine engine_;
    int compiles_ = 0, strips_ = 0;
};

std::vector<fs::path> PackageUnits() {
    std::vector<fs::path> units;
    if (!fs::exists(kFpcPackages)) return units;
    for (const auto& package : fs::directory_iterator(kFpcPackages)) {
        const fs::path src = package.path() / "src";
        if (!fs::is_directory(src)) continue;
        for (const auto& entry : fs::directory_iterator(src)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".pp" || ext == ".pas")) units.push_back(entry.path());
        }
    }
    std::sort(units.begin(), units.end());
    return units;
}

// Every Step-th unit, and the first few that hold "(*$" or a to-do comment
// or a comment right between two words.
std::vector<fs::path> Sample(size_t step, size_t perFeature) {
    std::vector<fs::path> all = PackageUnits(), chosen;
    size_t parens = 0, todos = 0, between = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string text = ReadFile(all[i]);
        bool take = i % step == 0;
        if (parens < perFeature && text.find("(*$") != std::string::npos) take = true, ++parens;
        if (todos < perFeature && (text.find("TODO") != std::string::npos || text.find("ToDo") != std::string::npos))
            take = true, ++todos;
        TQVCommentStripEngine finder;
        finder.FindComments(text.c_str(), int32_t(text.size()));
        const bool spacer = std::any_of(finder.Comments().begin(), finder.Comments().end(),
                                        [](const TComment& c) { return c.Spacer; });
        if (between < perFeature && spacer) take = true, ++between;
        if (take) chosen.push_back(all[i]);
    }
    return chosen;
}

void RunSample(size_t step, size_t perFeature, size_t atLeast) {
    if (!HasFpc()) GTEST_SKIP() << "fpc is not installed";
    FpcOracle oracle;
    const fs::path fixtures = QV_STRIP_FIXTURES;
    for (const char* own : {"StripSample.pas", "StripLinks.pas", "StripProject.dpr"})
        EXPECT_TRUE(oracle.Check(fixtures / own)) << own << " does not compile";
    // The compiler reads a NUL in a comment as comment text; the tokenizer's
    // text would end there.
    std::string withNul = ReadFile(fixtures / "StripLinks.pas");
    withNul.insert(withNul.find("begin") + 5, std::string("\n  { disabled:") + '\0' + " Result := 0; Exit; }");
    EXPECT_TRUE(oracle.Check(fixtures / "StripLinks.pas", withNul)) << "StripLinks.pas with a NUL does not compile";
    size_t compiled = 0;
    for (const fs::path& unit : Sample(step, perFeature)) compiled += oracle.Check(unit);
    ::testing::Test::RecordProperty("UnitsCompiled", int(compiled));
    EXPECT_GE(compiled, atLeast) << "too few units of the sample compiled";
}

TEST(FpcOracle, Sample) { RunSample(400, 2, 3); }

TEST(FpcOracleLong, LargerSample) { RunSample(15, 10, 30); }

}  // namespace
}  // namespace qv
