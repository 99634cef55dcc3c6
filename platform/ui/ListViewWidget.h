// The widget of a report list: a tree widget without branches, whose rows an owner may draw.
#pragma once

#include "platform/ui/EventBridge.h"

#include <QTreeWidget>

namespace ui {

// Data of a row kept in its first cell.
inline constexpr int kListDataRole = Qt::UserRole + 1;
inline constexpr int kListImageRole = Qt::UserRole + 2;
inline constexpr int kListStateImageRole = Qt::UserRole + 3;
inline constexpr int kListOverlayRole = Qt::UserRole + 4;
inline constexpr int kListDropRole = Qt::UserRole + 5;

class ListViewWidget : public QTreeWidget {
public:
    explicit ListViewWidget(QWidget* parent) : QTreeWidget(parent) {}
    HWND hwnd = nullptr;
    // With the info-tip style a row whose text the view cuts off shows its whole text in a tip.
    bool infoTips = false;
    // Offset of the row area from the client origin (the header's height).
    QPoint RowOffset() const { return viewport()->pos() - ui::EventBridge::ClientOrigin(this); }

protected:
    bool viewportEvent(QEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
};

} // namespace ui
