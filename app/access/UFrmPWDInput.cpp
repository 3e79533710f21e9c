#include "app/access/UFrmPWDInput.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/access/UAccess.h"
#include "core/UPasswordHash.h"

static TFrmPWDInput *s_current = nullptr;

TFrmPWDInput::TFrmPWDInput(QWidget *parent) : QDialog(parent)
{
    setObjectName("TFrmPWDInput");
    setWindowTitle("输入密码");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    edtOld = new QLineEdit(this);
    edtOld->setObjectName("edtOld");
    edtOld->setEchoMode(QLineEdit::Password);
    edtOld->setMinimumWidth(220);
    btnOK = new QPushButton("确定", this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = new QPushButton("取消", this);
    btnCancel->setObjectName("btnCancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(edtOld);
    lay->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TFrmPWDInput::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    s_current = this;
}

TFrmPWDInput::~TFrmPWDInput()
{
    if (s_current == this)
        s_current = nullptr;
}

TFrmPWDInput *TFrmPWDInput::Current() { return s_current; }

void TFrmPWDInput::btnOKClick()
{
    if (VerifyAccessPassword(edtOld->text(), ReadAccessPassword())) {
        accept();
        return;
    }
    QMessageBox::critical(this, "错误", "密码错误");
    edtOld->clear();
    edtOld->setFocus();
}
