#pragma once

#include <QList>
#include <QString>
#include <optional>

class QMimeData;

namespace korvo::questionbank {

// What is dragged onto the question-bank catalogue tree: questions from the window's own list,
// questions found by the search window, or a catalogue of the tree itself. Carried as one MIME type
// so that a drop can tell the three apart without looking at the drag source.
struct QuestionDragData
{
    enum class Origin
    {
        QuestionList, // ids are questions of sourceCatalogue
        Search,       // ids are questions anywhere in the course
        Catalogue,    // ids holds the dragged catalogue
    };

    Origin origin = Origin::QuestionList;
    int courseId = 0;
    int sourceCatalogue = 0;
    QList<int> ids;

    static QString mimeType();
    // A new MIME object for a drag (owned by the caller, usually handed to QDrag).
    QMimeData* toMimeData() const;
    // nothing when mime holds no such data or it is malformed.
    static std::optional<QuestionDragData> fromMimeData(const QMimeData* mime);
};

} // namespace korvo::questionbank
