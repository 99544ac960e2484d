#pragma once

#include <QString>
#include <QVector>

namespace korvo::db {

// The record of every catalogue tree node: the catalogue row and the user's rights on it.
struct TMyRec
{
    QString Name;
    int MuluId = 0;
    int ParentId = 0;
    // The access password; replaced in memory by PasswordGivenMarker once the user has given it.
    QString Pws;
    bool HasChild = false;
    bool CanView = false;   // right 5
    bool CanAdd = false;    // right 2
    bool CanModify = false; // right 4
    bool CanDelete = false; // right 3
    bool FullControl = false; // right 6

    static inline const QString PasswordGivenMarker = QStringLiteral("frimbast");
};

using CatalogueRights = QVector<TMyRec>;

} // namespace korvo::db
