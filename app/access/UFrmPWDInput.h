// Asks for the access password.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFrmPWDInput : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmPWDInput(QWidget *parent = nullptr);
    ~TFrmPWDInput() override;

    QLineEdit *edtOld;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // The dialog currently open, if any (only one may be open at a time).
    static TFrmPWDInput *Current();

private:
    void btnOKClick();
};
