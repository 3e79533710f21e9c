// Task categories: the list in the configuration, the chooser used by the editor and by
// "任务分类", and the dialog "分类设置" that edits the list.
#pragma once

#include <QDialog>
#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// "General"/"TaskCat" split at ";" (empty names dropped).
QStringList ReadTaskCats();
// Every name followed by ";"; the configuration is saved.
void WriteTaskCats(const QStringList &names);

// A small prompt: an edit of at most 255 characters preset with `text`, all selected.
// False when cancelled.
bool InputName(QWidget *parent, const QString &caption, const QString &prompt, QString &text);

class TFrameCat : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameCat(QWidget *parent = nullptr, const QString &label = QStringLiteral("分类："));
    void Reload();
    QString Category() const;
    // Selects `name`, adding it to the list when it is not there.
    void SetCategory(const QString &name);
    void btnSetClick();

    QLabel *lblCat = nullptr;
    QComboBox *edtCat = nullptr;
    QPushButton *btnSet = nullptr;

    // Called after the categories changed (the task page rebuilds its view tree).
    static inline std::function<void()> CatsChanged;
};

class TfrmCatSet : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCatSet(QWidget *parent = nullptr);
    QStringList Names() const;
    void btnAddClick();
    void btnEditClick();
    void btnDelClick();

    QListWidget *lstCat = nullptr;
    // "确定": the list is written and saved.
    void accept() override;
};

class TfrmOneKeyCat : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOneKeyCat(QWidget *parent = nullptr);
    TFrameCat *FrameCat1 = nullptr;
};
