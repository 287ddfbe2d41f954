// Colours Pascal source in a Qt text document with the add-in's own
// tokenizer.  Each line is coloured on its own, starting in the comment
// state the line before ended in, so an edit colours only the lines whose
// tokens change.
#pragma once

#include <QSyntaxHighlighter>

namespace qv {

class TQtPascalHighlighter : public QSyntaxHighlighter {
public:
    explicit TQtPascalHighlighter(QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;
};

}  // namespace qv
