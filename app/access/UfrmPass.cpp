#include "app/access/UfrmPass.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/access/UAccess.h"
#include "core/UPasswordHash.h"

static QLineEdit *passwordEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

TfrmPass::TfrmPass(QWidget *parent) : QDialog(parent)
{
    setObjectName("TfrmPass");
    setWindowTitle("密码");
    edtOld = passwordEdit(this, "edtOld");
    edtNew = passwordEdit(this, "edtNew");
    edtConf = passwordEdit(this, "edtConf");
    btnOK = new QPushButton("确定", this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton("取消", this);
    auto *form = new QFormLayout;
    form->addRow("旧密码：", edtOld);
    form->addRow("新密码：", edtNew);
    form->addRow("重复密码：", edtConf);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(new QLabel("旧密码默认为空，请妥善保存密码", this));
    lay->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmPass::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmPass::btnOKClick()
{
    if (!VerifyAccessPassword(edtOld->text(), ReadAccessPassword())) {
        QMessageBox::critical(this, "错误", "旧密码输入错误");
        edtOld->clear();
        return;
    }
    if (edtNew->text() != edtConf->text()) {
        QMessageBox::critical(this, "错误", "新密码两次输入密码不一致");
        return;
    }
    WriteAccessPassword(edtNew->text());
    accept();
}
