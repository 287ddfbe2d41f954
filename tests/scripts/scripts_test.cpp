// Runs every automation script of this folder with quorvel, as a user
// would, on a fresh registry that lists the test experts before the
// add-in.  Header comments of a script set up its run:
//   # experts: ENTRIES       the test experts (QVTEST_EXPERTS)
//   # refused: MESSAGE       quorvel must refuse the script with MESSAGE on
//                            its error output before anything runs ($DIR in
//                            it stands for this folder)
//   # fixture: NAME          the script runs from a scratch folder that holds
//                            a copy of fixtures/NAME (as NAME), so it may
//                            change and save files; $DIR in the copied
//                            desktop files (*.dsk) stands for the copy's folder
// Any other script must pass (exit status 0).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rtl/Registry.h"
#include "tests/support/RunProgram.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Scripts() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(QV_SCRIPTS_DIR))
        if (entry.path().extension() == ".qvs") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Header(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    const std::string prefix = "# " + key + ": ";
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    }
    return "";
}

class Script : public ::testing::TestWithParam<std::string> {};

TEST_P(Script, Runs) {
    const fs::path script = fs::path(QV_SCRIPTS_DIR) / (GetParam() + ".qvs");
    std::ifstream in(script, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const fs::path dir = fs::temp_directory_path() / ("qvscripts-" + std::to_string(getpid()) + "-" + GetParam());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string registry = (dir / "registry.reg").string();
    qv::RegistryOpen(registry);
    {
        qv::TRegistry reg;
        reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Experts", true);
        reg.WriteString("TestExperts", QV_TEST_EXPERTS_LIBRARY);
        reg.WriteString("Quorvel", QV_ADDIN_LIBRARY);
    }
    qv::RegistryClose();

    fs::path run = script;
    if (const std::string fixture = Header(text.str(), "fixture"); !fixture.empty()) {
        const fs::path copy = dir / fixture;
        fs::copy(fs::path(QV_SCRIPTS_DIR) / "fixtures" / fixture, copy, fs::copy_options::recursive);
        for (const auto& entry : fs::recursive_directory_iterator(copy)) {
            if (entry.path().extension() != ".dsk") continue;
            std::ifstream dsk(entry.path(), std::ios::binary);
            std::stringstream content;
            content << dsk.rdbuf();
            dsk.close();
            std::string bytes = content.str();
            for (size_t at; (at = bytes.find("$DIR")) != std::string::npos;) bytes.replace(at, 4, copy.string());
            std::ofstream(entry.path(), std::ios::binary) << bytes;
        }
        run = dir / script.filename();
        fs::copy_file(script, run);
    }

    qvtest::TRunResult r = qvtest::RunProgram(QV_QUORVEL, {"--registry", registry, "run", run.string()}, "",
                                              {{"QVTEST_EXPERTS", Header(text.str(), "experts")}});
    std::string refused = Header(text.str(), "refused");
    for (size_t at; (at = refused.find("$DIR")) != std::string::npos;) refused.replace(at, 4, QV_SCRIPTS_DIR);
    if (refused.empty()) {
        EXPECT_EQ(r.ExitCode, 0) << r.Err << r.Out;
        EXPECT_EQ(r.Err, "") << r.Out;
    } else {
        EXPECT_EQ(r.ExitCode, 1) << r.Out;
        EXPECT_EQ(r.Err, "quorvel: " + script.string() + ":" + refused + "\n");
        EXPECT_EQ(r.Out, "");  // nothing ran
    }
    fs::remove_all(dir);
}

// The demo, as demo.sh runs it: a fresh registry, the add-in registering
// itself, every check of the script passing.
TEST(Demo, RunsToTheEnd) {
    const fs::path dir = fs::temp_directory_path() / ("qvdemo-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    qvtest::TRunResult r = qvtest::RunProgram(
        QV_QUORVEL, {"--registry", (dir / "registry.reg").string(), "run", QV_EXAMPLES_DIR "/demo.qvs"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err << r.Out;
    EXPECT_EQ(r.Err, "");
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Automation, Script, ::testing::ValuesIn(Scripts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
