#include "controls/UColumnFit.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>

TColumnFit::TColumnFit(QTreeView *view, const QList<int> &weights, const QList<int> &textFirst) :
    QObject(view), m_view(view), m_weights(weights), m_textFirst(textFirst)
{
    view->viewport()->installEventFilter(this);
    QHeaderView *h = view->header();
    h->setStretchLastSection(false);
    h->viewport()->installEventFilter(this);
    connect(h, &QHeaderView::sectionResized, this, [this] {
        // A section that changes while the header is held down was dragged by the user.
        if (!m_fitting && m_headerHeld)
            m_userSized = true;
    });
}

QList<int> TColumnFit::Widths(int clientWidth, const QList<int> &weights, const QList<int> &textFirst,
                              const QList<int> &textWidths, int minimum)
{
    QList<int> widths(weights.size(), 0);
    int used = 0, weightSum = 0;
    for (int i = 0; i < weights.size(); ++i) {
        if (textFirst.contains(i)) {
            widths[i] = textWidths.value(i);
            used += widths[i];
        } else {
            weightSum += qMax(0, weights[i]);
        }
    }
    const int rest = qMax(0, clientWidth - used);
    int given = 0, last = -1;
    for (int i = 0; i < weights.size(); ++i) {
        if (textFirst.contains(i))
            continue;
        widths[i] = weightSum > 0 ? qMax(minimum, int(qint64(rest) * qMax(0, weights[i]) / weightSum)) : minimum;
        given += widths[i];
        last = i;
    }
    // Rounding leftovers go to the last shared column so the grid is filled exactly.
    if (last >= 0 && given < rest)
        widths[last] += rest - given;
    return widths;
}

void TColumnFit::Fit()
{
    if (m_userSized)
        return;
    QHeaderView *h = m_view->header();
    QList<int> text(m_weights.size(), 0);
    for (int i : m_textFirst)
        if (i < h->count())
            text[i] = qMax(h->sectionSizeHint(i), static_cast<QAbstractItemView *>(m_view)->sizeHintForColumn(i)) + 8;
    const QList<int> widths = Widths(m_view->viewport()->width(), m_weights, m_textFirst, text);
    m_fitting = true;
    for (int i = 0; i < widths.size() && i < h->count(); ++i)
        h->resizeSection(i, widths[i]);
    m_fitting = false;
}

bool TColumnFit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        Fit();
    else if (watched == m_view->header()->viewport() && event->type() == QEvent::MouseButtonPress)
        m_headerHeld = true;
    else if (watched == m_view->header()->viewport() && event->type() == QEvent::MouseButtonRelease)
        m_headerHeld = false;
    return false;
}
