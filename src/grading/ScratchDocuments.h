#pragma once

#include <QByteArray>
#include <QString>

namespace korvo::grading {

// The four scratch documents of a script window: the question, the reference answer, the candidate's
// answer and the grader's annotation. Each window has its own files, named like every temporary
// document (prefix + a unique part + ".DOC") in the session's temporary folder; they hold candidates'
// answers and reference answers, so they are written readable by their owner only, and they are deleted
// when the window closes.
class ScratchDocuments
{
public:
    enum Kind
    {
        Question,
        Reference,
        Answer,
        Annotation,
    };
    static constexpr int KindCount = 4;

    // Four fresh names in dir; isValid() is false when no file can be made there.
    ScratchDocuments(const QString& prefix, const QString& dir);
    ~ScratchDocuments();
    ScratchDocuments(const ScratchDocuments&) = delete;
    ScratchDocuments& operator=(const ScratchDocuments&) = delete;

    bool isValid() const;
    QString path(Kind kind) const { return m_paths[kind]; }

    // Writes a document into the file; an empty one (a document never written) becomes an empty
    // word-processor document. False when the file cannot be written.
    bool write(Kind kind, const QByteArray& docx) const;
    // The file's bytes; empty when it cannot be read.
    QByteArray read(Kind kind) const;
    // Deletes the four files.
    void remove() const;

    static QByteArray emptyDocument();
    // Writes bytes to path, readable by its owner only; false on failure.
    static bool writePrivate(const QString& path, const QByteArray& bytes);

private:
    QString m_paths[KindCount];
};

} // namespace korvo::grading
