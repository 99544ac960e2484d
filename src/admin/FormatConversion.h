#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace korvo::db {
class Database;
}

namespace korvo::admin {

// "格式转换": gives every question of every course that has no NrText yet (questions of banks from
// before the column) the texts and web copies the question bank keeps beside its documents: NrText
// (the first paragraph, cut to 100 characters), NrWeb and DaWeb (the MHTML copies) and the plain texts
// NrPlain and DaPlain that the full-text search reads. The document engine does the work; no word
// processor is needed. Questions are written in batches, each in one transaction; a question that was
// saved meanwhile is left as it is, so a stopped run loses nothing and a second run does only the
// questions still without NrText.
class FormatConversion
{
public:
    // Called after each question with the questions done and the total; false stops the run after the
    // batch at hand.
    using Progress = std::function<bool(int done, int total)>;

    struct Outcome
    {
        int total = 0;      // questions without NrText when the run began
        int converted = 0;  // written
        int unreadable = 0; // documents the engine could not read (a legacy .doc, a damaged file): left as
                            // they are, tried again by the next run
        bool stopped = false;
    };

    struct Texts
    {
        QString nrText, nrPlain, daPlain;
        QByteArray nrWeb, daWeb;
    };

    explicit FormatConversion(db::Database& db) : m_db(db) {}

    // Questions without NrText, over every course.
    int pending();
    Outcome run(const Progress& progress = {});

    // The stored texts of one question's documents (an empty document for an empty column); throws
    // WordError when a document cannot be read.
    static Texts convert(const QByteArray& question, const QByteArray& answer);

    static constexpr int BatchSize = 50;

private:
    db::Database& m_db;
};

} // namespace korvo::admin
