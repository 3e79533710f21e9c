#include "app/options/UOptHotKeys.h"

#include <QBoxLayout>
#include <QLabel>

TOptHotKeys::TOptHotKeys(QWidget *parent) : TOptPage(QStringLiteral("热键"), parent)
{
    auto *note = new QLabel(QStringLiteral("热键设置请使用菜单“选项 → 热键设置”。"), this);
    note->setObjectName(QStringLiteral("lblHotKeys"));
    Body()->addWidget(note);
    Body()->addStretch();
}
