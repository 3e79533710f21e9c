// "任务分类": puts the selected tasks into one category.
#pragma once

#include <QDialog>

class TFrameCat;

class TfrmOneKeyCat : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOneKeyCat(QWidget *parent = nullptr);
    TFrameCat *FrameCat1 = nullptr;
};
