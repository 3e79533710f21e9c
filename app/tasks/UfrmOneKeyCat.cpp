#include "app/tasks/UfrmOneKeyCat.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/tasks/UFrameCat.h"

TfrmOneKeyCat::TfrmOneKeyCat(QWidget *parent) : QDialog(parent)
{
    setObjectName("frmOneKeyCat");
    setWindowTitle(QStringLiteral("任务分类"));
    auto *lay = new QVBoxLayout(this);
    FrameCat1 = new TFrameCat(this, QStringLiteral("选择分类："));
    lay->addWidget(FrameCat1);
    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnOK");
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);
}
