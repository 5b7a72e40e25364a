#include "main/ui/ApplicationIcon.h"

#include <QPainter>
#include <QPixmap>

QIcon ApplicationIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal unit = size / 16.0;
        const QRectF frame(unit, 2 * unit, 14 * unit, 12 * unit);
        painter.setPen(QPen(QColor(0, 0, 128), unit));
        painter.setBrush(QColor(135, 190, 235));
        painter.drawRect(frame);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(250, 210, 60));
        painter.drawEllipse(QPointF(11 * unit, 5.5 * unit), 1.6 * unit, 1.6 * unit);
        painter.setBrush(QColor(40, 140, 60));
        const QPointF hills[] = {{1.5 * unit, 13.5 * unit}, {6 * unit, 7 * unit}, {9 * unit, 10.5 * unit},
            {11 * unit, 9 * unit}, {14.5 * unit, 13.5 * unit}};
        painter.drawPolygon(hills, 5);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
