// Saves answers into an offline store in a loop until it is killed, writing "index row letters" to its
// output after each save returned. Used by the offline store's crash test.
//   offline_saver OFFLINE-FOLDER ROWS    (exam 7, account 1, answer rows 101 … 100 + ROWS)
#include "exams/OfflineStore.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    korvo::exams::OfflineStore store(QString::fromLocal8Bit(argv[1]));
    if (!store.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(store.error()));
        return 1;
    }
    const int rows = std::atoi(argv[2]);
    for (int i = 0;; ++i) {
        korvo::exams::CandidateAnswer a;
        a.answerRowId = 101 + i % rows;
        a.questionId = 1 + i % rows;
        a.type = 3;
        const int bits = i % 63 + 1;
        for (int letter = 0; letter < 6; ++letter)
            a.chosen[letter] = (bits >> letter) & 1;
        if (!store.save(7, 1, a)) {
            std::fprintf(stderr, "%s\n", qPrintable(store.error()));
            return 1;
        }
        std::printf("%d %lld %d\n", i, static_cast<long long>(a.answerRowId), bits);
        std::fflush(stdout);
    }
}
