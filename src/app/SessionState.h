#pragma once

#include "db/CourseTables.h"
#include "db/TMyRec.h"

#include <QString>
#include <memory>

namespace korvo::app {

class Dialer;

// How the user left a bank window or the launcher.
enum ExitMode
{
    ExitProgram = 0,      // "完全退出"
    ExitChangeCourse = 1, // "退出更换课程"
    ExitChangeUser = 2,   // "退出更换用户"
    ExitNone = 10,
};

// The session of the one logged-in user, owned by the login window for the whole run.
struct SessionState
{
    // The user, set at login.
    int UserAccount = 0;
    QString UserName;
    QString AccountName;
    int DirectorAccount = NoDirector;
    bool IsRootDep = false;
    bool IsDirector = false;
    bool IsSpecialist = false;
    bool CanManageDep = false;
    bool CanInvigilate = false;
    bool CanGrade = false;
    bool CanQueryScores = false;

    static constexpr int NoDirector = -1111111111;

    // The chosen course.
    int CurCourseID = 0;
    bool QuestionModifyRight = false;
    bool QuestionAddRight = false;
    bool PaperModifyRight = false;
    bool PaperAddRight = false;
    QString MuluTable, StidTable, TxTable, NanduTable, ZhishiTable, ZhongyaoTable, SjkMuluTable, SjkTable,
        SjkStTable, DefaultTable;
    db::CatalogueRights CatalogueRights;
    int OpenBank = 0; // 0 none, 1 question bank, 2 paper bank

    // Connection and computer.
    QString ServerName;
    QString DbLogin;
    QString DbPassword;
    bool IsNTLogin = false;
    bool RequireTls = false;
    bool Connected = false;
    QString WebServerIP;
    QString WatchServerIP;
    QString LocalIP;
    bool AutoDialUp = false;
    QString DialUpEntry;
    std::shared_ptr<Dialer> dialer;

    // Files and folders.
    QString ProgramDir; // the writable data folder, with a trailing '/'
    QString TempDir;
    QString QuestionDocFile, QuestionMhtFile;
    QString AnswerDocFile, AnswerMhtFile;
    QString TempDocFile;
    QString LastRestoreDir;

    int ExitMode = ExitNone;

    // Makes courseId the current course and names its tables.
    void selectCourse(int courseId)
    {
        CurCourseID = courseId;
        using db::CourseTable;
        MuluTable = db::courseTable(CourseTable::Mulu, courseId);
        StidTable = db::courseTable(CourseTable::Stid, courseId);
        TxTable = db::courseTable(CourseTable::Tx, courseId);
        NanduTable = db::courseTable(CourseTable::Nandu, courseId);
        ZhishiTable = db::courseTable(CourseTable::Zhishi, courseId);
        ZhongyaoTable = db::courseTable(CourseTable::Zhongyao, courseId);
        SjkMuluTable = db::courseTable(CourseTable::SjkMulu, courseId);
        SjkTable = db::courseTable(CourseTable::Sjk, courseId);
        SjkStTable = db::courseTable(CourseTable::SjkSt, courseId);
        DefaultTable = db::courseTable(CourseTable::Default, courseId);
    }
};

} // namespace korvo::app
