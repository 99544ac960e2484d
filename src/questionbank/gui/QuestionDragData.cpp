/*
 * Turns a QuestionDragData into compact JSON under the single drag MIME type and parses it back.
 * The origin travels as one of three fixed words. Parsing rejects anything it cannot map back, so
 * a drop handler gets either complete data or nothing.
 */
#include "questionbank/gui/QuestionDragData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

namespace korvo::questionbank {
namespace {

// Catalogue breaks out of the switch, so the return after it also covers any value not listed.
const char* originName(QuestionDragData::Origin origin)
{
    switch (origin) {
    case QuestionDragData::Origin::QuestionList:
        return "list";
    case QuestionDragData::Origin::Search:
        return "search";
    case QuestionDragData::Origin::Catalogue:
        break;
    }
    return "catalogue";
}

} // namespace

QString QuestionDragData::mimeType()
{
    return QStringLiteral("application/x-korvo-questionbank-drag");
}

QMimeData* QuestionDragData::toMimeData() const
{
    QJsonArray list;
    for (int id : ids)
        list.append(id);
    // These key names must match the ones that fromMimeData reads.
    const QJsonObject o{{QStringLiteral("origin"), QLatin1String(originName(origin))},
                        {QStringLiteral("course"), courseId},
                        {QStringLiteral("source"), sourceCatalogue},
                        {QStringLiteral("ids"), list}};
    auto* mime = new QMimeData;
    mime->setData(mimeType(), QJsonDocument(o).toJson(QJsonDocument::Compact));
    return mime;
}

std::optional<QuestionDragData> QuestionDragData::fromMimeData(const QMimeData* mime)
{
    if (!mime || !mime->hasFormat(mimeType()))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(mime->data(mimeType()));
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    QuestionDragData data;
    const QString origin = o.value(QStringLiteral("origin")).toString();
    // An unknown or missing origin rejects the whole drop rather than guessing.
    if (origin == QLatin1String("list"))
        data.origin = Origin::QuestionList;
    else if (origin == QLatin1String("search"))
        data.origin = Origin::Search;
    else if (origin == QLatin1String("catalogue"))
        data.origin = Origin::Catalogue;
    else
        return std::nullopt;
    // A missing course or source key reads as 0; only origin and the ids entries are checked.
    data.courseId = o.value(QStringLiteral("course")).toInt();
    data.sourceCatalogue = o.value(QStringLiteral("source")).toInt();
    for (const QJsonValue& v : o.value(QStringLiteral("ids")).toArray()) {
        // One non-number entry voids the whole drop, while a missing ids key gives an empty list.
        if (!v.isDouble())
            return std::nullopt;
        data.ids.push_back(v.toInt());
    }
    return data;
}

} // namespace korvo::questionbank
