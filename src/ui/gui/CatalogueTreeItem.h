#pragma once

#include "db/TMyRec.h"

#include <QTreeWidgetItem>

namespace korvo::ui {

// A catalogue tree node. The item owns its catalogue record, which goes with it when the item is
// deleted (or when the tree widget is destroyed).
class CatalogueTreeItem : public QTreeWidgetItem
{
public:
    static constexpr int ItemType = QTreeWidgetItem::UserType + 16;

    explicit CatalogueTreeItem(const db::TMyRec& rec);

    // A copy of the item and its descendants, records included (the base class would drop them).
    QTreeWidgetItem* clone() const override;

    db::TMyRec& rec() { return m_rec; }
    const db::TMyRec& rec() const { return m_rec; }

    // The record of a catalogue item; nullptr for items of other kinds.
    static db::TMyRec* recordOf(QTreeWidgetItem* item);
    static const db::TMyRec* recordOf(const QTreeWidgetItem* item);

private:
    db::TMyRec m_rec;
};

} // namespace korvo::ui
