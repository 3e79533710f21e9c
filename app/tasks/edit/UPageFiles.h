// The pages of "文件操作": copy a file or a folder (source and target), delete a file or
// empty a folder (one path). One class; the action decides its fields.
#pragma once

#include "app/tasks/edit/UTaskEditPage.h"

class QLineEdit;

class TPageFiles : public TTaskEditPage
{
public:
    // acCopyFile, acCopyFolder, acDeleteFile or acDeleteFolder.
    TPageFiles(TAction action, QWidget *parent);
    void Load(const TTaskItem &t) override;
    void Write(TTaskItem &r) const override;
    // Every path must be given, in the order shown.
    QWidget *Check(QString *message) override;

    struct TPathField
    {
        const char *Name; // objectName of the edit
        const char *Caption;
        int Param;           // TP index
        const char *Missing; // message when it is blank
    };

private:
    QList<TPathField> m_fields;
    QList<QLineEdit *> m_edits;
};
