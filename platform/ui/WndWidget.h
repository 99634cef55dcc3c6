// The widget of a window of the layer's own class (custom windows, dialogs, pages): it draws
// nothing itself; its handlers paint it through device contexts.
#pragma once

#include <QWidget>

namespace ui {

class WndWidget : public QWidget {
public:
    explicit WndWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ui
