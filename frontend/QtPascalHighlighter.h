// Colours Pascal source in a Qt text document with the add-in's own
// tokenizer.  Each line is coloured on its own, starting in the comment
// state the line before ended in, so an edit colours only the lines whose
// tokens change.
#pragma once

#include <QSyntaxHighlighter>

#include <string>
#include <vector>

namespace qv {

class TQtPascalHighlighter : public QSyntaxHighlighter {
public:
    explicit TQtPascalHighlighter(QTextDocument* document);
    // True while a line is being coloured (the document then reports
    // format changes as changes of its contents).
    bool Colouring() const { return currentBlock().isValid(); }

protected:
    void highlightBlock(const QString& text) override;

private:
    std::string line_;         // the line as the tokenizer reads it
    std::vector<int> units_;   // byte offset -> UTF-16 unit, for non-ASCII lines
};

}  // namespace qv
