/*
 * Keeps a transparent picture above a window's children and paints it over them. For finds or
 * makes the layer and brings it to the window's size and to the top; drawing then goes into the
 * QImage that Image returns, and paintEvent copies the exposed part to the screen. Image does not
 * schedule a repaint, while the clearing calls do.
 */
#include "platform/ui/OverlayWidget.h"

#include "platform/ui/WindowData.h"

#include <QPaintEvent>
#include <QPainter>

namespace ui {

OverlayWidget::OverlayWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

OverlayWidget* OverlayWidget::For(WindowData* data) {
    if (!data || !data->widget)
        return nullptr;
    if (!data->overlay) {
        auto* overlay = new OverlayWidget(data->widget);
        overlay->setGeometry(data->widget->rect());
        overlay->show();
        data->overlay = overlay;
    }
    OverlayWidget* overlay = data->overlay.data();
    if (overlay->geometry() != data->widget->rect())
        overlay->setGeometry(data->widget->rect());
    overlay->raise();
    return overlay;
}

QImage& OverlayWidget::Image() {
    const QSize size = parentWidget() ? parentWidget()->size() : this->size();
    if (m_image.size() != size) {
        // At least 1 by 1, since a QPainter cannot open on an empty image. The old picture is
        // copied to the top left corner, so a smaller window cuts off what lies beyond its edge.
        QImage grown(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        grown.fill(Qt::transparent);
        if (!m_image.isNull()) {
            QPainter p(&grown);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, m_image);
        }
        m_image = grown;
    }
    return m_image;
}

void OverlayWidget::Clear(const QRect& area) {
    if (m_image.isNull())
        return;
    QPainter p(&m_image);
    // Source mode overwrites the pixels; with the default blending a transparent fill would change
    // nothing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(area, Qt::transparent);
    p.end();
    update(area);
}

void OverlayWidget::ClearAll() {
    if (!m_image.isNull())
        m_image.fill(Qt::transparent);
    update();
}

void OverlayWidget::paintEvent(QPaintEvent* event) {
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setClipRegion(event->region());
    p.drawImage(0, 0, m_image);
}

} // namespace ui
