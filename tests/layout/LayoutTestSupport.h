/*
 * Test helpers for layout tests that build a course's question and paper bank directly in the
 * database. `textDocument` turns a string into the stored bytes of a Word document, optionally
 * followed by a small table. `PaperBank` creates the schema and one course in its constructor,
 * then inserts question types, questions, paper folders, papers and paper-question links into that
 * course's tables. `addLinked` joins the steps: it builds the question and answer documents,
 * stores the question and links it into a paper. Every helper names its tables through `table()`,
 * so it relies on `course` having been set by the constructor.
 */
#pragma once

#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "word/DocumentBuilder.h"
#include "word/DocxPackage.h"

#include <QByteArray>
#include <QString>

namespace korvo::layout::test {

// A question or answer document as the question bank stores it: a paragraph of text, and a small
// table when asked.
inline QByteArray textDocument(const QString& text, bool withTable = false)
{
    // The document starts from an empty package. When a table is asked for, `typeParagraph` first
    // ends the text paragraph so the table follows it. Only two diagonal cells of the 2×2 table
    // get text: 甲 at row 0, column 0 and 乙 at row 1, column 1.
    word::DocxPackage doc = word::DocxPackage::createEmpty();
    word::DocumentBuilder b(doc);
    b.typeText(text);
    if (withTable) {
        b.typeParagraph();
        word::TableSpec shape;
        shape.rows = 2;
        shape.columns = 2;
        pugi::xml_node t = b.addTable(shape);
        word::DocumentBuilder::setCellText(t, 0, 0, QStringLiteral("甲"));
        word::DocumentBuilder::setCellText(t, 1, 1, QStringLiteral("乙"));
    }
    return doc.toBytes();
}

// A course with its paper bank, filled row by row as composition leaves it.
class PaperBank
{
public:
    // The order matters. `course` must be assigned before any `table()` call, because every course
    // table name is derived from it. The type table is emptied so that the only types are those
    // added with `addType`. One root catalogue is created, and every question from `addQuestion`
    // is filed under it.
    explicit PaperBank(db::Database& database) : db(database)
    {
        db::Schema::create(db);
        course = db::CourseStore(db).addCourse(QStringLiteral("排版课程"));
        db.exec(QStringLiteral("DELETE FROM ") + table(db::CourseTable::Tx));
        catalogue = int(db.insert(QStringLiteral("INSERT INTO ") + table(db::CourseTable::Mulu) +
                                      QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD) VALUES (?, 0, ?)"),
                                  {QStringLiteral("题库"), false}, QStringLiteral("MULU_ID")));
    }

    QString table(db::CourseTable kind) const { return db::courseTable(kind, course); }

    int addType(const QString& name, const QString& script, int pubOrder)
    {
        return int(db.insert(QStringLiteral("INSERT INTO ") + table(db::CourseTable::Tx) +
                                 QStringLiteral(" (TX_NAME, TX_PUB_ORDER, TX_SCRIPT) VALUES (?, ?, ?)"),
                             {name, pubOrder, script}, QStringLiteral("TX_ID")));
    }

    int addQuestion(int type, double score, const QByteArray& question, const QByteArray& answer)
    {
        return int(
            db.insert(QStringLiteral("INSERT INTO ") + table(db::CourseTable::Stid) +
                          QStringLiteral(" (MULU_ID, TX, FENZHI, ST_NR, ST_DA) VALUES (?, ?, ?, ?, ?)"),
                      {catalogue, type, score, question, answer}, QStringLiteral("ST_ID")));
    }

    int addFolder(const QString& name)
    {
        return int(db.insert(QStringLiteral("INSERT INTO ") + table(db::CourseTable::SjkMulu) +
                                 QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD) VALUES (?, 0, ?)"),
                             {name, false}, QStringLiteral("MULU_ID")));
    }

    // The `composed` flag is written into both `Changed` and `AutoOrHand`. The paper total is
    // fixed at 100, and `SJ_NR` is given fixed bytes rather than a generated document.
    int addPaper(const QString& name, bool composed = true, int folder = 1)
    {
        return int(db.insert(QStringLiteral("INSERT INTO ") + table(db::CourseTable::Sjk) +
                                 QStringLiteral(" (SJKMULU_ID, SJ_NAME, FENZHI, Changed, AutoOrHand, SJ_NR) "
                                                "VALUES (?, ?, 100, ?, ?, ?)"),
                             {folder, name, composed, composed, QByteArray("typed by hand")},
                             QStringLiteral("SJ_ID")));
    }

    // The link row copies the shared catalogue id. The type, order and score are passed separately
    // here rather than read from the question.
    void link(int paper, int question, int type, int pubOrder, double score)
    {
        db.exec(
            QStringLiteral("INSERT INTO ") + table(db::CourseTable::SjkSt) +
                QStringLiteral(" (Sj_id, St_id, mulu_id, TX, PubOrder, Fenzhi) VALUES (?, ?, ?, ?, ?, ?)"),
            {paper, question, catalogue, type, pubOrder, score});
    }

    // A question of the type with its text, linked into the paper.
    int addLinked(int paper, int type, int pubOrder, double score, const QString& text,
                  bool withTable = false)
    {
        // The answer document has the same text as the question, prefixed with 答, so a test can
        // tell answer from question.
        const int id = addQuestion(type, score, textDocument(text, withTable),
                                   textDocument(QStringLiteral("答") + text));
        link(paper, id, type, pubOrder, score);
        return id;
    }

    // A reference to the caller's database, so the `PaperBank` must not outlive it.
    db::Database& db;
    int course = 0;
    int catalogue = 0;
};

} // namespace korvo::layout::test
