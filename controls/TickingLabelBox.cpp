#include "controls/TickingLabelBox.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>

namespace {

QString DigitShape(const QString &text)
{
    QString shape = text;
    for (QChar &c : shape)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            c = QLatin1Char('0');
    return shape;
}

bool EvenDigits(const QFont &font)
{
    const QFontMetricsF fm(font);
    const qreal zero = fm.horizontalAdvance(QLatin1Char('0'));
    for (char c = '1'; c <= '9'; ++c)
        if (fm.horizontalAdvance(QLatin1Char(c)) != zero)
            return false;
    return true;
}

} // namespace

TickingLabelBox::TickingLabelBox(QLabel *label, QWidget *parent) : QWidget(parent), m_label(label)
{
    label->setParent(this);
    setSizePolicy(label->sizePolicy());
    label->show();
}

QSize TickingLabelBox::sizeHint() const { return m_label->sizeHint().expandedTo(m_label->minimumSize()); }

QSize TickingLabelBox::minimumSizeHint() const { return m_label->minimumSizeHint().expandedTo(m_label->minimumSize()); }

bool TickingLabelBox::hasHeightForWidth() const { return m_label->hasHeightForWidth(); }

int TickingLabelBox::heightForWidth(int width) const { return m_label->heightForWidth(width); }

int TickingLabelBox::neededHeight() const { return hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height(); }

bool TickingLabelBox::event(QEvent *event)
{
    // The label asked for a layout run (its text or font changed).
    if (event->type() == QEvent::LayoutRequest) {
        // A clock's next second: the same text but for its digits, in the font it was
        // measured in, needs the same room (anything else, a new width limit say, is measured).
        const QString text = m_label->text();
        if (text != m_text && m_evenDigits && m_font == m_label->font() && DigitShape(text) == m_shape) {
            m_text = text;
            return true;
        }
        if (m_font != m_label->font() || m_shape.isNull()) {
            m_font = m_label->font();
            m_evenDigits = EvenDigits(m_font);
        }
        m_text = text;
        m_shape = DigitShape(text);
        const int height = neededHeight();
        if (height != m_height || sizeHint().width() > width()) {
            m_height = height;
            updateGeometry();
        }
        return true;
    }
    return QWidget::event(event);
}

void TickingLabelBox::resizeEvent(QResizeEvent *event)
{
    m_height = neededHeight();
    m_label->setGeometry(rect());
    QWidget::resizeEvent(event);
}
