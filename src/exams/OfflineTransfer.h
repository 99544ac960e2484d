#pragma once

#include "exams/CandidateStore.h"
#include "exams/OfflineStore.h"

#include <QString>
#include <functional>
#include <optional>

namespace korvo::exams {

// Moving an exam between the server and the offline store: downloading a started exam for answering
// offline ("下载用于脱机考试") and handing the local answers in ("递交服务器").
class OfflineTransfer
{
public:
    OfflineTransfer(CandidateStore& server, OfflineStore& local) : m_server(server), m_local(local) {}

    struct Result
    {
        bool ok = false;
        QString message;          // to say (also on success for the hand-in)
        bool closeWindow = false; // the hand-in came too late: the window closes after the message
    };
    // Told the number of questions fetched so far and their total.
    using Progress = std::function<void(int done, int total)>;

    // Downloads the exam chosen in the running-exam list: every question blank, without the key or the
    // reference answers; a copy downloaded before is replaced.
    Result download(const std::optional<ExamListing>& exam, const Progress& progress = {});
    // Hands in every local answer of the exam chosen in the local list; the local copy stays.
    Result handIn(const std::optional<OfflineExam>& exam);

    // "正在下载试题" + done + "/" + total + "，请等待..."
    static QString progressText(int done, int total);

    static inline const QString DownloadFailedText = QStringLiteral("下载试题出错！");
    static inline const QString NoPaperChosenText = QStringLiteral("请选择试卷！");
    static inline const QString TooLateText =
        QStringLiteral("递交时间已经超过考试规定时间，该试卷已经无法递交！请在本地删除！");
    static inline const QString HandInFailedText = QStringLiteral("递交失败！");
    static inline const QString HandedInText = QStringLiteral("递交成功！");

private:
    CandidateStore& m_server;
    OfflineStore& m_local;
};

} // namespace korvo::exams
