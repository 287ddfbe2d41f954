// The check and radio group boxes: enabling at every depth, the caption
// control, the radio variant's siblings and idle tracking, reading from a
// form description, inserted controls, and the painted geometry.
#include <gtest/gtest.h>

#include <memory>

#include "addin/controls/QVCheckGroupBox.h"
#include "addin/controls/QVRadioGroupBox.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/streaming/FormFile.h"
#include "platform/streaming/FormLoader.h"
#include "platform/vcl/Forms.h"
#include "platform/streaming/TypInfo.h"

using namespace qv;

namespace {

// Counts the events it receives and the state of the box at that moment.
struct TListener {
    int clicks = 0, idles = 0;
    TObject* sender = nullptr;
    bool checkedWhenRaised = true;
    TQVCaptionGroupBox* box = nullptr;
    void Click(TObject* s) {
        ++clicks;
        sender = s;
        if (box) checkedWhenRaised = box->Checked();
    }
    void Idle(TObject*) { ++idles; }
};

// A box with an edit, a panel holding a check box and a group box holding a
// button: three levels of controls inside it.
struct TNested {
    TEdit* edit;
    TPanel* panel;
    TCheckBox* inPanel;
    TGroupBox* inner;
    TButton* deepest;
    std::vector<TControl*> All() const { return {edit, panel, inPanel, inner, deepest}; }
};

TNested FillBox(TQVCaptionGroupBox& box, TComponent* owner) {
    TNested n;
    n.edit = new TEdit(owner);
    n.edit->SetParent(&box);
    n.panel = new TPanel(owner);
    n.panel->SetParent(&box);
    n.inPanel = new TCheckBox(owner);
    n.inPanel->SetParent(n.panel);
    n.inner = new TGroupBox(owner);
    n.inner->SetParent(n.panel);
    n.deepest = new TButton(owner);
    n.deepest->SetParent(n.inner);
    return n;
}

template <class Box>
void ExpectEnablingAtEveryDepth() {
    TApplication app;
    TForm form(nullptr);
    auto* box = new Box(&form);
    box->SetParent(&form);
    box->SetBoxCaption("Box");
    TNested n = FillBox(*box, &form);
    ASSERT_TRUE(box->Checked());
    for (bool value : {false, true, false}) {
        box->SetChecked(value);
        for (TControl* c : n.All()) EXPECT_EQ(c->Enabled(), value) << c->ClassName() << " " << value;
        EXPECT_TRUE(box->CaptionControl()->Enabled());
        EXPECT_TRUE(box->Enabled());
    }
    // The same value again changes nothing, repaints nothing.
    n.edit->SetEnabled(true);
    const int paints = box->PaintCount();
    box->SetChecked(false);
    EXPECT_TRUE(n.edit->Enabled());
    EXPECT_EQ(box->PaintCount(), paints);
}

}  // namespace

TEST(GroupBoxes, SwitchingEnablesAndDisablesEveryInnerControlAtEveryDepth) {
    ExpectEnablingAtEveryDepth<TQVCheckGroupBox>();
    ExpectEnablingAtEveryDepth<TQVRadioGroupBox>();
}

TEST(GroupBoxes, ClickingTheCaptionSwitchesTheBoxThenRaisesItsEvent) {
    TApplication app;
    TForm form(nullptr);
    TListener listener;

    auto* check = new TQVCheckGroupBox(&form);
    check->SetParent(&form);
    check->SetBoxCaption("Auto");
    TNested n = FillBox(*check, &form);
    listener.box = check;
    check->OnCheckBoxClick = Bind<&TListener::Click>(&listener);
    check->CheckBox()->Click();  // the user clears the caption check box
    EXPECT_FALSE(check->Checked());
    EXPECT_FALSE(n.deepest->Enabled());
    EXPECT_EQ(listener.clicks, 1);
    EXPECT_EQ(listener.sender, check->CheckBox());
    EXPECT_FALSE(listener.checkedWhenRaised);
    // Setting Checked in code raises no click.
    check->SetChecked(true);
    EXPECT_TRUE(check->CheckBox()->Checked());
    EXPECT_EQ(listener.clicks, 1);

    auto* radio = new TQVRadioGroupBox(&form);
    radio->SetParent(&form);
    radio->SetBoxCaption("Choice");
    radio->SetChecked(false);
    TListener radioListener;
    radioListener.box = radio;
    radio->OnRadioButtonClick = Bind<&TListener::Click>(&radioListener);
    radio->RadioButton()->Click();
    EXPECT_TRUE(radio->Checked());
    EXPECT_EQ(radioListener.clicks, 1);
    EXPECT_EQ(radioListener.sender, radio->RadioButton());
    EXPECT_TRUE(radioListener.checkedWhenRaised);
    // Clicking a checked caption radio button again is no new choice.
    radio->RadioButton()->Click();
    EXPECT_EQ(radioListener.clicks, 1);
}

TEST(GroupBoxes, RadioBoxesAreOneChoiceAmongTheirSiblings) {
    TApplication app;
    TForm form(nullptr);
    auto* a = new TQVRadioGroupBox(&form);
    a->SetParent(&form);
    a->SetBoxCaption("A");
    auto* b = new TQVRadioGroupBox(&form);
    b->SetParent(&form);
    b->SetBoxCaption("B");
    TNested inB = FillBox(*b, &form);
    auto* plain = new TRadioButton(&form);
    plain->SetParent(&form);
    plain->SetChecked(true);
    // A radio button inside a box is no sibling of it.
    auto* insideA = new TRadioButton(&form);
    insideA->SetParent(a);

    a->SetChecked(false);
    a->SetChecked(true);
    EXPECT_TRUE(a->Checked());
    EXPECT_FALSE(b->Checked());
    EXPECT_FALSE(b->RadioButton()->OwnChecked());
    for (TControl* c : inB.All()) EXPECT_FALSE(c->Enabled());
    EXPECT_FALSE(plain->Checked());

    insideA->SetChecked(true);
    app.SetFocusedControl(insideA);
    app.DoIdle();
    EXPECT_TRUE(a->Checked());
    EXPECT_TRUE(a->RadioButton()->OwnChecked());

    // Checking the caption radio button of B never unchecks A by itself:
    // B's switching on does.
    b->RadioButton()->Click();
    EXPECT_TRUE(b->Checked());
    EXPECT_FALSE(a->Checked());
    EXPECT_FALSE(a->RadioButton()->OwnChecked());
}

TEST(GroupBoxes, AFocusedCheckedSiblingUnchecksTheRadioBoxWhenIdle) {
    TApplication app;
    TListener listener;
    app.OnIdle = Bind<&TListener::Idle>(&listener);
    TForm form(nullptr);
    auto* box = new TQVRadioGroupBox(&form);
    box->SetParent(&form);
    box->SetBoxCaption("Box");
    auto* other = new TQVRadioGroupBox(&form);
    other->SetParent(&form);
    auto* plain = new TRadioButton(&form);
    plain->SetParent(&form);
    TPanel elsewhere(nullptr);
    auto* far = new TRadioButton(&elsewhere);
    far->SetParent(&elsewhere);

    // Two boxes just created are both checked: the focused one wins.
    ASSERT_TRUE(box->Checked() && other->Checked());
    app.SetFocusedControl(other);
    app.DoIdle();
    EXPECT_FALSE(box->Checked());
    EXPECT_TRUE(other->Checked());
    int idles = 1;
    EXPECT_EQ(listener.idles, idles);

    struct Case {
        TControl* focused;
        TRadioButton* checkAfterwards;  // as a user's click would, boxes untouched
        bool boxStaysChecked;
    } cases[] = {
        {nullptr, nullptr, true},
        {plain, nullptr, true},  // focused but not checked
        {far, far, true},        // checked, but with another parent
        {plain, plain, false},
    };
    for (const Case& c : cases) {
        box->SetChecked(true);
        if (c.checkAfterwards) c.checkAfterwards->SetChecked(true);
        ASSERT_TRUE(box->Checked());
        app.SetFocusedControl(c.focused);
        app.DoIdle();
        EXPECT_EQ(box->Checked(), c.boxStaysChecked) << (c.focused ? c.focused->ClassName() : "no focus");
        // The handler that was there before runs on every idle step, once.
        EXPECT_EQ(listener.idles, ++idles);
    }
    app.SetFocusedControl(nullptr);
    // Freeing the boxes puts the earlier handler back, in either order.
    delete box;
    delete other;
    app.DoIdle();
    EXPECT_EQ(listener.idles, idles + 1);
    EXPECT_EQ(app.OnIdle, Bind<&TListener::Idle>(&listener));
}

TEST(GroupBoxes, ReadFromAFormDescriptionTheInnerControlsFollowChecked) {
    TApplication app;
    const char* text =
        "object Form1: TForm\n"
        "  object gbAuto: TQVCheckGroupBox\n"
        "    Caption = 'Auto'\n"
        "    Checked = False\n"
        "    object edName: TEdit\n"
        "    end\n"
        "    object pnlInner: TPanel\n"
        "      object ckbDeep: TCheckBox\n"
        "      end\n"
        "    end\n"
        "  end\n"
        "  object rgbOne: TQVRadioGroupBox\n"
        "    Caption = 'One'\n"
        "    Checked = True\n"
        "    object edOne: TEdit\n"
        "    end\n"
        "  end\n"
        "end\n";
    std::unique_ptr<TLiveForm> live = TLiveForm::Load(ReadTextForm(text, "Form1.dfm"), "Form1.dfm");
    TComponent* root = live->Root();
    auto* box = dynamic_cast<TQVCheckGroupBox*>(root->FindComponent("gbAuto"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->Checked());
    EXPECT_FALSE(box->CheckBox()->Checked());
    EXPECT_TRUE(box->CheckBox()->Enabled());
    for (const char* name : {"edName", "pnlInner", "ckbDeep"})
        EXPECT_FALSE(static_cast<TControl*>(root->FindComponent(name))->Enabled()) << name;
    EXPECT_TRUE(static_cast<TControl*>(root->FindComponent("edOne"))->Enabled());

    // Written back: the check box stores Checked only when false, the radio
    // box always.
    std::string written = WriteTextForm(live->Write());
    EXPECT_NE(written.find("Checked = False"), std::string::npos) << written;
    EXPECT_NE(written.find("Checked = True"), std::string::npos) << written;
    box->SetChecked(true);
    written = WriteTextForm(live->Write());
    EXPECT_EQ(written.find("Checked = False"), std::string::npos) << written;
}

TEST(GroupBoxes, AControlInsertedAmongTheBoxsComponentsFollowsChecked) {
    TApplication app;
    for (bool checked : {false, true}) {
        TQVCheckGroupBox box(nullptr);
        box.SetChecked(checked);
        auto* edit = new TEdit(nullptr);
        box.InsertComponent(edit);
        EXPECT_EQ(edit->Enabled(), checked);
        EXPECT_TRUE(box.CheckBox()->Enabled());
    }
}

TEST(GroupBoxes, PaintingLaysOutTheFrameAndTheCaptionControl) {
    TApplication app;
    // The default font: 11-pixel characters, 13-pixel lines, 6 pixels a character.
    struct Case {
        bool radio;
        bool ctl3D;
        bool frame;
        std::vector<TFrameStroke> strokes;
        int captionWidth;  // the measured prefix and "Box"
    } cases[] = {
        {false, true, true, {{{1, 6, 185, 105}, kColorBtnHighlight}, {{0, 5, 184, 104}, clBtnShadow}}, 6 * 8},
        {false, false, true, {{{0, 5, 185, 105}, kColorWindowFrame}}, 6 * 8},
        {true, true, true, {{{1, 6, 185, 105}, kColorBtnHighlight}, {{0, 5, 184, 104}, clBtnShadow}}, 6 * 6},
        {true, true, false, {}, 6 * 6},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TQVCaptionGroupBox> box;
        if (c.radio) box.reset(new TQVRadioGroupBox(nullptr));
        else box.reset(new TQVCheckGroupBox(nullptr));
        SetPropValue(box.get(), "Ctl3D", c.ctl3D ? "True" : "False");
        box->SetFrameVisible(c.frame);
        box->SetBoxCaption("Box");
        EXPECT_EQ(box->FramePaint(), c.strokes) << c.radio << c.ctl3D << c.frame;
        TButtonControl* caption = box->CaptionControl();
        EXPECT_EQ(caption->Caption(), "Box");
        EXPECT_EQ(caption->Left, 8);
        EXPECT_EQ(caption->Top, 0);
        EXPECT_EQ(caption->Width, c.captionWidth);
        EXPECT_EQ(caption->Height, 13);

        // Painting unchecked shows the caption control unchecked; an empty
        // caption leaves it where it was.
        box->SetChecked(false);
        if (c.radio) EXPECT_FALSE(static_cast<TQVRadioGroupBox&>(*box).RadioButton()->OwnChecked());
        else EXPECT_FALSE(static_cast<TQVCheckGroupBox&>(*box).CheckBox()->Checked());
        box->Font()->Height = -20;
        box->SetBoxCaption("");
        EXPECT_EQ(caption->Width, c.captionWidth);
        EXPECT_EQ(caption->Caption(), "Box");
    }
}
