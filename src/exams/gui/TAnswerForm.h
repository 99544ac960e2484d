#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

namespace korvo::word {
class DocumentView;
}

namespace korvo::exams {

// "撰写答案": the candidate writes a written answer in the document editor. It works on the answer file of
// the exam window that opens it: loaded when shown, written back when it closes ("保存退出").
class TAnswerForm : public QDialog
{
    Q_OBJECT
public:
    TAnswerForm(const QString& answerFile, QWidget* parent = nullptr);

    // The answer as it stands in the editor (the exam window saves it at each tick).
    QByteArray document() const;
    word::DocumentView* view() const { return m_view; }
    // False when the file could not be written on closing.
    bool savedToFile() const { return m_saved; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QString m_answerFile;
    word::DocumentView* m_view;
    bool m_loaded = false;
    bool m_saved = false;
};

} // namespace korvo::exams
