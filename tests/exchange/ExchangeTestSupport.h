/*
 * Shared helpers for the exchange tests: fixture paths, file hashes, dialog message texts,
 * document unit texts and element counts. ExchangeDbTest creates the schema, a course and one
 * catalogue in SetUp, in that order. It can then add catalogues and question types and read
 * question rows back into StoredQuestion for comparison.
 */
#pragma once

#include "TestDatabase.h"

#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/Schema.h"
#include "word/BodyUnits.h"
#include "word/DocxPackage.h"
#include "ui/ScriptedDialogs.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

namespace korvo::exchange::test {

inline QString importFixture(const QString& name)
{
    // KORVO_SOURCE_DIR is pasted in at compile time, so the fixture path does not depend on the
    // working directory.
    return QStringLiteral(KORVO_SOURCE_DIR "/tests/fixtures/import/") + name;
}

inline QByteArray fileHash(const QString& path)
{
    // A file that fails to open yields empty read data, so it hashes as zero bytes under SHA-256.
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The texts of the message boxes shown, in order (file dialogs left out).
inline QStringList messages(const ui::ScriptedDialogs& dialogs)
{
    QStringList out;
    for (const auto& s : dialogs.shown())
        if (s.kind == QLatin1String("message"))
            out << s.text;
    return out;
}

// The texts of a document's units, without their paragraph marks.
inline QStringList unitTexts(word::DocxPackage& doc)
{
    QStringList out;
    for (pugi::xml_node n : word::BodyUnits::units(doc.body())) {
        QString t = word::BodyUnits::text(n);
        // A unit's text ends with a carriage return for its paragraph mark, which is removed here
        // so the tests can compare against bare strings.
        if (t.endsWith(QLatin1Char('\r')))
            t.chop(1);
        out << t;
    }
    return out;
}

inline int countElements(pugi::xml_node node, const char* name)
{
    // The ".//" XPath prefix counts matching elements at any depth below the node, so for example
    // countElements(body, "w:tbl") also counts nested tables.
    return int(node.select_nodes((std::string(".//") + name).c_str()).size());
}

// A stored question row, as the tests look at it.
struct StoredQuestion
{
    int id = 0;
    int mulu = 0;
    int tx = 0, nandu = 0, zhishi = 0, zhongyao = 0, answerCount = 0;
    double score = 0;
    int timeLimit = 0;
    // torf stays a QVariant so that a NULL stays distinct from false, and letters holds columns A
    // through F in that order.
    QVariant torf;
    QList<QVariant> letters;
    QByteArray questionDocx, answerDocx, questionWeb, answerWeb;
    QString nrText, questionPlain, answerPlain;
    bool hasModifyTime = false;

    QString letterString() const
    {
        // Index i maps to the letter 'A' + i, so flags true at positions 0 and 3 give "AD".
        QString s;
        for (int i = 0; i < letters.size(); ++i)
            if (letters[i].toBool())
                s += QChar('A' + i);
        return s;
    }
};

// A course with its default parameters (8 question types, difficulties 1-5, 7 ability levels,
// 9 degrees) and one leaf catalogue; dialogs are scripted.
class ExchangeDbTest : public korvo::test::DbTest
{
protected:
    void SetUp() override
    {
        // The order matters: the base setup supplies the database, initSchema creates the tables,
        // and only then can the course and its catalogue tables be filled.
        DbTest::SetUp();
        initSchema();
        course = db::CourseStore(db()).addCourse(QStringLiteral("电工"));
        catalogue = addCatalogue(QStringLiteral("第一章"));
    }

    int addCatalogue(const QString& name, int parent = 0)
    {
        const QString mulu = db::courseTable(db::CourseTable::Mulu, course);
        // The new row is inserted with CHILD false, and its generated MULU_ID is returned.
        const int id = int(db().insert(QStringLiteral("INSERT INTO ") + mulu +
                                           QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD) VALUES (?, ?, ?)"),
                                       {name, parent, false}, QStringLiteral("MULU_ID")));
        // When the new catalogue has a parent, that parent's CHILD flag is set true afterwards, so
        // an id of 0 means top level and touches no other row.
        if (parent)
            db().exec(QStringLiteral("UPDATE ") + mulu + QStringLiteral(" SET CHILD = ? WHERE MULU_ID = ?"),
                      {true, parent});
        return id;
    }

    void addQuestionTypes(int upTo)
    {
        const QString tx = db::courseTable(db::CourseTable::Tx, course);
        // Rows are added one at a time until the table holds upTo rows: with 8 rows, upTo 12 adds
        // 4, and a table that already has upTo or more rows is left alone.
        while (db().scalar(QStringLiteral("SELECT count(*) FROM ") + tx).toInt() < upTo)
            db().exec(QStringLiteral("INSERT INTO ") + tx + QStringLiteral(" (TX_NAME) VALUES (?)"),
                      {QStringLiteral("题型")});
    }

    QList<StoredQuestion> stored(int mulu = 0)
    {
        // A mulu of 0 selects the test's own catalogue, and rows come back in ST_ID order.
        QList<StoredQuestion> out;
        QSqlQuery q = db().exec(
            QStringLiteral(
                "SELECT ST_ID, MULU_ID, TX, NANDU, ZHISHI, ZHONGYAO, ANSWERCOUNT, FENZHI, TIMEOVER, "
                "TORFANSWER, A, B, C, D, E, F, ST_NR, ST_DA, NrWeb, DaWeb, NrText, NrPlain, DaPlain, "
                "MODIFYTIME FROM ") +
                db::courseTable(db::CourseTable::Stid, course) +
                QStringLiteral(" WHERE MULU_ID = ? ORDER BY ST_ID"),
            {mulu ? mulu : catalogue});
        while (q.next()) {
            StoredQuestion s;
            s.id = q.value(0).toInt();
            s.mulu = q.value(1).toInt();
            s.tx = q.value(2).toInt();
            s.nandu = q.value(3).toInt();
            s.zhishi = q.value(4).toInt();
            s.zhongyao = q.value(5).toInt();
            s.answerCount = q.value(6).toInt();
            s.score = q.value(7).toDouble();
            s.timeLimit = q.value(8).toInt();
            s.torf = q.value(9);
            // Result columns 10 to 15 are A to F, read in order into letters.
            for (int i = 10; i < 16; ++i)
                s.letters << q.value(i);
            s.questionDocx = q.value(16).toByteArray();
            s.answerDocx = q.value(17).toByteArray();
            s.questionWeb = q.value(18).toByteArray();
            s.answerWeb = q.value(19).toByteArray();
            s.nrText = q.value(20).toString();
            s.questionPlain = q.value(21).toString();
            s.answerPlain = q.value(22).toString();
            // Only the presence of MODIFYTIME is kept, because its value depends on when the row
            // was written.
            s.hasModifyTime = !q.value(23).isNull();
            out << s;
        }
        return out;
    }

    int course = 0;
    int catalogue = 0;
    ui::ScriptedDialogs dialogs;
};

} // namespace korvo::exchange::test
