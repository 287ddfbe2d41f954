// quorvel correct run as a user runs it, on a copy of a project with a text
// and a binary form: the rows it prints, its exit status, what --save
// writes (and that nothing is written without it), refused input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/QuorvelCliTest.h"

namespace fs = std::filesystem;

namespace {

using qvtest::ReadFile;

std::string RuleFile(const std::string& rules) { return "# Quorvel property correction rules\r\n" + rules; }

// Active goes in bare and the other six values between quotes, in the order the rule reader
// expects. Nothing is escaped here, so a value holding a quote or a backslash would have to be
// passed already escaped.
std::string RuleText(const char* active, const char* comp, const char* prop, const char* op, const char* value,
                     const char* action, const char* to) {
    return std::string("\r\n[Rule]\r\nActive=") + active + "\r\nCompName=\"" + comp + "\"\r\nPropName=\"" + prop +
           "\"\r\nCompare=\"" + op + "\"\r\nValue=\"" + value + "\"\r\nAction=\"" + action + "\"\r\nToValue=\"" + to +
           "\"\r\n";
}

class CorrectCli : public qvtest::TQuorvelCliTest {
protected:
    CorrectCli() : TQuorvelCliTest("qvcorrect", {"correct"}) {}
    void SetUp() override {
        TQuorvelCliTest::SetUp();
        // Each test gets its own copy, so --save never writes to the fixture. Called without
        // options, fs::copy takes the files directly in the directory but not its subdirectories.
        fs::copy(QV_SHOP_FIXTURE, dir_ / "shop");
    }
    std::string Shop(const std::string& name) { return (dir_ / "shop" / name).string(); }
};

TEST_F(CorrectCli, PrintsTheRowsAndSavesTextAndBinaryFormsOnlyWithSave) {
    // One rule corrects and one only warns, so a single run shows both kinds of row and how they
    // affect the exit status.
    const std::string rules = Write("r.rul", RuleFile(RuleText("True", "TButton", "Caption", "=", "OK", "AutoCorrect", "Done") +
                                                      RuleText("True", "TEdit", "Text", "=", "12", "Warn", "10")));
    const std::string textBefore = ReadFile(Shop("ShopMain.dfm")), binaryBefore = ReadFile(Shop("OrderDlg.dfm"));
    qvtest::TRunResult r = Run({"--rules", rules, Shop("Shop.dpr")});
    EXPECT_EQ(r.ExitCode, 3) << r.Err;  // a warning row
    // Rows come form by form, with tabs between kind, form file, component, value found and value
    // wanted. OrderDlg matches both rules and gives its rows in rule order. The row says Corrected
    // even though this run writes nothing.
    EXPECT_EQ(r.Out, "Corrected\t" + Shop("ShopMain.dfm") + "\tButton1\tOK\tDone\n" +
                         "Corrected\t" + Shop("OrderDlg.dfm") + "\tbtnSend\tOK\tDone\n" +
                         "Warning\t" + Shop("OrderDlg.dfm") + "\tedQuantity\t12\t10\n");
    // Without --save both forms must keep every byte, and no backup may appear either.
    EXPECT_EQ(ReadFile(Shop("ShopMain.dfm")), textBefore);
    EXPECT_EQ(ReadFile(Shop("OrderDlg.dfm")), binaryBefore);
    EXPECT_FALSE(fs::exists(Shop("ShopMain.~dfm")));
    // The rules came from the file; the registry holds none.
    EXPECT_EQ(ReadFile(registry_).find("DefCount"), std::string::npos);

    // The first run left the forms as they were, so the same rules match again and the warning
    // still makes the status 3.
    r = Run({"--rules", rules, "--save", Shop("Shop.dpr")});
    EXPECT_EQ(r.ExitCode, 3) << r.Err;
    const std::string text = ReadFile(Shop("ShopMain.dfm")), binary = ReadFile(Shop("OrderDlg.dfm"));
    EXPECT_NE(text.find("Caption = 'Done'"), std::string::npos) << text;
    // A binary form can't be searched for a property line as the text form is. Its leading
    // signature shows that the format was kept, and the bytes of the new caption show that the
    // correction went in.
    EXPECT_EQ(binary.substr(0, 4), "TPF0");  // still binary
    EXPECT_NE(binary.find("Done"), std::string::npos);
    // Saving leaves the form's earlier content beside it under the .~dfm extension, byte for byte.
    EXPECT_EQ(ReadFile(Shop("ShopMain.~dfm")), textBefore);
    EXPECT_EQ(ReadFile(Shop("OrderDlg.~dfm")), binaryBefore);

    // Checked again, the saved forms give no correction.
    r = Run({"--rules", rules, "--form", Shop("ShopMain.dfm"), Shop("Shop.dpr")});
    // --form limits the check to ShopMain, whose Button1 now reads Done. The edQuantity warning
    // belongs to OrderDlg, which a warning rule leaves unchanged, so a run over the whole project
    // would still return 3.
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
}

TEST_F(CorrectCli, ARuleThatStopsTheRunShowsTheRowsGatheredAndNamesTheRule) {
    // The first rule is sound and the second names a property that can't be found, so the run has
    // a row to show before it stops.
    const std::string rules = Write("r.rul", RuleFile(RuleText("True", "TButton", "Caption", "=", "OK", "AutoCorrect", "Done") +
                                                      RuleText("True", "TButton", "Font.Sise", "=", "8", "Warn", "9")));
    qvtest::TRunResult r = Run({"--rules", rules, "--save", Shop("Shop.dpr")});
    EXPECT_EQ(r.ExitCode, 1);
    // Rule 2 stops the run at the first form. The btnSend row of OrderDlg is missing because the
    // rules are applied form by form, not each rule over the whole project.
    EXPECT_EQ(r.Out, "Corrected\t" + Shop("ShopMain.dfm") + "\tButton1\tOK\tDone\n");
    EXPECT_NE(r.Err.find("Rule 2 (TButton, Font.Sise)"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("Sise"), std::string::npos) << r.Err;
}

TEST_F(CorrectCli, RefusesDamagedAndMissingFilesAndBadUsage) {
    const std::string damaged = Write("bad.rul", RuleFile("\r\n[Rule]\r\nActive=True\r\nCompName=\"TButton\"\r\n"
                                                          "PropName=\"Caption\"\r\nCompare=\"==\"\r\n"));
    qvtest::TRunResult r = Run({"--rules", damaged, Shop("Shop.dpr")});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find(damaged + ":7: expected Compare="), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");

    r = Run({"--rules", (dir_ / "none.rul").string(), Shop("Shop.dpr")});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("none.rul: no such file"), std::string::npos) << r.Err;
    // A missing project is a failed run and gives 1, like a missing rule file. Status 2 is kept
    // for a command line that makes no sense: no project at all, or a .pas file given where a
    // project or a form belongs.
    r = Run({(dir_ / "none.dpr").string()});
    EXPECT_EQ(r.ExitCode, 1);
    r = Run({});
    EXPECT_EQ(r.ExitCode, 2);
    r = Run({Shop("ShopMain.pas")});
    EXPECT_EQ(r.ExitCode, 2);
    r = Run({"--form", Shop("ShopMain.pas"), Shop("Shop.dpr")});
    EXPECT_EQ(r.ExitCode, 2);
}

}  // namespace
