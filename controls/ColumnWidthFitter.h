// Column widths of a list that follow its width: some columns get the width of their
// widest text first (dates and times must never be cut), the rest share what is left by
// weight. Once the user drags a column, the widths are theirs and stay.
#pragma once

#include <QList>
#include <QObject>

class QTreeView;

class ColumnWidthFitter : public QObject
{
    Q_OBJECT
public:
    // `weights` one per column ("110,70,80"); `textFirst` the columns sized to their text;
    // `minimums` the narrowest a shared column may get, by column.
    ColumnWidthFitter(QTreeView *view, const QList<int> &weights, const QList<int> &textFirst,
               const QList<int> &minimums = {});

    // Fits now (after the rows changed); nothing once the user sized a column.
    void Fit();
    bool UserSized() const { return m_userSized; }

    // The widths for a client width: text-first columns get `textWidths`, the others share
    // the rest by weight, never below `minimum` nor their own entry in `minimums`.
    static QList<int> Widths(int clientWidth, const QList<int> &weights, const QList<int> &textFirst,
                             const QList<int> &textWidths, int minimum = 24, const QList<int> &minimums = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeView *m_view;
    QList<int> m_weights, m_textFirst, m_minimums;
    bool m_fitting = false;
    bool m_headerHeld = false;
    bool m_userSized = false;
    // The text-first columns' widths, measured over every row: kept until the rows, their
    // texts or the view's font change, so a resize does not measure a long list again.
    QList<int> m_textWidths;
    bool m_textWidthsValid = false;
};
