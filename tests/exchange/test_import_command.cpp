// korvoctl import-word: the window's import from the command line, with its messages as lines and the
// exit status saying how far it got.
#include "ExchangeTestSupport.h"

#include "exchange/ImportTexts.h"
#include "korvoctl/Commands.h"

using namespace korvo;
using namespace korvo::exchange::test;
namespace T = korvo::exchange::ImportTexts;

namespace {

class ImportCommandTest : public ExchangeDbTest
{
protected:
    struct Result
    {
        int code;
        QStringList lines;
        QString err;
    };

    QString url()
    {
        const db::DbUrl& u = scratch().url();
        if (u.engine == db::Engine::SQLite)
            return QStringLiteral("sqlite:") + u.path;
        return QStringLiteral("postgresql://%1@%2:%3/%4").arg(u.user, u.host).arg(u.port).arg(u.database);
    }

    Result run(const QStringList& extra, const QString& fixture)
    {
        QStringList args = {
            QStringLiteral("import-word"), QStringLiteral("--db"),  url(),
            QStringLiteral("--course"),    QString::number(course), QStringLiteral("--catalogue"),
            QString::number(catalogue)};
        args << extra;
        if (!fixture.isEmpty())
            args << importFixture(fixture);
        QString out, err;
        QTextStream o(&out), e(&err);
        const int code = ctl::run(args, o, e);
        o.flush();
        e.flush();
        return {code, out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), err};
    }
};

TEST_P(ImportCommandTest, ExitStatusSaysHowFarTheImportGot)
{
    Result r = run({}, QStringLiteral("params.docx"));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines, QStringList{T::AnswerCountWrong});
    EXPECT_EQ(stored().size(), 6);
    EXPECT_EQ(stored()[1].nrText, QStringLiteral("下图中的元件是：\r"));

    catalogue = addCatalogue(QStringLiteral("letters"));
    r = run({QStringLiteral("--variant"), QStringLiteral("params")}, QStringLiteral("letters.docx"));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.lines, QStringList{T::SingleChoiceWrong});
    EXPECT_EQ(stored().size(), 3);

    catalogue = addCatalogue(QStringLiteral("plain"));
    r = run({QStringLiteral("--variant"), QStringLiteral("plain")}, QStringLiteral("plain.docx"));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(stored().size(), 2);

    // A catalogue with sub-catalogues is refused with the window's message.
    addCatalogue(QStringLiteral("child"), catalogue);
    r = run({}, QStringLiteral("params.docx"));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.lines, QStringList{T::HasSubCatalogues});
}

TEST_P(ImportCommandTest, BadArgumentsExitWithTwoAndImportNothing)
{
    const QStringList bad[] = {
        {QStringLiteral("--variant"), QStringLiteral("fancy")},
        {QStringLiteral("--colour"), QStringLiteral("red")},
        {QStringLiteral("--course")},
    };
    for (const QStringList& extra : bad) {
        const Result r = run(extra, QStringLiteral("params.docx"));
        EXPECT_EQ(r.code, 2) << extra.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.lines.isEmpty());
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("korvoctl import-word: ")));
    }
    EXPECT_EQ(run({}, QString()).code, 2); // no file
    EXPECT_EQ(run({}, QStringLiteral("no-such-file.docx")).code, 2);
    catalogue = 9999;
    EXPECT_EQ(run({}, QStringLiteral("params.docx")).code, 2); // no such catalogue
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT count(*) FROM ") + db::courseTable(db::CourseTable::Stid, course))
            .toInt(),
        0);
}

KORVO_DB_TEST_SUITE(ImportCommandTest);

} // namespace
