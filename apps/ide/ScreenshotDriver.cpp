/*
 * Renders a modal form as a real window, saves its picture, then hands the form to the answering
 * driver, and releases the window whether that returns or throws.
 */
#include "apps/ide/ScreenshotDriver.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>

namespace qv {

bool TScreenshotDriver::Save(QWidget& window, const QString& title) {
    window.show();
    window.raise();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    QString name;
    // Each run of other characters becomes one dash, and trailing dashes go: "Save As..." as the
    // first picture gives "01-save-as.png".
    for (QChar ch : title.toLower())
        if (ch.isLetterOrNumber()) name += ch;
        else if (!name.endsWith('-')) name += '-';
    while (name.endsWith('-')) name.chop(1);
    if (name.isEmpty()) name = "window";
    // The number advances before the write, so a failed save uses one up too.
    const QString file = QDir(folder_).filePath(QString("%1-%2.png").arg(++count_, 2, 10, QChar('0')).arg(name));
    if (!window.grab().save(file, "PNG")) {
        std::fprintf(stderr, "quorvel ide: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("  screenshot %s\n", qPrintable(file));
    return true;
}

int TScreenshotDriver::ShowModal(TCustomForm& form) {
    QWidget* window = renderer_.Render(form);
    Save(*window, QString::fromStdString(form.Caption()));
    // The script answers in the window's sight: the widgets follow its steps.
    int result;
    try {
        result = answers_.ShowModal(form);
    } catch (...) {
        renderer_.Release(form);
        throw;
    }
    renderer_.Release(form);
    return result;
}

}  // namespace qv
