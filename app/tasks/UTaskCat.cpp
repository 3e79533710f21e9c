#include "app/tasks/UTaskCat.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UCfgMgr.h"

QStringList ReadTaskCats()
{
    const QString text =
        CfgMgr ? CfgMgr->ReadString(Cfg::GeneralTaskCat) : Cfg::DefaultText(Cfg::GeneralTaskCat);
    QStringList names;
    for (const QString &n : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            names << n;
    return names;
}

void WriteTaskCats(const QStringList &names)
{
    if (!CfgMgr)
        return;
    QString text;
    for (const QString &n : names)
        text += n + QLatin1Char(';');
    CfgMgr->WriteString(Cfg::GeneralTaskCat, text);
    CfgMgr->SaveConfig();
}

bool InputName(QWidget *parent, const QString &caption, const QString &prompt, QString &text)
{
    QDialog dlg(parent);
    dlg.setObjectName("frmInput");
    dlg.setWindowTitle(caption);
    auto *lay = new QVBoxLayout(&dlg);
    lay->addWidget(new QLabel(prompt, &dlg));
    auto *edit = new QLineEdit(text, &dlg);
    edit->setObjectName("edtInput");
    edit->setMaxLength(255);
    edit->selectAll();
    lay->addWidget(edit);
    auto *buttons = new QDialogButtonBox(&dlg);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    lay->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    text = edit->text();
    return true;
}

// ---------------------------------------------------------------------------------------

TFrameCat::TFrameCat(QWidget *parent, const QString &label) : QWidget(parent)
{
    setObjectName("FrameCat1");
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lblCat = new QLabel(label, this);
    edtCat = new QComboBox(this);
    edtCat->setObjectName("edtCat");
    edtCat->setMinimumWidth(120);
    btnSet = new QPushButton(QStringLiteral("设置"), this);
    btnSet->setObjectName("btnSet");
    lay->addWidget(lblCat);
    lay->addWidget(edtCat, 1);
    lay->addWidget(btnSet);
    connect(btnSet, &QPushButton::clicked, this, &TFrameCat::btnSetClick);
    Reload();
}

void TFrameCat::Reload()
{
    edtCat->clear();
    edtCat->addItems(ReadTaskCats());
    if (edtCat->count() > 0)
        edtCat->setCurrentIndex(0);
}

QString TFrameCat::Category() const
{
    return edtCat->currentText();
}

void TFrameCat::SetCategory(const QString &name)
{
    int i = edtCat->findText(name);
    if (i < 0 && !name.isEmpty()) {
        // A task may carry a name no longer in the list; it stays as it is.
        edtCat->addItem(name);
        i = edtCat->count() - 1;
    }
    if (i >= 0)
        edtCat->setCurrentIndex(i);
}

void TFrameCat::btnSetClick()
{
    const QString before = Category();
    TfrmCatSet dlg(this);
    dlg.exec();
    Reload();
    if (CatsChanged)
        CatsChanged();
    if (int i = edtCat->findText(before); i >= 0)
        edtCat->setCurrentIndex(i);
}

// ---------------------------------------------------------------------------------------

TfrmCatSet::TfrmCatSet(QWidget *parent) : QDialog(parent)
{
    setObjectName("frmCatSet");
    setWindowTitle(QStringLiteral("分类设置"));
    auto *lay = new QHBoxLayout(this);
    lstCat = new QListWidget(this);
    lstCat->setObjectName("lstCat");
    lstCat->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstCat->addItems(ReadTaskCats());
    lay->addWidget(lstCat, 1);
    auto *col = new QVBoxLayout;
    auto button = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        col->addWidget(b);
        return b;
    };
    connect(button("btnAdd", QStringLiteral("添加")), &QPushButton::clicked, this, &TfrmCatSet::btnAddClick);
    connect(button("btnEdit", QStringLiteral("修改")), &QPushButton::clicked, this, &TfrmCatSet::btnEditClick);
    connect(button("btnDel", QStringLiteral("删除")), &QPushButton::clicked, this, &TfrmCatSet::btnDelClick);
    col->addStretch(1);
    auto *ok = button("btnOK", QStringLiteral("确定"));
    auto *cancel = button("btnCancel", QStringLiteral("取消"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstCat, &QListWidget::itemDoubleClicked, this, [this] { btnEditClick(); });
    lay->addLayout(col);
}

QStringList TfrmCatSet::Names() const
{
    QStringList names;
    for (int i = 0; i < lstCat->count(); ++i)
        names << lstCat->item(i)->text();
    return names;
}

void TfrmCatSet::btnAddClick()
{
    QString name;
    if (!InputName(this, QStringLiteral("添加分类"), QStringLiteral("请输入分类名称"), name))
        return;
    // The list is stored joined by ";", so a name cannot carry one.
    name = name.trimmed().replace(QLatin1Char(';'), QStringLiteral("；"));
    if (!name.isEmpty() && !Names().contains(name))
        lstCat->addItem(name);
}

void TfrmCatSet::btnEditClick()
{
    QListWidgetItem *item = lstCat->currentItem();
    if (!item)
        return;
    QString name = item->text();
    if (!InputName(this, QStringLiteral("修改分类"), QStringLiteral("请输入新的分类名称"), name))
        return;
    name = name.trimmed().replace(QLatin1Char(';'), QStringLiteral("；"));
    if (!name.isEmpty())
        item->setText(name);
}

void TfrmCatSet::btnDelClick()
{
    const QList<QListWidgetItem *> items = lstCat->selectedItems();
    if (items.isEmpty())
        return;
    if (QMessageBox::question(this, QStringLiteral("Velmora"), QStringLiteral("确定要删除吗？"),
                              QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    qDeleteAll(items);
}

void TfrmCatSet::accept()
{
    WriteTaskCats(Names());
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------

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
