#pragma once

#include <QFont>
#include <QWidget>

class QLabel;

// Holds a label whose text changes every second (a clock, an uptime). A label tells its
// layout of every new text, and the whole window's layout runs again; in this box the
// layout hears of it only when the text needs more width or another height (a line more
// or less), so a ticking text costs one repaint. A text that only changed its digits is not
// even measured when the font's digits are all as wide: it takes the room of the last one.
class TickingLabelBox : public QWidget
{
public:
    TickingLabelBox(QLabel *label, QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The label's height at the box's width.
    int neededHeight() const;
    QLabel *m_label;
    int m_height = -1; // the height the layout last heard of
    // The last text measured with every digit made a 0, and its font.
    QString m_shape;
    QString m_text;
    QFont m_font;
    bool m_evenDigits = false;
};
