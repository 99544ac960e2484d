/*
 * Tree items that carry a catalogue record by value, tagged with their own item type so that
 * recordOf can tell them from plain items.
 */
#include "ui/gui/CatalogueTreeItem.h"

namespace korvo::ui {

CatalogueTreeItem::CatalogueTreeItem(const db::TMyRec& rec) : QTreeWidgetItem(ItemType), m_rec(rec)
{
    setText(0, rec.Name);
}

QTreeWidgetItem* CatalogueTreeItem::clone() const
{
    auto* copy = new CatalogueTreeItem(m_rec);
    // The base assignment copies column data and flags but not children, so each child is cloned
    // in turn and catalogue descendants keep their records.
    static_cast<QTreeWidgetItem&>(*copy) = *this; // texts, icons, check state, flags
    for (int i = 0; i < childCount(); ++i)
        copy->addChild(child(i)->clone());
    return copy;
}

db::TMyRec* CatalogueTreeItem::recordOf(QTreeWidgetItem* item)
{
    // The type check guards the static_cast; a null item or one of another kind gives nullptr.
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
