#include "ui/gui/CatalogueTreeItem.h"

namespace korvo::ui {

CatalogueTreeItem::CatalogueTreeItem(const db::TMyRec& rec) : QTreeWidgetItem(ItemType), m_rec(rec)
{
    setText(0, rec.Name);
}

db::TMyRec* CatalogueTreeItem::recordOf(QTreeWidgetItem* item)
{
    if (!item || item->type() != ItemType)
        return nullptr;
    return &static_cast<CatalogueTreeItem*>(item)->m_rec;
}

const db::TMyRec* CatalogueTreeItem::recordOf(const QTreeWidgetItem* item)
{
    if (!item || item->type() != ItemType)
        return nullptr;
    return &static_cast<const CatalogueTreeItem*>(item)->m_rec;
}

} // namespace korvo::ui
