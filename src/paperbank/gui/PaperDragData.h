#pragma once

#include <QList>
#include <QString>
#include <optional>

class QMimeData;

namespace korvo::paperbank {

// What is dragged onto the paper folder tree in moving mode: papers from the paper list, or a folder
// of the tree itself. A MIME type of its own keeps paper drags away from the question-bank tree.
struct PaperDragData
{
    enum class Origin
    {
        Papers, // ids are papers of sourceFolder
        Folder, // ids holds the dragged folder
    };

    Origin origin = Origin::Papers;
    int courseId = 0;
    int sourceFolder = 0;
    QList<int> ids;

    static QString mimeType();
    // A new MIME object for a drag (owned by the caller, usually handed to QDrag).
    QMimeData* toMimeData() const;
    // Nothing when mime holds no such data or it is malformed.
    static std::optional<PaperDragData> fromMimeData(const QMimeData* mime);
};

} // namespace korvo::paperbank
