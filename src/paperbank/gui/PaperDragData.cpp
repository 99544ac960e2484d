/*
 * Packs a PaperDragData into a MIME object as compact JSON under its own type and reads it back.
 * fromMimeData accepts only what toMimeData could have written: a known origin and a non-empty
 * list of numeric ids.
 */
#include "paperbank/gui/PaperDragData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

namespace korvo::paperbank {

QString PaperDragData::mimeType()
{
    return QStringLiteral("application/x-korvo-paperbank-drag");
}

QMimeData* PaperDragData::toMimeData() const
{
    QJsonArray list;
    for (int id : ids)
        list.append(id);
    // The origin travels as the word papers or folder, and course and source travel as numbers, so
    // a receiver can refuse a drag from another course.
    const QJsonObject o{{QStringLiteral("origin"),
                         origin == Origin::Papers ? QStringLiteral("papers") : QStringLiteral("folder")},
                        {QStringLiteral("course"), courseId},
                        {QStringLiteral("source"), sourceFolder},
                        {QStringLiteral("ids"), list}};
    auto* mime = new QMimeData;
    mime->setData(mimeType(), QJsonDocument(o).toJson(QJsonDocument::Compact));
    return mime;
}

std::optional<PaperDragData> PaperDragData::fromMimeData(const QMimeData* mime)
{
    if (!mime || !mime->hasFormat(mimeType()))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(mime->data(mimeType()));
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    PaperDragData data;
    const QString origin = o.value(QStringLiteral("origin")).toString();
    if (origin == QLatin1String("papers"))
        data.origin = Origin::Papers;
    else if (origin == QLatin1String("folder"))
        data.origin = Origin::Folder;
    else
        return std::nullopt;
    // A missing course or source key reads as 0.
    data.courseId = o.value(QStringLiteral("course")).toInt();
    data.sourceFolder = o.value(QStringLiteral("source")).toInt();
    for (const QJsonValue& v : o.value(QStringLiteral("ids")).toArray()) {
        // One id that is not a number spoils the whole drag rather than being skipped.
        if (!v.isDouble())
            return std::nullopt;
        data.ids.push_back(v.toInt());
    }
    if (data.ids.isEmpty())
        return std::nullopt;
    return data;
}

} // namespace korvo::paperbank
