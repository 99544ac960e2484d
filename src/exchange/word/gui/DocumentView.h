#pragma once

#include <QByteArray>
#include <QWidget>

namespace korvo::word {

// The document container of the windows: shows a stored document (question, answer, paper) and, where a
// window edits in place, edits it and writes DOCX back without losing what it cannot edit.
class DocumentView : public QWidget
{
    Q_OBJECT
public:
    enum class State
    {
        Empty,  // nothing loaded
        Loaded, // a document is shown
        Active, // the user is editing it in place
    };

    explicit DocumentView(QWidget* parent = nullptr);
    ~DocumentView() override;

    // Shows the DOCX bytes; false with a message in error when they are not a readable document.
    bool loadDocx(const QByteArray& docx, QString* error = nullptr);
    bool loadFile(const QString& path, QString* error = nullptr);
    void clear();

    State state() const;
    bool isEmpty() const { return state() == State::Empty; }

    // In-place editing: the view becomes editable and reports changes through modified().
    void setEditable(bool editable);
    bool isEditable() const;
    bool isModified() const;
    void setModified(bool modified);

    // The document as DOCX (the loaded bytes when nothing was edited, a new package otherwise).
    QByteArray toDocx() const;
    bool saveToFile(const QString& path, QString* error = nullptr) const;

    // Opens a temporary copy in the desktop's word processor and reloads it each time it is saved there.
    bool editInWordProcessor(QString* error = nullptr);

Q_SIGNALS:
    void modified();

private:
    struct Private;
    Private* d;
};

} // namespace korvo::word
