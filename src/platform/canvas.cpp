/*
 * Draws on a QImage the way the class library's canvas does and shows that image in a control.
 * TImage owns the picture, and its TCanvas keeps a pointer to it. Drawing calls do nothing on a
 * null picture, and single pixels outside it are skipped. LineTo and TextOut move the pen, and
 * MoveTo only sets it. The control paints the picture and passes mouse events on in its pixels.
 */
#include "platform/canvas.h"

#include <QFontMetrics>
#include <algorithm>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QBitmap>

namespace vcl {

QColor ColorFromBgr(unsigned bgr)
{
    // 255 (0x0000FF) gives red 255, green 0, blue 0, and 0xFF0000 gives pure blue.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

void TCanvas::LineTo(int x, int y)
{
    // A segment of zero length draws nothing, but the pen position is still set below.
    if (!image_->isNull() && !(x == penX_ && y == penY_)) {
        if (penWidth <= 1) {
            // Bresenham, end point left out: the next segment starts there, so
            // each joint of a polyline is drawn once.
            int x0 = penX_, y0 = penY_;
            // Trace from (0,0) to (3,1): dx=3, dy=-1 and err=2. The loop sets (0,0), (1,0) and
            // (2,1), then stops on (3,1) without drawing it.
            const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
            const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
            int err = dx + dy;
            const QRgb rgb = penColor.rgb();
            const bool dotted = penStyle == Qt::DotLine;
            for (int step = 0; !(x0 == x && y0 == y); ++step) {
                // Points off the image are stepped over without being drawn, so the line is
                // clipped.
                if (image_->valid(x0, y0) && (!dotted || step % 2 == 0)) image_->setPixel(x0, y0, rgb);
                const int e2 = 2 * err;
                if (e2 >= dy) { err += dy; x0 += sx; }
                if (e2 <= dx) { err += dx; y0 += sy; }
            }
        } else {
            QPainter p(image_);
            p.setPen(QPen(penColor, penWidth, penStyle, Qt::RoundCap));
            p.drawLine(QPoint(penX_, penY_), QPoint(x, y));
        }
    }
    penX_ = x;
    penY_ = y;
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (image_->isNull()) return;
    QPainter p(image_);
    // The fill covers x1 to x2-1. A one-pixel outline of the rectangle ending at x2-2 lands on the
    // same edge pixels, so (0,0,10,10) fills and outlines pixels 0 to 9.
    p.fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), brushColor);
    p.setPen(QPen(penColor, penWidth));
    p.drawRect(QRect(QPoint(x1, y1), QPoint(x2 - 2, y2 - 2)));
}

void TCanvas::FillRect(int x1, int y1, int x2, int y2)
{
    if (image_->isNull()) return;
    QPainter p(image_);
    p.fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), brushColor);
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    if (image_->isNull()) return;
    QPainter p(image_);
    p.setFont(font);
    const QFontMetrics fm(font);
    const QRect box(x, y, fm.horizontalAdvance(text), fm.height());
    // The text's box is filled with the brush colour first, so the text hides whatever was under
    // it.
    p.fillRect(box, brushColor);
    p.setPen(Qt::black);
    p.drawText(x, y + fm.ascent(), text);
    penX_ = x + fm.horizontalAdvance(text);
    penY_ = y;
    if (OnTextOut) OnTextOut(box, text);
}

void TCanvas::TextOutInside(int x, int y, const QString& text)
{
    const QFontMetrics fm(font);
    // Image 100 wide and text 30 wide: x=90 becomes 70. Text wider than the image starts at 0.
    x = std::max(0, std::min(x, image_->width() - fm.horizontalAdvance(text)));
    y = std::max(0, std::min(y, image_->height() - fm.height()));
    TextOut(x, y, text);
}

int TCanvas::TextWidth(const QString& text) const { return QFontMetrics(font).horizontalAdvance(text); }
int TCanvas::TextHeight(const QString&) const { return QFontMetrics(font).height(); }

QColor TCanvas::Pixel(int x, int y) const
{
    if (!image_->valid(x, y)) return QColor();
    return image_->pixelColor(x, y);
}

void TCanvas::SetPixel(int x, int y, QColor c)
{
    if (image_->valid(x, y)) image_->setPixelColor(x, y, c);
}

TImage::TImage(QWidget* parent) : QLabel(parent), canvas_(&image_)
{
    setMouseTracking(true);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(10);
    canvas_.font = f;
}

void TImage::SetBounds(int x, int y, int w, int h)
{
    setGeometry(x, y, w, h);
    // The picture is kept when the size is unchanged. A new size gives a white picture and loses
    // the old drawing.
    if (image_.width() != w || image_.height() != h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::white);
        image_.swap(img);
    }
}

void TImage::Invalidate() { update(); }

void TImage::SetTransparent(bool on)
{
    transparent_ = on;
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (transparent_ && !image_.isNull()) {
        QPixmap pixmap = QPixmap::fromImage(image_);
        // The colour of the bottom-left pixel is masked out wherever it occurs.
        pixmap.setMask(pixmap.createMaskFromColor(image_.pixelColor(0, image_.height() - 1), Qt::MaskInColor));
        p.drawPixmap(0, 0, pixmap);
        return;
    }
    p.drawImage(0, 0, image_);
}

static int ButtonOf(QMouseEvent* e)
{
    switch (e->button()) {
    // The left and other buttons give 0, right gives 1 and middle gives 2.
    case Qt::RightButton: return 1;
    case Qt::MiddleButton: return 2;
    default: return 0;
    }
}

void TImage::mousePressEvent(QMouseEvent* e)
{
    if (OnMouseDown) OnMouseDown(ButtonOf(e), int(e->position().x()), int(e->position().y()));
}

void TImage::mouseMoveEvent(QMouseEvent* e)
{
    if (OnMouseMove) OnMouseMove(int(e->position().x()), int(e->position().y()));
}

void TImage::mouseReleaseEvent(QMouseEvent* e)
{
    if (OnMouseUp) OnMouseUp(ButtonOf(e), int(e->position().x()), int(e->position().y()));
}

} // namespace vcl
