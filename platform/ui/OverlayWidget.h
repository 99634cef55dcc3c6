// What a client device context draws on a window. A dialog's device context is not clipped by
// its child controls, so the drawing lies on a transparent layer above them; invalidating an
// area of the window wipes that area of the layer, and the window's own painting shows again.
#pragma once

#include <QImage>
#include <QWidget>

namespace ui {

struct WindowData;

class OverlayWidget : public QWidget {
public:
    explicit OverlayWidget(QWidget* parent);
    // The layer of the window, made on first use; null without a widget.
    static OverlayWidget* For(WindowData* data);
    // The picture of the layer, kept at the window's size.
    QImage& Image();
    void Clear(const QRect& area);
    void ClearAll();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

} // namespace ui
