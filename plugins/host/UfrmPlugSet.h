// "界面设置": switches the program's modules and the plug-ins on and off. Nothing is
// applied before "确定"; the modules' settings are written here and the main window,
// told through modulesApplied, shows or hides what they own.
#pragma once

#include <QDialog>

class QPushButton;
class QTabWidget;
class TmyListView;
class TPlugMgr;

class TfrmPlugSet : public QDialog
{
    Q_OBJECT
public:
    // `page` 0 opens at "模块", 1 at "插件".
    TfrmPlugSet(TPlugMgr *plugMgr, int page, QWidget *parent = nullptr);

    TmyListView *ModuleList() const { return lvMoudle; }
    TmyListView *PlugList() const { return lvPlug; }
    // Module rows in this order.
    enum TModuleRow { mrWeather, mrTask, mrTodo, mrCal, mrDeskWnd };

signals:
    // The module switches were stored; the main window applies them.
    void modulesApplied();

private:
    void FormCreate();
    void SetStatus(TmyListView *list, bool enabled);
    void Toggle(TmyListView *list);
    void BtnOKClick();

    QTabWidget *AdvPageControl1;
    TmyListView *lvMoudle, *lvPlug;
    QPushButton *BitBtn1, *BitBtn2, *btnStart, *btnStop, *BtnOK, *BtnCancel;
    TPlugMgr *m_plugMgr;
};
