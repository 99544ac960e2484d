#include "exchange/BankArchiveProgress.h"

namespace korvo::exchange {

int BankArchiveProgress::permille() const
{
    // Start and width of each stage: reading rows and writing them dominate the two runs.
    int start = 0;
    int width = 1000;
    switch (stage) {
    case Stage::ReadingQuestions:
        start = 0, width = 600;
        break;
    case Stage::Packing:
        start = 600, width = 400;
        break;
    case Stage::Unpacking:
        start = 0, width = 200;
        break;
    case Stage::Checking:
        start = 200, width = 100;
        break;
    case Stage::WritingQuestions:
        start = 300, width = 700;
        break;
    }
    if (total <= 0)
        return start;
    return start + int(qBound<qint64>(0, done, total) * width / total);
}

} // namespace korvo::exchange
