#pragma once
// An image control with a drawing canvas, as the class library's TImage.
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRect>
#include <functional>

namespace vcl {

// Colours in the class library's blue-green-red order (255 is pure red).
QColor ColorFromBgr(unsigned bgr);

// Drawing surface: pen position, pen, brush and font, on a QImage.
class TCanvas {
public:
    explicit TCanvas(QImage* image) : image_(image) {}
    void MoveTo(int x, int y) { penX_ = x; penY_ = y; }
    void LineTo(int x, int y);       // last pixel not drawn, as the class library
    void Rectangle(int x1, int y1, int x2, int y2);
    void FillRect(int x1, int y1, int x2, int y2);
    void TextOut(int x, int y, const QString& text);
    // The same, moved into the picture where the text would run past one of
    // its edges, so it shows whole (a scale's figure at the top end).
    void TextOutInside(int x, int y, const QString& text);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    QColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, QColor c);

    QColor penColor = Qt::black;
    int penWidth = 1;
    Qt::PenStyle penStyle = Qt::SolidLine;   // a 1-pixel Qt::DotLine sets every other pixel
    QColor brushColor = Qt::white;
    QFont font;
    // Called with each text written and the box it takes.
    std::function<void(const QRect& box, const QString& text)> OnTextOut;
    int PenX() const { return penX_; }
    int PenY() const { return penY_; }
private:
    QImage* image_;
    int penX_ = 0, penY_ = 0;
};

// The image control: owns its picture, repaints it and reports mouse events in
// image pixels.
class TImage : public QLabel {
public:
    explicit TImage(QWidget* parent = nullptr);
    void SetBounds(int x, int y, int w, int h);
    QImage& Picture() { return image_; }
    TCanvas& Canvas() { return canvas_; }
    // Pushes the picture to the screen after drawing.
    void Invalidate();
    // A transparent image lets what lies beneath show through the pixels of
    // the colour of its bottom-left pixel.
    void SetTransparent(bool on);
    bool Transparent() const { return transparent_; }

    std::function<void(int button, int x, int y)> OnMouseDown;
    std::function<void(int x, int y)> OnMouseMove;
    std::function<void(int button, int x, int y)> OnMouseUp;
protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
private:
    QImage image_;
    TCanvas canvas_;
    bool transparent_ = false;
};

} // namespace vcl
