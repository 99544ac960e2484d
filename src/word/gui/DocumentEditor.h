#pragma once

#include <QByteArray>
#include <QTextEdit>

namespace korvo::word {

// The rich-text surface of the document view. Copy and paste go through a private clipboard format
// holding the selection as a small DOCX package, so that equations, text boxes and other content kept
// as opaque objects (and pictures, lists and tables) survive copy and paste inside and between editors;
// other programs get plain text and HTML as usual.
class DocumentEditor : public QTextEdit
{
    Q_OBJECT
public:
    static const QString mimeType; // "application/x-korvo-docx-fragment"

    explicit DocumentEditor(QWidget* parent = nullptr);

    // The DOCX the content came from (styles and list definitions of copied content come from it) and
    // a name for it that tells a paste from the same document from one from another.
    void setSource(const QByteArray& docx, const QString& sourceId);

    // Inserts a picture at the cursor; false when the bytes are not an image Qt can read.
    bool insertPicture(const QByteArray& bytes);
    // Inserts a bordered table at the cursor.
    void insertSimpleTable(int rows, int columns);

    // The selection as a DOCX package (empty when nothing is selected).
    QByteArray selectionAsDocx() const;
    // Inserts a DOCX package at the cursor; false when it cannot be read.
    bool insertDocx(const QByteArray& docx, bool sameSource);

protected:
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void dropObjectFormat(const QTextCharFormat& format);

    QByteArray m_source;
    QString m_sourceId;
};

} // namespace korvo::word
