#include "controls/ULinkLabel.h"

#include <QLabel>
#include <QMouseEvent>

TLinkLabel::TLinkLabel(QLabel *label) : QObject(label)
{
    label->setCursor(Qt::PointingHandCursor);
    QFont f = label->font();
    f.setUnderline(true);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(0x0b, 0x5c, 0xad));
    label->setPalette(pal);
    label->installEventFilter(this);
}

TLinkLabel *TLinkLabel::Attach(QLabel *label) { return new TLinkLabel(label); }

bool TLinkLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        auto *w = static_cast<QWidget *>(watched);
        if (me->button() == Qt::LeftButton && w->isEnabled() && w->rect().contains(me->position().toPoint())) {
            emit clicked();
            return true;
        }
    }
    return false;
}
