/*
 * Reads, adds and renames the rows of the global paper-type table LXSJShortCut_Lei, each write in
 * its own transaction.
 */
#include "paperbank/PaperTypeStore.h"

#include "db/Database.h"
#include "db/Transaction.h"

namespace korvo::paperbank {

QVector<PaperType> PaperTypeStore::types()
{
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT SJSHORTCUTLEI_ID, LEINAME FROM LXSJShortCut_Lei ORDER BY SJSHORTCUTLEI_ID"));
    QVector<PaperType> result;
    while (q.next())
        result.push_back({q.value(0).toInt(), q.value(1).toString()});
    return result;
}

int PaperTypeStore::add(const QString& name)
{
    db::Transaction tx(m_db);
    // The third argument names the key column whose generated value is returned as the new id.
    const int id = int(m_db.insert(QStringLiteral("INSERT INTO LXSJShortCut_Lei (LEINAME) VALUES (?)"),
                                   {name}, QStringLiteral("SJSHORTCUTLEI_ID")));
    tx.commit();
    return id;
}

bool PaperTypeStore::rename(int id, const QString& name)
{
    db::Transaction tx(m_db);
    // No affected row means the id is gone; the transaction is then left uncommitted and false
    // returned.
    if (m_db.exec(QStringLiteral("UPDATE LXSJShortCut_Lei SET LEINAME = ? WHERE SJSHORTCUTLEI_ID = ?"),
                  {name, id})
            .numRowsAffected() < 1)
        return false;
    tx.commit();
    return true;
}

} // namespace korvo::paperbank
