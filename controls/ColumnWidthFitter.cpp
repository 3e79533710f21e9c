#include "controls/ColumnWidthFitter.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>

ColumnWidthFitter::ColumnWidthFitter(QTreeView *view, const QList<int> &weights, const QList<int> &textFirst,
                       const QList<int> &minimums) :
    QObject(view),
    m_view(view), m_weights(weights), m_textFirst(textFirst), m_minimums(minimums)
{
    view->viewport()->installEventFilter(this);
    QHeaderView *h = view->header();
    h->setStretchLastSection(false);
    h->viewport()->installEventFilter(this);
    view->installEventFilter(this);
    if (QAbstractItemModel *model = view->model()) {
        auto stale = [this] { m_textWidthsValid = false; };
        connect(model, &QAbstractItemModel::rowsInserted, this, stale);
        connect(model, &QAbstractItemModel::rowsRemoved, this, stale);
        connect(model, &QAbstractItemModel::dataChanged, this, stale);
        connect(model, &QAbstractItemModel::modelReset, this, stale);
        connect(model, &QAbstractItemModel::layoutChanged, this, stale);
        connect(model, &QAbstractItemModel::headerDataChanged, this, stale);
    }
    connect(h, &QHeaderView::sectionResized, this, [this] {
        // A section that changes while the header is held down was dragged by the user.
        if (!m_fitting && m_headerHeld)
            m_userSized = true;
    });
}

QList<int> ColumnWidthFitter::Widths(int clientWidth, const QList<int> &weights, const QList<int> &textFirst,
                              const QList<int> &textWidths, int minimum, const QList<int> &minimums)
{
    QList<int> widths(weights.size(), 0);
    int rest = clientWidth;
    QList<int> shared;
    for (int i = 0; i < weights.size(); ++i) {
        if (textFirst.contains(i)) {
            widths[i] = textWidths.value(i);
            rest -= widths[i];
        } else {
            shared << i;
        }
    }
    rest = qMax(0, rest);
    // Share by weight; a column whose share is below its own minimum keeps the minimum and
    // the others share what is left, until every share holds.
    bool clamped = true;
    while (clamped && !shared.isEmpty()) {
        clamped = false;
        int weightSum = 0;
        for (int i : shared)
            weightSum += qMax(0, weights[i]);
        for (int k = 0; k < shared.size(); ++k) {
            const int i = shared[k];
            const int floor = qMax(minimum, minimums.value(i));
            const int share = weightSum > 0 ? int(qint64(rest) * qMax(0, weights[i]) / weightSum) : 0;
            if (share < floor) {
                widths[i] = floor;
                rest = qMax(0, rest - floor);
                shared.removeAt(k);
                clamped = true;
                break;
            }
        }
    }
    int weightSum = 0, given = 0;
    for (int i : shared)
        weightSum += qMax(0, weights[i]);
    for (int i : shared) {
        widths[i] = weightSum > 0 ? int(qint64(rest) * qMax(0, weights[i]) / weightSum) : 0;
        given += widths[i];
    }
    // Rounding leftovers go to the last shared column so the grid is filled exactly.
    if (!shared.isEmpty() && given < rest)
        widths[shared.last()] += rest - given;
    return widths;
}

void ColumnWidthFitter::Fit()
{
    if (m_userSized)
        return;
    QHeaderView *h = m_view->header();
    if (!m_textWidthsValid) {
        m_textWidths = QList<int>(m_weights.size(), 0);
        for (int i : m_textFirst)
            if (i < h->count())
                m_textWidths[i] =
                    qMax(h->sectionSizeHint(i), static_cast<QAbstractItemView *>(m_view)->sizeHintForColumn(i)) + 8;
        m_textWidthsValid = true;
    }
    const QList<int> widths = Widths(m_view->viewport()->width(), m_weights, m_textFirst, m_textWidths, 24, m_minimums);
    m_fitting = true;
    for (int i = 0; i < widths.size() && i < h->count(); ++i)
        h->resizeSection(i, widths[i]);
    m_fitting = false;
}

bool ColumnWidthFitter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        m_textWidthsValid = false;
    else if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        Fit();
    else if (watched == m_view->header()->viewport() && event->type() == QEvent::MouseButtonPress)
        m_headerHeld = true;
    else if (watched == m_view->header()->viewport() && event->type() == QEvent::MouseButtonRelease)
        m_headerHeld = false;
    return false;
}
