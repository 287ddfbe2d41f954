// The fixture of the desktop front end's tests: the headless IDE with the
// add-in, a renderer, the IDE window on demand and a dialog driver that
// renders each modal form and lets the test look at it and click in it.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "frontend/QtFormRenderer.h"
#include "frontend/QtIDEWindow.h"
#include "frontend/QtKeys.h"
#include "platform/streaming/FormFile.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/support/AddinHostTest.h"

namespace qv {

inline TFormNode Description(const std::string& form) {
    const std::string file = QV_SOURCE_DIR "/addin/resources/forms/" + form + ".dfm";
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return ReadTextForm(bytes.str(), file).Root;
}

inline int64_t IntOf(const TFormNode& node, const char* name, int64_t otherwise) {
    const TFormValue* v = node.FindProperty(name);
    return v && v->Kind == TFormValueKind::Integer ? v->AsInteger() : otherwise;
}

// Renders each modal form, lets the test look at (and click in) its
// window, then answers Cancel unless the form got a result.
class TInspectingDriver : public IDialogDriver {
public:
    explicit TInspectingDriver(TQtFormRenderer*& renderer) : renderer_(renderer) {}
    std::function<void(TCustomForm&, QWidget&)> Look;
    std::vector<std::string> Shown;
    int ShowModal(TCustomForm& form) override {
        Shown.push_back(form.Caption());
        QWidget* window = renderer_->Render(form);
        window->show();
        QApplication::processEvents();
        if (Look) Look(form, *window);
        const int result = form.ModalResult != mrNone ? form.ModalResult : mrCancel;
        renderer_->Release(form);
        return result;
    }
    int MessageBox(const std::string& text, const std::string& caption, unsigned) override {
        Shown.push_back(caption + ": " + text);
        return IDOK;
    }
    void ShowException(const std::string& message) override { Shown.push_back("error: " + message); }

private:
    TQtFormRenderer*& renderer_;
};

class FrontendTest : public TAddinHostTest {
protected:
    FrontendTest() : TAddinHostTest("qv-frontend", driver_), driver_(rendererRef_) {}
    void SetUp() override {
        renderer_ = std::make_unique<TQtFormRenderer>();
        rendererRef_ = renderer_.get();
        TAddinHostTest::SetUp();
    }
    void TearDown() override {
        window_.reset();
        TAddinHostTest::TearDown();
        renderer_.reset();
    }
    TQtIDEWindow& Window() {
        if (!window_) window_ = std::make_unique<TQtIDEWindow>([this] { return host_.get(); }, *renderer_);
        return *window_;
    }
    void Open(const std::string& file) {
        Supports<IOTAModuleServices>(BorlandIDEServices)->OpenModule(file);
        host_->App().ProcessMessages();
    }
    void Press(QWidget& at, int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&at, &press);
    }
    // Types the text into the widget key by key, as a keyboard does.
    static void Type(QWidget& at, const QString& text) {
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(&at, &press);
        }
    }
    // The rendered push button with this caption (ampersands ignored).
    static QAbstractButton* Button(QWidget& window, const QString& caption) {
        for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
            if (b->text().remove('&') == caption) return b;
        return nullptr;
    }

    // Every control of the form has a widget at its place, with its caption
    // and its enabled and visible states.
    void ExpectRendered(TWinControl& parent) {
        for (TControl* c : parent.ControlList()) {
            SCOPED_TRACE(c->Name() + ": " + c->ClassName());
            QWidget* w = renderer_->WidgetFor(c);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->objectName().toStdString(), c->Name());
            if (!c->Is<TTabSheet>()) {
                EXPECT_EQ(w->geometry(), QRect(c->Left, c->Top, c->Width, c->Height));
                EXPECT_EQ(w->isVisibleTo(w->parentWidget()), c->Visible());
            }
            EXPECT_EQ(w->isEnabledTo(w->parentWidget()), c->Enabled());
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                EXPECT_EQ(b->text().toStdString(), c->Caption());
            }
            if (auto* g = qobject_cast<QGroupBox*>(w)) {
                EXPECT_EQ(g->title(), PlainCaption(c->Caption()));
            }
            if (auto* l = qobject_cast<QLabel*>(w); l && c->Is<TCustomLabel>()) {
                EXPECT_EQ(l->text(), PlainCaption(c->Caption()));
            }
            if (c->Is<TWinControl>()) ExpectRendered(*static_cast<TWinControl*>(c));
        }
    }

    // Each control the description lists has a widget of its class inside
    // its parent's, at the described place, buttons and group boxes with
    // the described caption; siblings with a TabOrder come in that order
    // in the window's focus chain.
    void ExpectAsDescribed(TCustomForm& form, QWidget& window, const TFormNode& node) {
        std::vector<std::pair<int64_t, QWidget*>> tabbed;
        for (const TFormNode& child : node.Children) {
            auto* control = dynamic_cast<TControl*>(form.FindComponent(child.Name));
            if (!control) continue;  // actions, image lists, menus, dialogs
            SCOPED_TRACE(child.Name + ": " + child.ClassName);
            QWidget* w = renderer_->WidgetFor(control);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(window.isAncestorOf(w));
            if (auto* up = dynamic_cast<TControl*>(form.FindComponent(node.Name)); up && up != &form)
                EXPECT_TRUE(renderer_->WidgetFor(up)->isAncestorOf(w));
            EXPECT_EQ(w->property("qvClass").toString().toStdString(), child.ClassName);
            if (child.ClassName != "TTabSheet")
                EXPECT_EQ(w->geometry(), QRect(int(IntOf(child, "Left", 0)), int(IntOf(child, "Top", 0)),
                                               int(IntOf(child, "Width", 0)), int(IntOf(child, "Height", 0))));
            const TFormValue* caption = child.FindProperty("Caption");
            if (caption && caption->IsString() && !child.FindProperty("Action")) {
                if (auto* b = qobject_cast<QAbstractButton*>(w)) EXPECT_EQ(b->text().toStdString(), caption->AsBytes());
                if (auto* g = qobject_cast<QGroupBox*>(w)) EXPECT_EQ(g->title(), PlainCaption(caption->AsBytes()));
            }
            // A list view shows the described columns, captions and widths.
            if (const TFormValue* columns = child.FindProperty("Columns"))
                if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
                    const auto& items = columns->AsCollection();
                    ASSERT_EQ(tree->columnCount(), int(items.size()));
                    for (size_t i = 0; i < items.size(); ++i) {
                        TFormNode item;
                        item.Properties = items[i].Properties;
                        const TFormValue* caption = item.FindProperty("Caption");
                        EXPECT_EQ(tree->headerItem()->text(int(i)).toStdString(), caption ? caption->AsBytes() : "");
                        EXPECT_EQ(tree->columnWidth(int(i)), IntOf(item, "Width", 50));
                    }
                }
            if (child.FindProperty("TabOrder") && (w->focusPolicy() & Qt::TabFocus))
                tabbed.emplace_back(IntOf(child, "TabOrder", 0), w);
            ExpectAsDescribed(form, window, child);
        }
        std::stable_sort(tabbed.begin(), tabbed.end(), [](auto& a, auto& b) { return a.first < b.first; });
        std::vector<QWidget*> expected, chain;
        for (auto& [order, w] : tabbed) expected.push_back(w);
        if (expected.empty()) return;
        QWidget* at = expected.front();
        do {
            if (std::find(expected.begin(), expected.end(), at) != expected.end()) chain.push_back(at);
            at = at->nextInFocusChain();
        } while (at && at != expected.front());
        EXPECT_EQ(chain, expected) << "the focus chain of " << node.Name;
    }
    void ExpectAsDescribed(TCustomForm& form, QWidget& window, const std::string& description) {
        SCOPED_TRACE(description);
        const TFormNode root = Description(description);
        EXPECT_EQ(window.size(), QSize(int(IntOf(root, "ClientWidth", 0)), int(IntOf(root, "ClientHeight", 0))));
        ExpectAsDescribed(form, window, root);
    }

    std::unique_ptr<TQtFormRenderer> renderer_;
    TQtFormRenderer* rendererRef_ = nullptr;
    TInspectingDriver driver_;
    std::unique_ptr<TQtIDEWindow> window_;
};

}  // namespace qv
