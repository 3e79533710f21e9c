#include "notes/UfrmTodo.h"

#include "calendar/UDateMgr.h"
#include "core/Globals.h"
#include "core/UCfgMgr.h"
#include "core/UTodoFile.h"
#include "notes/UTodoGrid.h"
#include "notes/UTodoModel.h"
#include "ui/UCommonUI.h"
#include "ui/UFonts.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMessageBox>
#include <QToolBar>
#include <QVBoxLayout>

TfrmTodo::TfrmTodo(QWidget *parent) : QWidget(parent), m_model(new TTodoModel(this)), m_fileName(TodoFilePath())
{
    setObjectName("frmTodo");
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    tbTodo = new QToolBar(this);
    tbTodo->setObjectName("tbTodo");
    tbTodo->setToolButtonStyle(Qt::ToolButtonTextOnly);
    lay->addWidget(tbTodo);
    btnTodoAdd = tbTodo->addAction(QStringLiteral("增加"), this, &TfrmTodo::btnTodoAddClick);
    btnTodoAdd->setObjectName("btnTodoAdd");
    btnTodoDel = tbTodo->addAction(QStringLiteral("删除"), this, &TfrmTodo::btnTodoDelClick);
    btnTodoDel->setObjectName("btnTodoDel");
    btnTodoPre = tbTodo->addAction(QStringLiteral("预览"), this, &TfrmTodo::btnTodoPreClick);
    btnTodoPre->setObjectName("btnTodoPre");
    btnTodoPre->setCheckable(true);

    lstTodo = new TTodoGrid(this);
    lstTodo->setObjectName("lstTodo");
    lstTodo->setModel(m_model);
    for (int c = 0; c < TTodoModel::ColumnCount; ++c)
        lstTodo->setColumnWidth(c, TTodoModel::ColumnWidth(c));
    lstTodo->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(lstTodo, 1);

    connect(lstTodo->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmTodo::headerClicked);
    connect(m_model, &TTodoModel::edited, this, [this] {
        saveAndTell();
        ShowTodoCounts();
    });
    connect(m_model, &TTodoModel::textRefused, this, [this](const QString &column) {
        ShowBoxLater(QMessageBox::Warning, QStringLiteral("提示"),
                     QStringLiteral("“%1”的内容超过 %2 字节，无法保存，修改未被接受。").arg(column).arg(TodoTextLimit),
                     this);
    });
    lstTodo->installEventFilter(this);

    ApplyAppearance();
    LoadTodo();
}

// The page goes with the main window: the failure is logged, no box is left behind.
TfrmTodo::~TfrmTodo() { save(false); }

void TfrmTodo::LoadTodo()
{
    TTodoList items;
    QString error, kept;
    if (!LoadTodoStore(m_fileName, items, &error, &kept, &m_writable)) {
        WriteLog(QStringLiteral("加载待办事项出错! ") + error);
        ShowBoxLater(QMessageBox::Warning, QStringLiteral("错误"), QStringLiteral("加载待办事项出错!\r\n") + error,
                     this);
    }
    m_model->SetItems(items);
    ShowTodoCounts();
}

bool TfrmTodo::SaveTodo() { return save(true); }

bool TfrmTodo::save(bool showError)
{
    if (!m_writable)
        return false;
    QString error;
    if (WriteTodoFile(m_fileName, m_model->Items(), &error))
        return true;
    WriteLog(QStringLiteral("保存待办事项出错! ") + error);
    if (showError)
        ShowBoxLater(QMessageBox::Critical, QStringLiteral("错误"), QStringLiteral("保存待办事项出错!\r\n") + error,
                     this);
    return false;
}

void TfrmTodo::saveAndTell()
{
    SaveTodo();
    emit todoChanged();
}

QString TfrmTodo::CountsText() const
{
    const int total = m_model->rowCount(), done = m_model->DoneCount();
    return QStringLiteral("当前 %1 个待办事项, %2 个已完成, %3 个未完成").arg(total).arg(done).arg(total - done);
}

void TfrmTodo::ShowTodoCounts() { emit statusText(CountsText()); }

void TfrmTodo::ApplyAppearance()
{
    // The font first: the preview's height follows it.
    lstTodo->setFont(UIFont);
    lstTodo->horizontalHeader()->setFont(UIFont);
    if (CfgMgr) {
        lstTodo->SetItemHeight(CfgMgr->ReadInteger(Cfg::AppearanceTodoH));
        lstTodo->setShowGrid(CfgMgr->ReadBool(Cfg::AppearanceTodoLine));
    }
}

void TfrmTodo::btnTodoAddClick()
{
    TTodoItem t;
    t.Subject = QStringLiteral("无主题");
    t.Notes = QStringLiteral("无内容");
    t.CreationDate = DateValueOf(m_model->Now());
    m_model->Append(t);
    const QModelIndex at = m_model->index(m_model->rowCount() - 1, TTodoModel::colSubject);
    lstTodo->setCurrentIndex(at);
    lstTodo->scrollTo(at);
    saveAndTell();
    ShowTodoCounts();
}

void TfrmTodo::btnTodoDelClick()
{
    QList<int> rows;
    for (const QModelIndex &i : lstTodo->selectionModel()->selectedRows())
        rows << i.row();
    if (rows.isEmpty())
        return;
    QMessageBox box(QMessageBox::Question, QStringLiteral("询问"), QStringLiteral("您确定要删除吗？"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    if (box.exec() != QMessageBox::Ok)
        return;
    m_model->RemoveItems(rows);
    saveAndTell();
    lstTodo->viewport()->update();
    ShowTodoCounts();
}

void TfrmTodo::btnTodoPreClick()
{
    lstTodo->SetPreview(!lstTodo->Preview());
    btnTodoPre->setChecked(lstTodo->Preview());
}

void TfrmTodo::headerClicked(int column)
{
    if (column == TTodoModel::colHandle)
        return;
    // A second click on the same column turns the order round.
    m_sortOrder =
        column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sortColumn = column;
    lstTodo->horizontalHeader()->setSortIndicatorShown(true);
    lstTodo->horizontalHeader()->setSortIndicator(column, m_sortOrder);
    m_model->sort(column, m_sortOrder);
    saveAndTell();
}

bool TfrmTodo::eventFilter(QObject *watched, QEvent *event)
{
    // The focus leaving the grid (not for one of its own editors) saves the list.
    if (watched == lstTodo && event->type() == QEvent::FocusOut) {
        QWidget *now = QApplication::focusWidget();
        if (!now || (now != lstTodo && !lstTodo->isAncestorOf(now)))
            saveAndTell();
    }
    return QWidget::eventFilter(watched, event);
}
