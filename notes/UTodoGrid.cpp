#include "notes/UTodoGrid.h"

#include "notes/UTodoModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace {

QStringList Names(QString (*name)(int), int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << name(i);
    return out;
}

} // namespace

QRect TTodoDelegate::cellRect(const QRect &row) const
{
    QRect r = row;
    r.setHeight(qMin(row.height(), ItemHeight));
    return r;
}

QWidget *TTodoDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    switch (index.column()) {
    case TTodoModel::colPriority:
    case TTodoModel::colStatus: {
        auto *box = new QComboBox(parent);
        box->addItems(index.column() == TTodoModel::colPriority ? Names(TodoPriorityName, tpHighest + 1)
                                                                : Names(TodoStatusName, tsDeferred + 1));
        return box;
    }
    case TTodoModel::colCompletion: {
        auto *spin = new QSpinBox(parent);
        spin->setRange(0, 100);
        spin->setSuffix(QStringLiteral("%"));
        return spin;
    }
    case TTodoModel::colCreation:
    case TTodoModel::colCompletionDate: {
        auto *edit = new QDateTimeEdit(parent);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
        edit->setCalendarPopup(true);
        return edit;
    }
    case TTodoModel::colNotes: {
        // Return starts a new line; Tab or leaving the box ends the edit.
        auto *memo = new QPlainTextEdit(parent);
        memo->setTabChangesFocus(true);
        return memo;
    }
    default: return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

void TTodoDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant v = index.data(Qt::EditRole);
    if (auto *box = qobject_cast<QComboBox *>(editor))
        box->setCurrentIndex(v.toInt());
    else if (auto *spin = qobject_cast<QSpinBox *>(editor))
        spin->setValue(v.toInt());
    else if (auto *edit = qobject_cast<QDateTimeEdit *>(editor))
        edit->setDateTime(v.toDateTime().isValid() ? v.toDateTime() : QDateTime::currentDateTime());
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
        memo->setPlainText(v.toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void TTodoDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor))
        model->setData(index, box->currentIndex());
    else if (auto *spin = qobject_cast<QSpinBox *>(editor))
        model->setData(index, spin->value());
    else if (auto *edit = qobject_cast<QDateTimeEdit *>(editor))
        model->setData(index, edit->dateTime());
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
        model->setData(index, memo->toPlainText());
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

void TTodoDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    QRect r = cellRect(option.rect);
    // The notes box shows a few lines, whatever the item height.
    if (qobject_cast<QPlainTextEdit *>(editor))
        r.setHeight(qMax(r.height(), editor->fontMetrics().lineSpacing() * 4 + 8));
    if (qobject_cast<QDateTimeEdit *>(editor))
        r.setWidth(qMax(r.width(), editor->sizeHint().width()));
    Q_UNUSED(index);
    editor->setGeometry(r);
}

void TTodoDelegate::paintPreview(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    auto *grid = qobject_cast<const TTodoGrid *>(option.widget);
    if (!grid || PreviewHeight <= 0)
        return;
    QRect strip = option.rect;
    strip.setTop(option.rect.top() + ItemHeight);
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setClipRect(strip);
    painter->fillRect(strip, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                             : option.palette.color(QPalette::Disabled, QPalette::Text));
    painter->setFont(option.font);
    // One text for the whole row, from the subject column on.
    const int left = grid->columnViewportPosition(TTodoModel::colSubject) + 4;
    const QRect text(left, strip.top() + 1, qMax(0, grid->viewport()->width() - left - 4), strip.height() - 2);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      index.siblingAtColumn(TTodoModel::colNotes).data(Qt::EditRole).toString());
    painter->restore();
}

void TTodoDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    paintPreview(painter, option, index);
    QStyleOptionViewItem opt = option;
    opt.rect = cellRect(option.rect);
    if (index.column() != TTodoModel::colCompletion) {
        QStyledItemDelegate::paint(painter, opt, index);
        return;
    }
    // The completion as a bar with its percent.
    initStyleOption(&opt, index);
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
    QStyleOptionProgressBar bar;
    bar.rect = opt.rect.adjusted(2, 2, -2, -2);
    bar.minimum = 0;
    bar.maximum = 100;
    bar.progress = qBound(0, index.data(Qt::EditRole).toInt(), 100);
    bar.text = opt.text;
    bar.textVisible = true;
    bar.textAlignment = Qt::AlignCenter;
    bar.state = opt.state | QStyle::State_Horizontal;
    bar.palette = opt.palette;
    bar.fontMetrics = opt.fontMetrics;
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, opt.widget);
}

TTodoGrid::TTodoGrid(QWidget *parent) : QTableView(parent), m_delegate(new TTodoDelegate(this))
{
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    applyRowHeight();
}

void TTodoGrid::SetItemHeight(int height)
{
    m_delegate->ItemHeight = qMax(10, height);
    applyRowHeight();
}

void TTodoGrid::SetPreview(bool on)
{
    m_preview = on;
    applyRowHeight();
}

int TTodoGrid::PreviewHeight() const { return m_preview ? fontMetrics().lineSpacing() * 2 + 4 : 0; }

void TTodoGrid::applyRowHeight()
{
    m_delegate->PreviewHeight = PreviewHeight();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(m_delegate->ItemHeight + PreviewHeight());
    viewport()->update();
}

void TTodoGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Enter ends an edit and goes on to edit the next cell.
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        hint = QAbstractItemDelegate::EditNextItem;
    QTableView::closeEditor(editor, hint);
}
