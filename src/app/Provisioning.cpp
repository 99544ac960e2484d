/*
 * Fills a new database. init creates the schema, the super users' department and the administrator
 * in one transaction, and refuses an empty password or a database that already has a schema. demo
 * adds a sample course with catalogues, question types, a department and three users. It returns
 * their generated clear-text passwords beside their logins, in the same order. setDemoScores sets
 * the score and answer time of a course's questions by question type.
 */
#include "app/Provisioning.h"

#include "app/PasswordHasher.h"
#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "db/UserStore.h"

#include <QRandomGenerator>

namespace korvo::app::Provisioning {

void init(db::Database& db, const QString& adminPassword)
{
    if (adminPassword.isEmpty())
        throw db::DbError(QStringLiteral("the administrator password must not be empty"));
    if (db::Schema::state(db) != db::Schema::State::Empty)
        throw db::DbError(QStringLiteral("the database already has a schema"));
    db::UserRow admin;
    admin.account = 0;
    admin.accountName = AdminLogin;
    admin.name = QStringLiteral("系统管理员");
    admin.passwordHash = PasswordHasher::hash(adminPassword);
    admin.department = 1;
    admin.invigilate = admin.grade = admin.queryScores = true;

    // Schema, department and administrator together: a database without its administrator could
    // neither be used nor initialised again.
    db::Transaction tx(db);
    db::Schema::createInTransaction(db);
    // Department 1 is the super users' department.
    db.exec(
        QStringLiteral(
            "INSERT INTO STUDENT_DEP (mulu_id, mulu_name, ID_Parent, child, pws) VALUES (1, ?, 0, ?, '')"),
        {QStringLiteral("系统管理"), false});
    // Inserting mulu_id 1 explicitly does not advance PostgreSQL's serial sequence; setting the
    // sequence to 1 makes the next department get 2 instead of colliding with 1.
    if (db.engine() == db::Engine::PostgreSQL)
        db.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('student_dep', 'mulu_id'), 1)"));
    db::UserStore(db).addUser(admin);
    tx.commit();
}

namespace {

// The demo's question types, in the order a printed paper lists them, with the score and answer time
// (minutes) its questions get.
struct DemoType
{
    const char* name;
    double score;
    int minutes;
};
// Array order is the print order: addFillInType numbers TX_PUB_ORDER from 1 to 9 by position here,
// and setDemoScores applies each row's score and minutes by name.
const DemoType DemoTypes[] = {{"判断题", 1, 1},   {"单项选择题", 1, 1}, {"多项选择题", 2, 2},
                              {"填空题", 2, 2},   {"简答题", 5, 5},     {"计算题", 10, 10},
                              {"绘图题", 10, 10}, {"论述题", 15, 15},   {"技能题", 10, 10}};

// The sample documents write fill-in questions as type 9: the type after the eight every course has.
constexpr int FillInType = 9;

void addFillInType(db::Database& db, int courseId)
{
    const QString tx = db::courseTable(db::CourseTable::Tx, courseId);
    // Expects the new course to hold eight types already, so this must be the course's first added
    // type for it to get id 9; any other id throws.
    const qint64 id = db.insert(QStringLiteral("INSERT INTO ") + tx +
                                    QStringLiteral(" (TX_NAME, TX_PUB_ORDER) VALUES (?, 0)"),
                                {QStringLiteral("填空题")}, QStringLiteral("TX_ID"));
    if (id != FillInType)
        throw db::DbError(
            QStringLiteral("the demo course's fill-in type got id %1 instead of %2").arg(id).arg(FillInType));
    int order = 0;
    // Types are matched by TX_NAME, so a listed name that is missing from the course's type table
    // updates nothing.
    for (const DemoType& t : DemoTypes)
        db.exec(QStringLiteral("UPDATE ") + tx + QStringLiteral(" SET TX_PUB_ORDER = ? WHERE TX_NAME = ?"),
                {++order, QString::fromUtf8(t.name)});
}

QString demoPassword()
{
    // Letters and digits that cannot be mistaken for one another when read off a screen.
    static const QString alphabet = QStringLiteral("abcdefghijkmnpqrstuvwxyzACDEFGHJKLMNPQRTUVWXY34679");
    QString password;
    for (int i = 0; i < DemoPasswordLength; ++i)
        password += alphabet.at(int(QRandomGenerator::system()->bounded(quint32(alphabet.size()))));
    return password;
}

} // namespace

DemoSummary demo(db::Database& db)
{
    DemoSummary summary;
    // Each user's own password, hashed before the transaction begins (hashing takes a while).
    QStringList hashes;
    // Three passwords, for the teacher, the author and the student in that order, matching
    // summary.logins below.
    for (int i = 0; i < 3; ++i) {
        summary.passwords << demoPassword();
        hashes << PasswordHasher::hash(summary.passwords.last());
    }

    db::Transaction tx(db);
    summary.courseId = db::CourseStore(db).createCourse(QStringLiteral("电工基础"));
    const int c = summary.courseId;
    const QString mulu = db::courseTable(db::CourseTable::Mulu, c);
    // Inserts a catalogue entry without children and, for a non-top entry, marks its parent as
    // having children; parent 0 means top level.
    auto addCatalogue = [&](const QString& name, int parent) {
        const int id = int(db.insert(QStringLiteral("INSERT INTO ") + mulu +
                                         QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES (?, ?, ?, '')"),
                                     {name, parent, false}, QStringLiteral("MULU_ID")));
        if (parent != 0)
            db.exec(QStringLiteral("UPDATE ") + mulu + QStringLiteral(" SET CHILD = ? WHERE MULU_ID = ?"), {true, parent});
        return id;
    };
    const int ch1 = addCatalogue(QStringLiteral("第一章 直流电路"), 0);
    const int s11 = addCatalogue(QStringLiteral("第一节 电路的基本概念"), ch1);
    const int s12 = addCatalogue(QStringLiteral("第二节 欧姆定律"), ch1);
    const int ch2 = addCatalogue(QStringLiteral("第二章 交流电路"), 0);
    const int s21 = addCatalogue(QStringLiteral("第一节 正弦交流电"), ch2);
    const int ch3 = addCatalogue(QStringLiteral("第三章 安全用电"), 0);
    // Pairs catalogue ids with sample document names; chapter 3 has no sections, so its file is
    // linked to the chapter itself.
    summary.samples = {{s11, QStringLiteral("circuit-basics.docx")},
                       {s12, QStringLiteral("ohms-law.docx")},
                       {s21, QStringLiteral("ac-circuits.docx")},
                       {ch3, QStringLiteral("electrical-safety.docx")}};
    addFillInType(db, c);

    db::UserStore users(db);
    const int dep = users.addDepartment(QStringLiteral("培训中心"), 0);

    db::UserRow teacher;
    teacher.account = 1001;
    teacher.accountName = QStringLiteral("teacher");
    teacher.name = QStringLiteral("王老师");
    teacher.passwordHash = hashes[0];
    teacher.department = dep;
    teacher.invigilate = teacher.grade = teacher.queryScores = true;
    users.addUser(teacher);
    // The teacher gets the first and third of the four course flags, and the author below gets
    // only the second.
    users.setCourseRights(teacher.account, c, {true, false, true, false});
    for (int m : {ch1, s11, s12, ch2, s21, ch3})
        users.grantAllCatalogueRights(teacher.account, c, m);

    db::UserRow author;
    author.account = 1002;
    author.accountName = QStringLiteral("author");
    author.name = QStringLiteral("李编辑");
    author.passwordHash = hashes[1];
    author.department = dep;
    users.addUser(author);
    users.setCourseRights(author.account, c, {false, true, false, false});
    // Catalogue rights are granted entry by entry, so the author reaches only chapter 1 and its
    // two sections.
    for (int m : {ch1, s11, s12})
        users.grantAllCatalogueRights(author.account, c, m);

    db::UserRow student;
    student.account = 2001;
    student.accountName = QStringLiteral("student");
    student.name = QStringLiteral("张学员");
    student.passwordHash = hashes[2];
    student.department = dep;
    users.addUser(student);

    tx.commit();
    // Filled after the commit, in the order the passwords were made.
    summary.logins = {teacher.accountName, author.accountName, student.accountName};
    return summary;
}

void setDemoScores(db::Database& db, int courseId)
{
    const QString tx = db::courseTable(db::CourseTable::Tx, courseId);
    const QString stid = db::courseTable(db::CourseTable::Stid, courseId);
    db::Transaction transaction(db);
    // Each question gets the score and minutes of the type its TX column names, e.g. a 计算题
    // question gets 10 points and 10 minutes.
    for (const DemoType& t : DemoTypes)
        db.exec(QStringLiteral("UPDATE ") + stid +
                    QStringLiteral(" SET FENZHI = ?, TIMEOVER = ? WHERE TX IN (SELECT TX_ID FROM ") + tx +
                    QStringLiteral(" WHERE TX_NAME = ?)"),
                {t.score, t.minutes, QString::fromUtf8(t.name)});
    transaction.commit();
}

} // namespace korvo::app::Provisioning
