// The pages of "媒体控制": the volume step, the screenshot folder and the wallpaper (the
// chime and muting have nothing to set).
#pragma once

#include "app/tasks/edit/UTaskEditPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class TPageVolume : public TTaskEditPage
{
public:
    explicit TPageVolume(QWidget *parent);
    void Load(const TTaskItem &t) override;
    void Write(TTaskItem &r) const override;

private:
    QSpinBox *edtVol = nullptr;
};

class TPageScreenshot : public TTaskEditPage
{
public:
    explicit TPageScreenshot(QWidget *parent);
    void Load(const TTaskItem &t) override;
    void Write(TTaskItem &r) const override;
    QWidget *Check(QString *message) override;

private:
    QLineEdit *edtSnapPath = nullptr;
    QSpinBox *edtSnapQua = nullptr;
};

class TPageWallpaper : public TTaskEditPage
{
public:
    explicit TPageWallpaper(QWidget *parent);
    void Load(const TTaskItem &t) override;
    void Write(TTaskItem &r) const override;
    // The path must name a picture, or a folder in folder mode, that exists.
    QWidget *Check(QString *message) override;

private:
    // One picture or a folder: the caption and the folder options follow.
    void UpdateMode();

    QRadioButton *rbWPOne = nullptr, *rbWPDir = nullptr;
    QLabel *lblWPPath = nullptr;
    QLineEdit *edtWPPath = nullptr;
    QCheckBox *chkWPSubDir = nullptr, *chkWPRandom = nullptr;
    QComboBox *cbWPPos = nullptr;
};
