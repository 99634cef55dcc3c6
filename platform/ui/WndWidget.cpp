#include "platform/ui/WndWidget.h"

namespace ui {

WndWidget::WndWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    // The window's own handlers paint every pixel (after erasing); Qt must not clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void WndWidget::paintEvent(QPaintEvent*) {}

} // namespace ui
