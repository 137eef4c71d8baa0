/*
 * Paints the desk's two pictures for each business type the first time they are asked for, and
 * keeps each one in a function-local cache of three slots. typeIndex maps any type to one of those
 * slots, so every array lookup stays in range. BusinessTypePicture paints drawBook and then
 * drawArrow on one transparent 32 × 32 canvas. BusinessNamePicture writes the type's name twice: a
 * faint black copy, then the coloured one on top.
 */
#include "LoanAndReturnPictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <array>

using namespace Qt::StringLiterals;

namespace {

int typeIndex(int type)
{
    // Any value outside 0..2 becomes 0, so -1 and 7 both use the loan slot, the loan colour and
    // the loan arrow.
    return type >= 0 && type <= 2 ? type : 0;
}

// Green to lend, blue to take back, orange to renew.
QColor typeColour(int type)
{
    static const std::array<QColor, 3> colours{QColor(0x2e, 0x8b, 0x3a), QColor(0x1f, 0x5f, 0xbf),
                                               QColor(0xd9, 0x7a, 0x00)};
    return colours[typeIndex(type)];
}

void drawBook(QPainter &p)
{
    p.setPen(QPen(QColor(0x5a, 0x3a, 0x1a), 1.2));
    p.setBrush(QColor(0xf4, 0xe3, 0xc1));
    p.drawRoundedRect(QRectF(3.5, 5.5, 15, 21), 1.5, 1.5);
    p.setBrush(QColor(0x9b, 0x4a, 0x1c));
    p.drawRect(QRectF(3.5, 5.5, 3, 21));
    p.setPen(QPen(QColor(0x9b, 0x8a, 0x6a), 1));
    for (int y : {11, 15, 19})
        p.drawLine(QPointF(9, y), QPointF(16, y));
}

void drawArrow(QPainter &p, int type)
{
    const QColor c = typeColour(type);
    p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath head;
    // This switches on the clamped index rather than on type, so an out-of-range type draws the
    // rightward arrow that matches the colour typeColour gave it.
    switch (typeIndex(type)) {
    case 0:  // out of the book, to the right
        p.drawLine(QPointF(15, 16), QPointF(26, 16));
        head.moveTo(30, 16), head.lineTo(24, 11), head.lineTo(24, 21);
        break;
    case 1:  // back into the book, to the left
        p.drawLine(QPointF(29, 16), QPointF(18, 16));
        head.moveTo(14, 16), head.lineTo(20, 11), head.lineTo(20, 21);
        break;
    default: {  // round again
        // Qt measures arc angles in sixteenths of a degree. The arc starts at the top (90°) and
        // sweeps 270° clockwise because the span is negative, which leaves one quarter of the ring
        // open.
        p.drawArc(QRectF(17, 8, 12, 14), 90 * 16, -270 * 16);
        head.moveTo(23, 4), head.lineTo(28, 8), head.lineTo(23, 12);
        break;
    }
    }
    head.closeSubpath();
    // The arrowhead is filled rather than stroked: the pen goes off so the thick round-capped pen
    // doesn't blunt the triangle's point.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(head);
}

} // namespace

QPixmap BusinessTypePicture(int type)
{
    // A null pixmap marks a slot that hasn't been painted yet. Once painted, the pixmap is
    // returned from the slot on every later call.
    static std::array<QPixmap, 3> cache;
    QPixmap &pm = cache[typeIndex(type)];
    if (pm.isNull()) {
        // The image is premultiplied ARGB and filled with transparent, so everything outside the
        // book and the arrow shows what lies behind the picture.
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        drawBook(p);
        drawArrow(p, type);
        p.end();
        pm = QPixmap::fromImage(image);
    }
    return pm;
}

QPixmap BusinessNamePicture(int type)
{
    static std::array<QPixmap, 3> cache;
    QPixmap &pm = cache[typeIndex(type)];
    if (pm.isNull()) {
        static const std::array<QString, 3> names{u"借书"_s, u"还书"_s, u"续借"_s};
        QImage image(75, 36, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont font(u"黑体"_s);
        font.setPixelSize(24);
        font.setBold(true);
        p.setFont(font);
        // A soft shadow under the name in the type's colour.
        p.setPen(QColor(0, 0, 0, 60));
        // The shadow's rectangle is the text rectangle moved 2 pixels right and down. It is drawn
        // first so that the coloured name covers all of it except that offset.
        p.drawText(QRectF(2, 2, 75, 36), Qt::AlignCenter, names[typeIndex(type)]);
        p.setPen(typeColour(type));
        p.drawText(QRectF(0, 0, 75, 36), Qt::AlignCenter, names[typeIndex(type)]);
        p.end();
        pm = QPixmap::fromImage(image);
    }
    return pm;
}
