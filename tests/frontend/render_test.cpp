// The naming and property-correction dialogs on Qt's offscreen platform:
// each opens from its menu command and shows the controls, captions,
// places and tab order of its form description; clicks, typing and grid
// cells in the rendered windows reach the platform's handlers.  Also the
// rendering details: colours, the focus chain, the About box's animation
// and the main menu's icons and shortcuts.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QAbstractItemDelegate>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMovie>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <fstream>
#include <map>
#include <sstream>

#include "frontend/QtFormDesigner.h"
#include "host/HostFormEditor.h"
#include "host/HostIDEWindows.h"
#include "platform/streaming/FormFile.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Menus.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/RxGIFAnm.h"
#include "tests/frontend/FrontendFixture.h"

namespace qv {
namespace {

class RenderTest : public FrontendTest {
protected:
    // Looks at each modal form by its caption.
    std::map<std::string, std::function<void(TCustomForm&, QWidget&)>> looks_;
    std::vector<std::string> looked_;
    void LookByCaption() {
        driver_.Look = [this](TCustomForm& form, QWidget& window) {
            looked_.push_back(form.Caption());
            auto it = looks_.find(form.Caption());
            if (it != looks_.end()) it->second(form, window);
        };
    }
    // Chooses the list view row with this first column in the rendered list.
    static void ChooseRow(QWidget& window, const char* list, const QString& text) {
        auto* view = window.findChild<QTreeWidget*>(list);
        ASSERT_NE(view, nullptr);
        QList<QTreeWidgetItem*> rows = view->findItems(text, Qt::MatchExactly, 0);
        ASSERT_EQ(rows.size(), 1) << text.toStdString();
        view->setCurrentItem(rows.front());
    }
    // Opens the configuration dialog and the page of an expert in it.
    void ConfigureExpert(const QString& expert) {
        looks_["Quorvel Configuration"] = [this, expert](TCustomForm&, QWidget& window) {
            ChooseRow(window, "lvExperts", expert);
            host_->App().DoIdle();
            QAbstractButton* config = window.findChild<QPushButton*>("btnConfig");
            ASSERT_TRUE(config && config->isEnabled());
            config->click();
        };
        LookByCaption();
        ASSERT_TRUE(host_->ClickMenu("Quorvel/Configuration..."));
    }
};

TEST_F(RenderTest, PrefixRangeDialogFromItsMenuCommand) {
    Open(QV_SOURCE_DIR "/examples/Notes/Notes.dpr");
    Open(QV_SOURCE_DIR "/examples/Notes/NotesMain.pas");
    Window().Refresh();
    Press(*Window().CodeEditor(), Qt::Key_F12, Qt::NoModifier);  // the form in front
    looks_["Prefix Expert"] = [this](TCustomForm& form, QWidget& window) {
        EXPECT_EQ(window.windowTitle(), "Prefix Expert");
        ExpectAsDescribed(form, window, "TFormPrefix");
        // A click on the rendered radio button reaches the model, which
        // unchecks the other one: both widgets follow.
        auto* current = window.findChild<QRadioButton*>("rbCurrent");
        auto* all = window.findChild<QRadioButton*>("rbAll");
        ASSERT_TRUE(current && all && current->isEnabled());
        current->click();
        EXPECT_TRUE(GetOrdProp(form.FindComponent("rbCurrent"), "Checked"));
        EXPECT_FALSE(GetOrdProp(form.FindComponent("rbAll"), "Checked"));
        EXPECT_FALSE(all->isChecked());
        Button(window, "Cancel")->click();
        EXPECT_EQ(form.ModalResult, mrCancel);
    };
    LookByCaption();
    ASSERT_TRUE(host_->ClickMenu("Quorvel/Prefix Expert"));
    EXPECT_EQ(looked_, std::vector<std::string>{"Prefix Expert"});
}

TEST_F(RenderTest, PrefixConfigurationRendersAndItsControlsWork) {
    looks_["Configure Prefix Expert"] = [this](TCustomForm& form, QWidget& window) {
        ExpectAsDescribed(form, window, "TFormConfigPrefix");
        // Row, typed prefix (the digit refused as typed), Modify Prefix.
        ChooseRow(window, "lvComp", "TButton");
        auto* edit = window.findChild<QLineEdit*>("reePrefix");
        ASSERT_NE(edit, nullptr);
        edit->clear();
        Type(*edit, "bt4n");
        EXPECT_EQ(GetStrProp(form.FindComponent("reePrefix"), "Text"), "btn");
        // Its alignment follows the control's, the text kept.
        EXPECT_TRUE(edit->alignment() & Qt::AlignLeft);
        SetPropValue(form.FindComponent("reePrefix"), "EditAlign", "eaRight");
        EXPECT_TRUE(edit->alignment() & Qt::AlignRight);
        SetPropValue(form.FindComponent("reePrefix"), "EditAlign", "eaLeft");
        EXPECT_TRUE(edit->alignment() & Qt::AlignLeft);
        EXPECT_EQ(edit->text(), "btn");
        host_->App().DoIdle();
        QAbstractButton* modify = window.findChild<QPushButton*>("btnModify");
        ASSERT_TRUE(modify && modify->isEnabled());
        modify->click();
        QList<QTreeWidgetItem*> rows = window.findChild<QTreeWidget*>("lvComp")->findItems("TButton", Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.front()->text(1), "btn") << "the model's new prefix shows in the row";
        // The check box in the caption of the group box switches its boxes.
        auto* suggest = window.findChild<QCheckBox*>("ckbPopSuggestDlg");
        ASSERT_NE(suggest, nullptr);
        const bool before = GetOrdProp(form.FindComponent("ckbPopSuggestDlg"), "Checked");
        suggest->click();
        EXPECT_NE(bool(GetOrdProp(form.FindComponent("ckbPopSuggestDlg"), "Checked")), before);
        Button(window, "Cancel")->click();
    };
    ConfigureExpert("Prefix Expert");
    EXPECT_EQ(looked_, (std::vector<std::string>{"Quorvel Configuration", "Configure Prefix Expert"}));
}

TEST_F(RenderTest, RuleEditorGridCellsReachTheGrid) {
    looks_["Configure Correct Property"] = [this](TCustomForm& form, QWidget& window) {
        ExpectAsDescribed(form, window, "TFormCorPropCfg");
        auto* model = dynamic_cast<TAdvStringGrid*>(form.FindComponent("PropGrid"));
        auto* grid = window.findChild<QTableWidget*>("PropGrid");
        ASSERT_TRUE(model && grid);
        // The header row and the rule rows, each rule with its check box.
        ASSERT_EQ(grid->rowCount(), model->RowCount());
        ASSERT_GE(grid->rowCount(), 2);
        int checkCol = -1;
        for (int c = 0; c < model->ColCount(); ++c) {
            EXPECT_EQ(grid->item(0, c)->text().toStdString(), model->Cell(c, 0));
            if (model->HasCheckBox(c, 1)) checkCol = c;
        }
        ASSERT_GE(checkCol, 0);
        QTableWidgetItem* box = grid->item(1, checkCol);
        ASSERT_TRUE(box->flags() & Qt::ItemIsUserCheckable);
        const bool before = model->GetCheckBoxState(checkCol, 1);
        EXPECT_EQ(box->checkState() == Qt::Checked, before);
        box->setCheckState(before ? Qt::Unchecked : Qt::Checked);  // a click on the box
        EXPECT_NE(model->GetCheckBoxState(checkCol, 1), before);
        // Typing into a cell goes through the grid's own editing: taken in
        // a text cell, refused in a drop-down list cell, which then shows
        // what the grid holds again.
        const int textCol = checkCol == 0 ? 1 : 0;
        ASSERT_EQ(model->EditorType(textCol, 1), TEditorType::edNormal);
        grid->item(1, textCol)->setText("TButton");
        EXPECT_EQ(model->Cell(textCol, 1), "TButton");
        int listCol = -1;
        for (int c = 0; c < model->ColCount() && listCol < 0; ++c)
            if (model->EditorType(c, 1) == TEditorType::edComboList) listCol = c;
        ASSERT_GE(listCol, 0);
        const std::string held = model->Cell(listCol, 1);
        driver_.Shown.clear();
        grid->item(1, listCol)->setText("no such choice");
        EXPECT_EQ(model->Cell(listCol, 1), held);
        EXPECT_EQ(grid->item(1, listCol)->text().toStdString(), held);
        EXPECT_EQ(driver_.Shown.size(), 1u) << "the grid's refusal is shown";
        // Its editor is the grid's drop-down list; a choice goes to the grid.
        grid->editItem(grid->item(1, listCol));
        auto* list = grid->findChild<QComboBox*>("CellList");
        ASSERT_NE(list, nullptr);
        model->EditorType(listCol, 1);
        ASSERT_EQ(list->count(), model->ComboItems().Count());
        ASSERT_GE(list->count(), 2);
        const int pick = list->findText(QString::fromStdString(held)) == 1 ? 0 : 1;
        const std::string chosen = list->itemText(pick).toStdString();
        list->setCurrentIndex(pick);
        emit grid->itemDelegate()->commitData(list);  // Enter
        emit grid->itemDelegate()->closeEditor(list);
        EXPECT_EQ(model->Cell(listCol, 1), chosen);
        EXPECT_EQ(grid->item(1, listCol)->text().toStdString(), chosen);
        Button(window, "Cancel")->click();
    };
    ConfigureExpert("CorrectPropExpert");
    EXPECT_EQ(looked_, (std::vector<std::string>{"Quorvel Configuration", "Configure Correct Property"}));
}

TEST_F(RenderTest, CorrectionWindowOpensInAWindowOfItsOwnAndCloses) {
    Window();  // the desktop decides which forms get windows
    Open(QV_SOURCE_DIR "/examples/Notes/NotesMain.pas");
    ASSERT_TRUE(host_->ClickMenu("Quorvel/Correct Property"));
    TCustomForm* form = nullptr;
    for (TCustomForm* f : host_->App().Forms())
        if (f->Caption() == "Correct Property") form = f;
    ASSERT_NE(form, nullptr);
    QWidget* window = renderer_->WidgetFor(form);
    ASSERT_NE(window, nullptr) << "the modeless window is rendered when shown";
    EXPECT_TRUE(window->isWindow() && window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Correct Property");
    ExpectAsDescribed(*form, *window, "TFormCorProp");
    // Close is the form's own button: the form hides and so does its window.
    QAbstractButton* close = Button(*window, "Close");
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(window->isVisible());
    // Shown again from the menu, the same window comes back.
    ASSERT_TRUE(host_->ClickMenu("Quorvel/Correct Property"));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(RenderTest, ColoursAndTabOrderFollowTheModel) {
    TForm form(nullptr);
    form.SetName("Sample");
    form.ClientWidth = 300;
    form.ClientHeight = 200;
    auto* panel = new TPanel(&form);
    panel->SetName("Panel1");
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 300, 100);
    SetPropValue(panel, "Color", "clYellow");
    auto* inherits = new TLabel(&form);
    inherits->SetName("Inherits");
    inherits->SetParent(panel);
    SetPropValue(inherits, "ParentColor", "True");
    auto* own = new TLabel(&form);
    own->SetName("Own");
    own->SetParent(panel);
    SetPropValue(own, "Color", "clRed");
    SetPropValue(own->Font(), "Color", "clBlue");
    std::vector<TEdit*> edits;
    for (const char* name : {"EditA", "EditB", "EditC", "EditD"}) {
        auto* e = new TEdit(&form);
        e->SetName(name);
        e->SetParent(&form);
        edits.push_back(e);
    }
    SetPropValue(edits[0], "TabOrder", "2");
    SetPropValue(edits[1], "TabOrder", "0");
    SetPropValue(edits[2], "TabOrder", "1");
    SetPropValue(edits[3], "TabStop", "False");

    QWidget* window = renderer_->Render(form);
    auto* panelWidget = renderer_->WidgetFor(panel);
    EXPECT_EQ(panelWidget->palette().color(panelWidget->backgroundRole()), QColor(Qt::yellow));
    EXPECT_TRUE(panelWidget->autoFillBackground());
    QWidget* label = renderer_->WidgetFor(inherits);
    EXPECT_EQ(label->palette().color(label->backgroundRole()), QColor(Qt::yellow)) << "ParentColor";
    QWidget* red = renderer_->WidgetFor(own);
    EXPECT_EQ(red->palette().color(red->backgroundRole()), QColor(Qt::red));
    EXPECT_EQ(red->palette().color(red->foregroundRole()), QColor(Qt::blue));
    // A colour set later shows at once, on the children that take it too.
    SetPropValue(panel, "Color", "clLime");
    EXPECT_EQ(label->palette().color(label->backgroundRole()), QColor(Qt::green));
    SetPropValue(own, "ParentColor", "True");
    EXPECT_EQ(red->palette().color(red->backgroundRole()), QColor(Qt::green));

    // Tab goes B, C, A; D (TabStop off) takes a click but no Tab.
    auto widget = [&](int i) { return renderer_->WidgetFor(edits[size_t(i)]); };
    std::vector<QWidget*> chain;
    for (QWidget* at = widget(1); chain.size() < 3; at = at->nextInFocusChain())
        if (at->focusPolicy() & Qt::TabFocus && renderer_->ControlFor(at)) chain.push_back(at);
    EXPECT_EQ(chain, (std::vector<QWidget*>{widget(1), widget(2), widget(0)}));
    EXPECT_EQ(widget(3)->focusPolicy(), Qt::ClickFocus);
    SetPropValue(edits[0], "TabOrder", "0");
    chain.clear();
    for (QWidget* at = widget(0); chain.size() < 3; at = at->nextInFocusChain())
        if (at->focusPolicy() & Qt::TabFocus && renderer_->ControlFor(at)) chain.push_back(at);
    EXPECT_EQ(chain, (std::vector<QWidget*>{widget(0), widget(1), widget(2)}));
    renderer_->Release(form);
    (void)window;
}

TEST_F(RenderTest, AboutBoxAnimatesThroughOneMovieOverTheModelsFrames) {
    looks_["About Quorvel"] = [this](TCustomForm& form, QWidget& window) {
        TRxGIFAnimator* gif = nullptr;
        for (int i = 0; i < form.ComponentCount(); ++i)
            if (auto* g = dynamic_cast<TRxGIFAnimator*>(form.Components(i))) gif = g;
        ASSERT_NE(gif, nullptr);
        auto* label = qobject_cast<QLabel*>(renderer_->WidgetFor(gif));
        ASSERT_NE(label, nullptr);
        QMovie* movie = label->findChild<QMovie*>();
        ASSERT_NE(movie, nullptr);
        ASSERT_GT(movie->frameCount(), 1) << "the logo is animated";
        const QImage first = label->pixmap().toImage();
        EXPECT_FALSE(first.isNull());
        // The model's clock moves the frame; the label shows that frame.
        std::vector<int> frames{gif->FrameIndex()};
        for (int i = 0; i < 40 && frames.size() < 3; ++i) {
            host_->App().AdvanceClock(50);
            host_->App().ProcessMessages();
            if (gif->FrameIndex() != frames.back()) frames.push_back(gif->FrameIndex());
        }
        ASSERT_GE(frames.size(), 3u) << "the animation runs on the application's clock";
        EXPECT_EQ(movie->currentFrameNumber(), gif->FrameIndex());
        EXPECT_EQ(label->findChildren<QMovie*>().size(), 1) << "one movie, not one per frame";
        EXPECT_NE(label->pixmap().toImage(), first);
        Button(window, "OK")->click();
    };
    LookByCaption();
    ASSERT_TRUE(host_->ClickMenu("Quorvel/Help.../About..."));
    EXPECT_EQ(looked_, std::vector<std::string>{"About Quorvel"});
}

TEST_F(RenderTest, MainMenuShowsTheAddinsIconsAndItsShortcutsRunTheCommands) {
    TQtIDEWindow& w = Window();
    QMenu* quorvel = w.findChild<QMenu*>("Quorvel");
    ASSERT_NE(quorvel, nullptr);
    emit quorvel->aboutToShow();
    // Every item whose action has an image of the IDE's list shows it.
    TMenuItem* root = nullptr;
    TMenuItem* items = host_->MainMenu()->Items();
    for (int i = 0; i < items->Count(); ++i)
        if (StripHotkey(items->Items(i)->Caption()) == "Quorvel") root = items->Items(i);
    ASSERT_NE(root, nullptr);
    int withImage = 0;
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* item = root->Items(i);
        if (!item->Visible() || item->IsLine() || item->Count() > 0) continue;
        SCOPED_TRACE(item->Caption());
        QAction* action = quorvel->findChild<QAction*>(PlainCaption(item->Caption()));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->icon().isNull(), item->ImageIndex() < 0);
        if (item->ImageIndex() >= 0) ++withImage;
        EXPECT_EQ(action->shortcut(), QtKeySequence(item->ShortCut()));
    }
    EXPECT_GT(withImage, 0) << "the command experts bring their images";

    // A shortcut chosen for a command comes back on its action when the
    // menu opens, after the IDE reset it, and typing it runs the command.
    {
        TRegistry reg;
        reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Quorvel\\CommentStriper", true);
        reg.WriteInteger("ShortCut", int(ShortCutFromQt(Qt::Key_F7, Qt::ControlModifier | Qt::ShiftModifier)));
    }
    window_.reset();
    Restart();
    TQtIDEWindow& again = Window();
    quorvel = again.findChild<QMenu*>("Quorvel");
    ASSERT_NE(quorvel, nullptr);
    root = nullptr;
    items = host_->MainMenu()->Items();
    for (int i = 0; i < items->Count(); ++i)
        if (StripHotkey(items->Items(i)->Caption()) == "Quorvel") root = items->Items(i);
    ASSERT_NE(root, nullptr);
    TMenuItem* striper = root->Find("Comment Striper");
    ASSERT_TRUE(striper && striper->Action());
    auto* action = dynamic_cast<TCustomAction*>(striper->Action());
    ASSERT_NE(action, nullptr);
    action->SetShortCut(0);  // the IDE took it away
    emit quorvel->aboutToShow();
    EXPECT_EQ(action->ShortCut(), ShortCutFromQt(Qt::Key_F7, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(quorvel->findChild<QAction*>("Comment Striper")->shortcut(), QKeySequence("Ctrl+Shift+F7"));
    LookByCaption();
    Press(*again.ProjectTree(), Qt::Key_F7, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(looked_, std::vector<std::string>{"Comment Striper"});
}

}  // namespace
}  // namespace qv
