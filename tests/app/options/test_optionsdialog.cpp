// The options dialog: an unchanged dialog leaves Config.ini byte for byte, refused inputs
// name their page, changed values are written and applied, cleared fields stay cleared, a
// failed save is tried again, a changed hot key is taken, and the proxy password goes to
// the keyring only. With HORALUNE_SHOTS and an X display it takes pictures of every page.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/AppTestEnv.h"
#include "app/main/MainWindow.h"
#include "app/options/OptionsDialog.h"
#include "controls/ReportListView.h"
#include "hotkeys/HotKeyCaptureEdit.h"
#include "hotkeys/HotKeyEditDialog.h"
#include "platform/KeyGrabRegistry.h"
#include "ui/SettingsPage.h"
#include "core/Globals.h"
#include "core/ConfigStore.h"
#include "core/HotKeyText.h"
#include "tasks/SecretStore.h"
#include "tests/support/TaskUiRig.h"
#include "ui/QtTranslations.h"
#include "tests/support/FakeKeyDisplay.h"


class TstFrmSet : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Hand-written, with a comment, odd spacing and keys of other sections.
    const QByteArray m_config = "; my settings\r\n[General]\r\nTrayHintOnStart=0\r\nAutoRun=0\r\nChkUpdate=0\r\n"
                                "ConfExit=-1\r\n[Report]\r\nRLimit1=8\r\nRLimit2=22\r\n[Weather]\r\nisClosed=-1\r\n"
                                "City=上海\r\n[Appearance]\r\nStyle=0\r\n[Mine]\r\nx = 1\r\n";

    void writeConfig(const QByteArray &bytes)
    {
        QFile f(ConfigPath);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ToGbk(QString::fromUtf8(bytes)));
        f.close();
        delete CfgMgr;
        CfgMgr = new ConfigStore();
    }
    QByteArray configBytes()
    {
        QFile f(ConfigPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    template <typename T>
    T *child(OptionsDialog &dlg, const char *name)
    {
        T *w = dlg.findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no %s", name);
        return w;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("HORALUNE_KEYRING_CHILD"))
            return;
        UseScratchDataFolder(m_dir);
    }

    void init()
    {
        if (!qEnvironmentVariableIsSet("HORALUNE_KEYRING_CHILD"))
            writeConfig(m_config);
    }

    void unchangedDialogLeavesTheFileAsItWas()
    {
        const QByteArray before = configBytes();
        QMenu tray;
        tray.addAction("报时");
        tray.addSeparator();
        tray.addAction("退出");
        OptionsDialog dlg(&tray);
        QSignalSpy applied(&dlg, &OptionsDialog::applied);
        QVERIFY(dlg.Confirm());
        QVERIFY(dlg.Confirm()); // 应用 twice
        QCOMPARE(applied.count(), 2);
        QCOMPARE(applied.at(0).at(0).toBool(), false);
        QCOMPARE(configBytes(), before);
    }

    void refusedInputsShowTheirPage_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("message");
        QTest::newRow("hours reversed") << "[Report]\r\nRLimit1=9\r\nRLimit2=8\r\n"
                                        << int(OptionsDialog::pgChime) << "报时时间段限制起始时间要小于结束时间！";
        QTest::newRow("equal hours") << "[Report]\r\nRLimit1=8\r\nRLimit2=8\r\n" << -1 << "";
        QTest::newRow("proxy without address") << "[Net]\r\nUsePxy=-1\r\nPxyAddr= \r\nPxyPort=8080\r\n"
                                               << int(OptionsDialog::pgNet) << "请指定代理服务器地址";
        QTest::newRow("port 0") << "[Net]\r\nUsePxy=-1\r\nPxyAddr=p\r\nPxyPort=0\r\n"
                                << int(OptionsDialog::pgNet) << "请指定正确的代理服务器端口";
        QTest::newRow("port too big") << "[Net]\r\nUsePxy=-1\r\nPxyAddr=p\r\nPxyPort=70000\r\n"
                                      << int(OptionsDialog::pgNet) << "请指定正确的代理服务器端口";
        QTest::newRow("port not a number") << "[Net]\r\nUsePxy=-1\r\nPxyAddr=p\r\nPxyPort=http\r\n"
                                           << int(OptionsDialog::pgNet) << "请指定正确的代理服务器端口";
        QTest::newRow("proxy off, empty fields") << "[Net]\r\nUsePxy=0\r\nPxyAddr=\r\nPxyPort=\r\n" << -1 << "";
        const QString holidayError = "节假日更新地址须以 https:// 开头，并含有 {year}";
        QTest::newRow("holiday url without year") << "[Holiday]\r\nUrl=https://h.example/2026.json\r\n"
                                                  << int(OptionsDialog::pgNet) << holidayError;
        QTest::newRow("holiday url in the clear") << "[Holiday]\r\nUrl=http://h.example/{year}.json\r\n"
                                                  << int(OptionsDialog::pgNet) << holidayError;
        QTest::newRow("holiday url") << "[Holiday]\r\nUrl=https://h.example/{year}.json\r\n" << -1 << "";
        const QString syncScheme = "同步服务器地址须以 https:// 或 http:// 开头";
        const QString syncLogin = "需要登录的同步服务器须用 https:// 地址";
        QTest::newRow("sync server not web") << "[Sync]\r\nUrl=ftp://dav.example/\r\n" << int(OptionsDialog::pgSync)
                                             << syncScheme;
        QTest::newRow("sync server without host") << "[Sync]\r\nUrl=https://\r\n" << int(OptionsDialog::pgSync)
                                                  << syncScheme;
        // A login over plain http could be read on the way; on this machine it stays here.
        QTest::newRow("sync login in the clear") << "[Sync]\r\nUrl=http://dav.example/\r\nUser=li\r\n"
                                                 << int(OptionsDialog::pgSync) << syncLogin;
        QTest::newRow("sync login to this machine") << "[Sync]\r\nUrl=http://127.0.0.1:5232/\r\nUser=li\r\n" << -1
                                                    << "";
        QTest::newRow("sync without login") << "[Sync]\r\nUrl=http://dav.example/\r\n" << -1 << "";
    }
    void refusedInputsShowTheirPage()
    {
        QFETCH(QString, config);
        QFETCH(int, page);
        QFETCH(QString, message);
        writeConfig(config.toUtf8());
        const QByteArray before = configBytes();
        OptionsDialog dlg(nullptr);
        dlg.ShowPage(OptionsDialog::pgGeneral);
        // Something changed too, so a refusal must also leave it unwritten.
        child<QCheckBox>(dlg, "chkConfExit")->toggle();
        BoxAnswer answer(QMessageBox::Ok);
        const bool ok = dlg.Confirm();
        QCOMPARE(ok, page < 0);
        if (page >= 0) {
            QVERIFY(answer.Answered());
            QCOMPARE(dlg.LastError(), message);
            QCOMPARE(dlg.CurrentPage(), page);
            QCOMPARE(configBytes(), before);
        }
    }

    void changedValuesAreWrittenAndApplied()
    {
        MainWindow frm(false);
        frm.ApplyStyle(0);
        QSignalSpy applied(&frm, &MainWindow::optionsApplied);
        QSignalSpy weather(&frm, &MainWindow::weatherSettingsChanged);
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<OptionsDialog *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            QCOMPARE(dlg->CurrentPage(), int(OptionsDialog::pgLook));
            child<QComboBox>(*dlg, "cbStyle")->setCurrentIndex(5);
            child<QSpinBox>(*dlg, "edtTaskH")->setValue(24);
            child<QLineEdit>(*dlg, "edtCity")->setText("广州");
            dlg->btnApply->click();
            dlg->btnApply->click(); // nothing new: no second weather change
            dlg->btnOK->click();
        });
        frm.OpenOptions(OptionsDialog::pgLook);
        QCOMPARE(frm.CurrentScheme(), 5);
        QCOMPARE(weather.count(), 1);
        QCOMPARE(applied.count(), 1);
        const QString text = FromGbk(configBytes());
        QVERIFY(text.contains("Style=5"));
        QVERIFY(text.contains("TaskH=24"));
        QVERIFY(text.contains("City=广州"));
        QVERIFY(text.startsWith("; my settings\r\n"));
        QVERIFY(text.contains("[Mine]\r\nx = 1\r\n"));
    }

    // The weather choices name the site their link opens; the 网络 page and the today
    // page's link say where the forecasts come from, and an old Config.ini reads the same.
    void weatherChoiceSaysWhereItsForecastsComeFrom()
    {
        writeConfig("[General]\r\nTrayHintOnStart=0\r\nAutoRun=0\r\nChkUpdate=0\r\nConfExit=0\r\n"
                    "[Weather]\r\nisClosed=-1\r\nServer=2\r\nUrl1=https://forecast.example.net/api\r\n");
        const QString borrowed = "预报数据来自 api.open-meteo.com（与“中央气象台”相同）";
        MainWindow frm(false);
        // The today page's link (the 网络 page has a label of that name too, while open).
        auto link = [&frm] { return frm.findChild<QLabel *>("lblWeaSite"); };
        QCOMPARE(link()->text(), QString("中国天气网"));
        QCOMPARE(link()->toolTip(), borrowed);
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<OptionsDialog *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            auto *server = child<QComboBox>(*dlg, "cbWeaServer");
            auto *data = child<QLabel>(*dlg, "lblWeaData");
            QCOMPARE(server->currentText(), QString("中国天气网"));
            QCOMPARE(data->text(), borrowed);
            const QStringList shown[] = {{"中央气象台", "预报数据来自 api.open-meteo.com"},
                                         {"天气在线", "预报数据来自 forecast.example.net"},
                                         {"中国天气网", borrowed}};
            for (int i : {0, 2, 1}) {
                server->setCurrentIndex(i);
                QCOMPARE(server->currentText(), shown[i][0]);
                QCOMPARE(data->text(), shown[i][1]);
            }
            dlg->btnOK->click();
        });
        frm.OpenOptions(OptionsDialog::pgNet);
        QVERIFY(FromGbk(configBytes()).contains("Server=1\r\n"));
        QCOMPARE(link()->text(), QString("天气在线"));
        QCOMPARE(link()->toolTip(), QString("预报数据来自 forecast.example.net"));
    }

    // The proxy fields emptied on 网络 are stored empty and still empty after a restart.
    void clearedFieldsStayCleared()
    {
        writeConfig("[Net]\r\nUsePxy=0\r\nPxyAddr=127.0.0.1\r\nPxyPort=8080\r\nPxyUser=li\r\n");
        const char *fields[] = {"edtPxyAddr", "edtPxyPort", "edtPxyUser"};
        {
            OptionsDialog dlg(nullptr);
            dlg.ShowPage(OptionsDialog::pgNet);
            for (const char *name : fields)
                child<QLineEdit>(dlg, name)->clear();
            dlg.btnOK->click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QVERIFY(configBytes().startsWith("[Net]\r\nUsePxy=0\r\nPxyAddr=\r\nPxyPort=\r\nPxyUser=\r\n"));
        delete CfgMgr;
        CfgMgr = new ConfigStore();
        OptionsDialog again(nullptr);
        for (const char *name : fields)
            QCOMPARE(child<QLineEdit>(again, name)->text(), QString());
    }

    // A stored value outside a control's range is shown clamped and left in the file until
    // the user sets the control. A control is read and set through its "value" property,
    // a radio button through "checked".
    void outOfRangeValuesStayUntilChanged_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QByteArray>("changed");
        QTest::addColumn<int>("typed");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("spin box above") << QByteArray("[Weather]\r\nFreshEvery=5000\r\n") << QByteArray("edtFreshEvery")
                                        << 1440 << QByteArray("edtFreshEvery") << 60 << QByteArray("FreshEvery=60");
        QTest::newRow("spin box below") << QByteArray("[Appearance]\r\nTaskH=2\r\n") << QByteArray("edtTaskH") << 15
                                        << QByteArray("edtTaskH") << 20 << QByteArray("TaskH=20");
        QTest::newRow("negative") << QByteArray("[TrayClock]\r\nExtX=-900\r\n") << QByteArray("edtExtX") << -200
                                  << QByteArray("edtExtX") << -5 << QByteArray("ExtX=-5");
        QTest::newRow("volume") << QByteArray("[Report]\r\nReportVol=150\r\n") << QByteArray("tbReportVol") << 100
                                << QByteArray("tbReportVol") << 40 << QByteArray("ReportVol=40");
        QTest::newRow("chime type") << QByteArray("[Report]\r\nType=7\r\n") << QByteArray("rgReport3") << 1
                                    << QByteArray("rgReport2") << 1 << QByteArray("Type=2");
    }
    void outOfRangeValuesStayUntilChanged()
    {
        QFETCH(QByteArray, config);
        QFETCH(QByteArray, control);
        QFETCH(int, shown);
        QFETCH(QByteArray, changed);
        QFETCH(int, typed);
        QFETCH(QByteArray, stored);
        auto property = [](QWidget *w) { return w->property("value").isValid() ? "value" : "checked"; };
        writeConfig(config);
        {
            OptionsDialog dlg(nullptr);
            auto *w = child<QWidget>(dlg, control.constData());
            QCOMPARE(w->property(property(w)).toInt(), shown);
            dlg.btnOK->click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QCOMPARE(configBytes(), config);
        delete CfgMgr;
        CfgMgr = new ConfigStore();
        OptionsDialog dlg(nullptr);
        auto *w = child<QWidget>(dlg, changed.constData());
        w->setProperty(property(w), typed);
        dlg.btnOK->click();
        QVERIFY2(configBytes().contains(stored), configBytes().constData());
    }

    // With Config.ini unwritable, 应用 and 确定 report the failure and keep the dialog open;
    // once the file can be written, 确定 saves and applies what was changed before.
    void failedSaveIsTriedAgain()
    {
        // A plain file where Config.ini's folder should be makes every save fail, even for root.
        const QString blocker = m_dir.filePath("blocker");
        const QString config = blocker + "/Config.ini";
        delete CfgMgr;
        CfgMgr = new ConfigStore(config, DeskPath);
        {
            QFile f(blocker);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("in the way");
        }
        OptionsDialog dlg(nullptr);
        QSignalSpy applied(&dlg, &OptionsDialog::applied);
        dlg.show();
        auto *confExit = child<QCheckBox>(dlg, "chkConfExit");
        const bool wanted = !confExit->isChecked();
        confExit->setChecked(wanted);
        for (QPushButton *button : {dlg.btnApply, dlg.btnOK}) {
            BoxAnswer answer(QMessageBox::Ok);
            button->click();
            QVERIFY(answer.Answered());
            QCOMPARE(dlg.LastError(), QStringLiteral("保存设置出错!"));
            QVERIFY(dlg.isVisible());
        }
        QCOMPARE(applied.count(), 0);

        QVERIFY(QFile::remove(blocker));
        dlg.btnOK->click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(applied.count(), 1);
        QCOMPARE(applied.at(0).at(0).toBool(), true);
        ConfigStore fresh(config, DeskPath);
        QCOMPARE(fresh.ReadBool(Cfg::GeneralConfExit), wanted);
        QDir(blocker).removeRecursively();
    }

    // 修改热键 → Ctrl+Alt+Y → 确定 → 确定: the new key is taken instead of the old one,
    // shown in the menu and stored, and a restart takes it again.
    void changedHotKeyIsTakenAndStored()
    {
        auto display = std::make_unique<FakeKeyDisplay>();
        FakeKeyDisplay *keys = display.get();
        KeyGrabRegistry::Instance().SetBackend(std::move(display));
        const quint32 oldKey = TextToHotKey("Ctrl+Alt+Win+R"), newKey = TextToHotKey("Ctrl+Alt+Y");
        {
            MainWindow frm(false);
            QCoreApplication::processEvents(); // the deferred start-up steps
            QVERIFY(keys->Ours.contains(oldKey));
            QTimer::singleShot(0, [&] {
                auto *dlg = qobject_cast<OptionsDialog *>(QApplication::activeModalWidget());
                QVERIFY(dlg);
                auto *list = child<ReportListView>(*dlg, "lvHK");
                list->setCurrentItem(list->Item(0)); // 报时
                QTimer::singleShot(0, [&] {
                    auto *editor = qobject_cast<HotKeyEditDialog *>(QApplication::activeModalWidget());
                    QVERIFY(editor);
                    QTest::keyClick(editor->HK, Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier);
                    editor->BtnOK->click();
                });
                child<QPushButton>(*dlg, "btnModHK")->click();
                QCOMPARE(list->Item(0)->text(1), QString("Ctrl+Alt+Y"));
                dlg->btnOK->click();
            });
            frm.OpenOptions(OptionsDialog::pgHotKeys);
            QVERIFY(keys->Ours.contains(newKey));
            QVERIFY(!keys->Ours.contains(oldKey));
            QCOMPARE(frm.Action("actReport")->text(), QString("报时\tCtrl+Alt+Y"));
        }
        QVERIFY(configBytes().contains("Report=Ctrl+Alt+Y;-1"));
        delete CfgMgr;
        CfgMgr = new ConfigStore();
        {
            MainWindow frm(false);
            QCoreApplication::processEvents();
            QVERIFY(keys->Ours.contains(newKey));
            QVERIFY(!keys->Ours.contains(oldKey));
            QCOMPARE(frm.Action("actReport")->text(), QString("报时\tCtrl+Alt+Y"));
        }
        KeyGrabRegistry::Instance().SetBackend(KeyGrabRegistry::DisplayBackend());
    }

    // In a keyring of its own (gnome-keyring on a private session bus): the password typed
    // on the network page is in the keyring and in no file; an old clear-text one moves in.
    void proxyPasswordGoesToTheKeyring()
    {
        if (!qEnvironmentVariableIsSet("HORALUNE_KEYRING_CHILD")) {
            if (QStandardPaths::findExecutable("dbus-run-session").isEmpty() ||
                QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty())
                QSKIP("dbus-run-session or gnome-keyring-daemon missing");
            QTemporaryDir home;
            QDir(home.path()).mkpath("run");
            QFile::setPermissions(home.filePath("run"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("HOME", home.path());
            env.insert("XDG_DATA_HOME", home.filePath("data"));
            env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
            env.insert("HORALUNE_KEYRING_CHILD", home.path());
            QProcess p;
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start("dbus-run-session",
                    {"--", "sh", "-c",
                     "printf '\\n' | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "
                     "exec \"$0\" proxyPasswordGoesToTheKeyring",
                     QFile::symLinkTarget("/proc/self/exe")});
            QVERIFY(p.waitForFinished(120000));
            const QString out = QString::fromUtf8(p.readAll());
            QVERIFY2(p.exitCode() == 0 && out.contains("Totals: 3 passed"), qPrintable(out));
            return;
        }
        const QString home = qEnvironmentVariable("HORALUNE_KEYRING_CHILD");
        qputenv("HORALUNE_REGISTRY", (home + "/registry.ini").toLocal8Bit());
        InitPaths(home + "/horalune");
        QDir().mkpath(home + "/horalune/Data");
        writeConfig("[Net]\r\nUsePxy=-1\r\nPxyAddr=proxy.lan\r\nPxyPort=3128\r\nPxyUser=li\r\nPxyPass=旧密码\r\n");
        KeychainSecretStore keyring;
        QString error;
        QVERIFY2(keyring.Write("Probe", "Probe", "x", &error), qPrintable(error));
        {
            OptionsDialog dlg(nullptr);
            QVERIFY(!FromGbk(configBytes()).contains("旧密码"));
            QCOMPARE(keyring.Read("Net", "ProxyPassword"), QStringLiteral("旧密码"));
            auto *pass = child<QLineEdit>(dlg, "edtPxyPass");
            pass->setText("s3cret-密码");
            pass->setModified(true);
            QVERIFY(dlg.Confirm());
        }
        QCOMPARE(keyring.Read("Net", "ProxyPassword"), QStringLiteral("s3cret-密码"));
        QDirIterator it(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (file.contains("/keyrings/"))
                continue; // the keyring's own (encrypted) store
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QVERIFY2(!bytes.contains("s3cret") && !bytes.contains(ToGbk("旧密码")), qPrintable(file));
        }
    }

    void screenshots()
    {
        const QString dir = qEnvironmentVariable("HORALUNE_SHOTS");
        if (dir.isEmpty() || QGuiApplication::platformName() != "xcb")
            QSKIP("HORALUNE_SHOTS and an X display give the pictures");
        InstallQtTranslations(qApp);
        for (int style : {0, 5}) {
            MainWindow frm(false);
            frm.ApplyStyle(style);
            OptionsDialog dlg(frm.TrayMenu(), &frm);
            dlg.ApplyScheme(style);
            dlg.SetLiveKeys(frm.HotKeys());
            dlg.move(60, 40);
            dlg.show();
            for (int page = 0; page < dlg.lstSide->count(); ++page) {
                dlg.ShowPage(page);
                QTest::qWait(400);
                QCOMPARE(QProcess::execute("import",
                                           {"-window", "root",
                                            QString("%1/options-style%2-page%3.png").arg(dir).arg(style).arg(page)}),
                         0);
            }
        }
    }
};

QTEST_MAIN(TstFrmSet)
#include "test_optionsdialog.moc"
