// The check window with the real add-in in the headless IDE, on a copy of a
// project: a row corrected from the list marks its form modified, so Save
// All writes it.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/HostModuleServices.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "tests/support/AddinHostTest.h"
#include "tests/support/RecordingDialogDriver.h"

namespace qv {
namespace {

class CorrectWindow : public TAddinHostTest {
protected:
    CorrectWindow() : TAddinHostTest("qvcorrectwindow", driver_) {}
    TRecordingDialogDriver driver_;
};

using qvtest::ReadFile;

TEST_F(CorrectWindow, ARowCorrectedFromTheListIsSavedWithItsForm) {
    std::filesystem::copy(QV_SHOP_FIXTURE, dir_ / "shop");
    {
        // The rule must be in the registry before Restart, so that the add-in finds it when it
        // starts. DefCount gives the number of rules, and each field name ends in the rule's
        // index, here 0. The block closes the registry object before the restart.
        TRegistry reg;
        reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Quorvel\\CorrectProperty", true);
        for (auto [name, value] : {std::pair{"DefCount", "1"}, {"CompName0", "TEdit"}, {"PropName0", "Text"},
                                   {"Active0", "1"}, {"Compare0", "4"}, {"Value0", "abc"}, {"Action0", "0"},
                                   {"ToValue0", "xyz"}})
            reg.WriteString(name, value);
    }
    Restart();
    host_->Modules().OpenModule((dir_ / "shop" / "Shop.dpr").string());
    ASSERT_TRUE(host_->ClickMenu("Quorvel/Correct Property"));
    TCustomForm* window = nullptr;
    // The window is found by its caption among the application's open forms, since the menu click
    // returns only whether the item was run.
    for (TCustomForm* f : host_->App().Forms())
        if (f->Caption() == "Correct Property") window = f;
    ASSERT_NE(window, nullptr);
    auto* list = dynamic_cast<TListView*>(window->FindComponent("lvResult"));
    auto* correct = dynamic_cast<TControl*>(window->FindComponent("btnCorrect"));
    auto* correctComp = dynamic_cast<TAction*>(window->FindComponent("ActionCorrectComp"));
    // A renamed component or one of another class gives null from the lookups above, so the test
    // stops here instead of crashing on the first use.
    ASSERT_TRUE(list && correct && correctComp);
    correct->Click();
    ASSERT_EQ(list->ItemCount(), 1);
    // The check marked the forms modified; saved, they are clean again.
    ASSERT_TRUE(host_->Modules().SaveAll());
    const std::filesystem::path form = dir_ / "shop" / "ShopMain.dfm";
    // Taken after the first save, so a later difference can come only from correcting the row, not
    // from the check itself.
    const std::string saved = ReadFile(form);
    Intf<IOTAModule> module = host_->Modules().FindModule((dir_ / "shop" / "ShopMain.pas").string());
    ASSERT_NE(module, nullptr);
    list->SetSelected(list->Item(0));
    // The action's enabled state is refreshed in idle processing. Without this call it would not
    // yet reflect the row just selected.
    host_->App().DoIdle();
    ASSERT_TRUE(correctComp->Enabled());
    correctComp->Execute();
    EXPECT_EQ(list->Item(0)->Caption, "Corrected");
    ASSERT_TRUE(host_->Modules().SaveAll());
    const std::string after = ReadFile(form);
    // SaveAll writes the forms marked modified. Had the correction changed the component without
    // marking its form, the file would still equal the earlier copy.
    EXPECT_NE(after, saved);
    EXPECT_NE(after.find("Text = 'xyz'"), std::string::npos) << after;
}

}  // namespace
}  // namespace qv
