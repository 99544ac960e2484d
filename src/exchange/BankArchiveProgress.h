#pragma once

#include <QtGlobal>
#include <functional>

namespace korvo::exchange {

// How far an export or import has come, for a progress dialog or a command line.
struct BankArchiveProgress
{
    enum class Stage
    {
        ReadingQuestions, // export: questions written to the table file (done/total questions)
        Packing,          // export: the archive being written (done/total percent)
        Unpacking,        // import: the archive being unpacked (done/total percent)
        Checking,         // import: the table files being checked (done/total bytes)
        WritingQuestions, // import: questions written to the database (done/total questions)
    };

    Stage stage = Stage::ReadingQuestions;
    qint64 done = 0;
    qint64 total = 0;

    // The whole run on a scale of 0 to 1000: each stage has its share.
    int permille() const;

    // Called often during the run (the caller keeps its window painted from it).
    using Callback = std::function<void(const BankArchiveProgress&)>;
};

} // namespace korvo::exchange
