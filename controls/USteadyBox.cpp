#include "controls/USteadyBox.h"

#include <QEvent>
#include <QLabel>

TSteadyBox::TSteadyBox(QLabel *label, QWidget *parent) : QWidget(parent), m_label(label)
{
    label->setParent(this);
    setSizePolicy(label->sizePolicy());
    label->show();
}

QSize TSteadyBox::sizeHint() const { return m_label->sizeHint().expandedTo(m_label->minimumSize()); }

QSize TSteadyBox::minimumSizeHint() const { return m_label->minimumSizeHint().expandedTo(m_label->minimumSize()); }

bool TSteadyBox::hasHeightForWidth() const { return m_label->hasHeightForWidth(); }

int TSteadyBox::heightForWidth(int width) const { return m_label->heightForWidth(width); }

int TSteadyBox::neededHeight() const { return hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height(); }

bool TSteadyBox::event(QEvent *event)
{
    // The label asked for a layout run (its text or font changed).
    if (event->type() == QEvent::LayoutRequest) {
        const int height = neededHeight();
        if (height != m_height || sizeHint().width() > width()) {
            m_height = height;
            updateGeometry();
        }
        return true;
    }
    return QWidget::event(event);
}

void TSteadyBox::resizeEvent(QResizeEvent *event)
{
    m_height = neededHeight();
    m_label->setGeometry(rect());
    QWidget::resizeEvent(event);
}
