/*
 * Exercises the launching of programs and documents at two levels. A recording launcher put in
 * place of the current one shows what ShellExecute passes on, while the system launcher starts
 * real shell scripts in a temporary folder. Those scripts run detached, so their output is read
 * back from files once a marker file appears. Results above 32 mean success, and the SE_ERR codes
 * tell why a launch was refused.
 */
#include "platform/rtl/Shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/rtl/Streams.h"
#include "tests/platform/TempDir.h"

using namespace qv;

TEST(Shell, RecordingLauncherRecordsEveryRequest) {
    TRecordingLauncher recorder;
    IShellLauncher* previous = SetShellLauncher(&recorder);
    EXPECT_EQ(ShellExecute("Open", "https://example.org/", "", "", SW_SHOWNORMAL), SE_OK);
    // Result is what the recorder answers from now on, so the second call shows that ShellExecute
    // hands the launcher's code back to its caller.
    recorder.Result = SE_ERR_FNF;
    EXPECT_EQ(ShellExecute("open", "/opt/tool", "-x \"a b\"", "/tmp", SW_SHOWMAXIMIZED), SE_ERR_FNF);
    // SetShellLauncher returns the launcher it replaces. The recorder is a local object, so the
    // previous launcher must be back before the test ends.
    EXPECT_EQ(SetShellLauncher(previous), &recorder);
    ASSERT_EQ(recorder.Calls.size(), 2u);
    EXPECT_EQ(recorder.Calls[0], (TShellRequest{"Open", "https://example.org/", "", "", SW_SHOWNORMAL}));
    EXPECT_EQ(recorder.Calls[1], (TShellRequest{"open", "/opt/tool", "-x \"a b\"", "/tmp", SW_SHOWMAXIMIZED}));
    EXPECT_EQ(&ShellLauncher(), previous);
}

TEST(Shell, ParametersSplitWithoutAShell) {
    using V = std::vector<std::string>;
    // Quotes group blanks and are dropped, even inside a word: d"e f"g becomes "de fg". Runs of
    // blanks count as one separator, and $(rm) and ;x stay plain text because no shell reads them.
    EXPECT_EQ(SplitParams("  -a  \"b c\" d\"e f\"g $(rm) ;x  "), (V{"-a", "b c", "de fg", "$(rm)", ";x"}));
    EXPECT_EQ(SplitParams(""), V{});
}

// Waits for a file that a detached program writes.
static std::string WaitForFile(const std::string& file) {
    // Waits at most 1000 times 10 ms, about ten seconds. The marker is polled instead of the file
    // itself, which exists before its content is complete.
    for (int i = 0; i < 1000 && !std::filesystem::exists(file + ".done"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string content;
    TryReadFileBytes(file, content);
    return content;
}

static void WriteScript(const std::string& file, const std::string& body) {
    WriteFileAtomic(file, "#!/bin/sh\n" + body);
    chmod(file.c_str(), 0755);
}

TEST(Shell, SystemLauncherRunsProgramsWithArgumentsAndDocumentsThroughXdgOpen) {
    qvtest::TempDir dir;
    std::string tool = dir.File("tool.sh");
    // The script writes to relative paths, so out.txt turns up in the temporary folder only if the
    // launcher set the working directory. The marker is touched last.
    WriteScript(tool, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > out.txt; pwd >> out.txt; touch out.txt.done\n");
    TSystemLauncher launcher;
    EXPECT_GT(launcher.Launch({"open", tool, "one \"two words\" ;three", dir.Path(), SW_SHOWNORMAL}), 32);
    // The folder is made canonical because pwd may print the resolved path when the temporary
    // folder lies behind a symbolic link.
    EXPECT_EQ(WaitForFile(dir.File("out.txt")), "one\ntwo words\n;three\n" + std::filesystem::canonical(dir.Path()).string() + "\n");

    // Documents and addresses go to xdg-open (a stand-in that records its argument).
    WriteScript(dir.File("xdg-open"), "printf '%s\\n' \"$@\" > \"" + dir.File("doc.txt") + "\"; touch \"" +
                                          dir.File("doc.txt") + ".done\"\n");
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The test folder comes first in PATH so that its xdg-open is found before an installed one.
    // PATH is restored before the checks.
    setenv("PATH", (dir.Path() + ":" + oldPath).c_str(), 1);
    int result = launcher.Launch({"Open", "https://example.org/a b?c=1", "ignored", "", SW_SHOWNORMAL});
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_GT(result, 32);
    // The address arrives as one argument despite its blank, and the parameters "ignored" are not
    // passed on.
    EXPECT_EQ(WaitForFile(dir.File("doc.txt")), "https://example.org/a b?c=1\n");
}

TEST(Shell, SystemLauncherRefusesWhatItCannotDo) {
    TSystemLauncher launcher;
    EXPECT_EQ(launcher.Launch({"open", "", "", "", SW_SHOWNORMAL}), SE_ERR_FNF);
    EXPECT_EQ(launcher.Launch({"print", "/etc/hostname", "", "", SW_SHOWNORMAL}), SE_ERR_NOASSOC);
    qvtest::TempDir dir;
    std::string tool = dir.File("t.sh");
    WriteScript(tool, "true\n");
    // The program itself exists here, so the error comes from the working folder alone.
    EXPECT_EQ(launcher.Launch({"open", tool, "", dir.File("no-such-folder"), SW_SHOWNORMAL}), SE_ERR_FNF);
}
