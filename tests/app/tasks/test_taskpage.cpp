// The task page offscreen: views of the tree, recently run, recycle bin with restore and
// clear, search by name and pinyin, categories, counts, the list control's drawing rules.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolBar>
#include <QTreeWidget>

#include "core/Pinyin.h"
#include "app/main/MainWindow.h"
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include "tests/support/TaskUiRig.h"
#include "app/tasks/TaskCategories.h"
#include "app/tasks/CategoryChooser.h"
#include "app/tasks/TaskCategoriesDialog.h"
#include "app/tasks/AssignCategoryDialog.h"
#include "app/tasks/edit/TaskEditDialog.h"
#include "app/tasks/TaskPage.h"
#include "app/tasks/TaskWiring.h"
#include "app/reminders/ReminderWiring.h"
#include "ui/QtTranslations.h"
#include "tasks/TaskItem.h"
#include <QSignalSpy>
#include "controls/ReportListView.h"

class TstTaskPage : public QObject
{
    Q_OBJECT
    TaskUiRig m_rig;

    QStringList captions(TaskPage &page)
    {
        QStringList out;
        for (int i = 0; i < page.LvShow->RowCount(); ++i)
            out << page.LvShow->Item(i)->text(0);
        return out;
    }
    QStringList selected(TaskPage &page)
    {
        QStringList out;
        for (int r : page.LvShow->SelectedRowIndexes())
            out << page.LvShow->Item(r)->text(0);
        return out;
    }
    QStringList visibleButtons(TaskPage &page)
    {
        QStringList out;
        for (QAction *a : page.tbTask->actions())
            if (a->isVisible())
                out << a->text();
        return out;
    }
    void clickView(TaskPage &page, const QString &caption)
    {
        const auto found = page.tvTaskCatTime->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        page.tvTaskCatTime->scrollToItem(found.first());
        QTest::mouseClick(page.tvTaskCatTime->viewport(), Qt::LeftButton, {},
                          page.tvTaskCatTime->visualItemRect(found.first()).center());
    }
    void selectRows(TaskPage &page, const QStringList &names)
    {
        page.LvShow->clearSelection();
        for (int i = 0; i < page.LvShow->RowCount(); ++i)
            if (names.contains(page.LvShow->Item(i)->text(0)))
                page.LvShow->Item(i)->setSelected(true);
    }

private slots:
    void init() { m_rig.Start(); }

    void pinyin_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spell");
        QTest::addColumn<QString>("head");
        QTest::newRow("Chinese") << "开会提醒"
                                 << "kai hui ti xing"
                                 << "khtx";
        QTest::newRow("mixed") << "Go会议(1)"
                               << "G o hui yi ( 1 )"
                               << "Gohy(1)";
        QTest::newRow("full-width") << "ＡＢ３"
                                    << "A B 3"
                                    << "AB3";
        QTest::newRow("signs skipped") << "a-b，c"
                                       << "a b c"
                                       << "abc";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }

    void pinyin()
    {
        QFETCH(QString, text);
        QFETCH(QString, spell);
        QFETCH(QString, head);
        Pinyin hz;
        hz.SetHzText("旧");
        QCOMPARE(hz.GetHzSpell(), QString("jiu"));
        hz.SetHzText(text);
        QCOMPARE(hz.GetHzSpell(), spell);
        QCOMPARE(hz.GetPyHead(), head);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("initials") << "khtx" << QStringList{"开会提醒"};
        QTest::newRow("first syllable") << "kai" << QStringList{"开会提醒"};
        QTest::newRow("joined syllables") << "huiti" << QStringList{"开会提醒"};
        QTest::newRow("name") << "喝水" << QStringList{"喝水"};
        QTest::newRow("latin, any case") << "BACK" << QStringList{"Backup"};
        QTest::newRow("two rows") << "h" << QStringList{"开会提醒", "喝水"};
        QTest::newRow("none") << "zzz" << QStringList{};
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        m_rig.AddTask("开会提醒", "0", "2026-03-11 09:00");
        m_rig.AddTask("喝水", "0", "2026-03-10 11:00");
        m_rig.AddTask("Backup", "8", "2026-03-12 01:00");
        TaskPage page;
        page.show();
        page.btnFindClick();
        QVERIFY(page.edtFilter->isVisible());
        page.LvShow->Item(1)->setSelected(true);
        TypeText(page.edtFilter, text);
        QTest::keyClick(page.edtFilter, Qt::Key_Return);
        QStringList got = selected(page);
        got.sort();
        rows.sort();
        QCOMPARE(got, rows);
    }

    void views_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("all") << "全部任务" << QStringList{"A今天", "B明天", "C后天", "D将来", "E完毕", "F关机"};
        QTest::newRow("today") << "今天任务" << QStringList{"A今天", "F关机"};
        QTest::newRow("tomorrow") << "明天任务" << QStringList{"B明天"};
        QTest::newRow("after tomorrow") << "后天任务" << QStringList{"C后天"};
        QTest::newRow("future") << "将来任务" << QStringList{"A今天", "B明天", "C后天", "D将来", "F关机"};
        QTest::newRow("finished") << "过期任务" << QStringList{"E完毕"};
        QTest::newRow("reminders") << "提醒任务" << QStringList{"A今天", "B明天", "C后天", "D将来", "E完毕"};
        QTest::newRow("others") << "其它类型" << QStringList{"F关机"};
        QTest::newRow("category") << "工作" << QStringList{"B明天", "F关机"};
    }

    void views()
    {
        QFETCH(QString, view);
        QFETCH(QStringList, rows);
        m_rig.AddTask("A今天", "0", "2026-03-10 18:00");
        m_rig.AddTask("B明天", "0", "2026-03-11 08:00", "未执行", "工作");
        m_rig.AddTask("C后天", "0", "2026-03-12 08:00");
        m_rig.AddTask("D将来", "0", "2026-05-01 08:00");
        m_rig.AddTask("E完毕", "0", "执行完毕");
        m_rig.AddTask("F关机", "1", "2026-03-10 23:00", "未执行", "工作");
        TaskPage page;
        page.show();
        clickView(page, view);
        QCOMPARE(captions(page), rows);
        QCOMPARE(page.lblCounts->text(), QString("当前 6 个任务, 5 个提醒, 1 个其它任务"));
    }

    void recentlyRunShowsTenNewest()
    {
        for (int i = 1; i <= 15; ++i)
            m_rig.AddTask(QString("任务%1").arg(i), "0", "2026-03-11 08:00",
                          QString("2026-03-%1 08:00").arg(i % 2 ? 1 + i / 2 : 9 - i / 2, 2, 10, QChar('0')));
        m_rig.AddTask("从未", "0", "2026-03-11 08:00");
        TaskPage page;
        page.show();
        clickView(page, "最近运行");
        QCOMPARE(page.LvShow->RowCount(), 10);
        for (int i = 1; i < 10; ++i)
            QVERIFY(page.LvShow->SubItem(i - 1, 3) >= page.LvShow->SubItem(i, 3));
        QCOMPARE(page.LvShow->SubItem(0, 3), QString("2026-03-08 08:00"));
    }

    void recycleBin()
    {
        m_rig.AddTask("留下", "0", "2026-03-11 08:00");
        const QString gone = m_rig.AddTask("删掉", "1", "2026-03-12 08:00", "2026-03-01 08:00");
        m_rig.AddTask("再删", "0", "2026-03-13 08:00");
        TaskPage page;
        page.show();
        selectRows(page, {"删掉", "再删"});
        QString question;
        {
            BoxAnswer ok(QMessageBox::Ok, &question);
            page.btnDelClick();
        }
        QCOMPARE(question, QString("将删除到回收站, 您确定要删除吗？"));
        QCOMPARE(captions(page), QStringList{"留下"});
        QCOMPARE(page.lblCounts->text(), QString("当前 1 个任务, 1 个提醒, 0 个其它任务"));

        clickView(page, "回收站");
        QCOMPARE(visibleButtons(page), (QStringList{"删除", "恢复", "清空"}));
        // Moved from the last selected row to the first.
        QCOMPARE(captions(page), (QStringList{"再删", "删掉"}));
        // The stored next run and state, and the ID for restoring.
        QCOMPARE(page.LvShow->SubItem(1, 4), QString("2026-03-12 08:00"));
        QCOMPARE(page.LvShow->SubItem(1, 3), QString("2026-03-01 08:00"));
        QCOMPARE(page.LvShow->SubItem(1, 6), QString("开始"));
        QCOMPARE(page.LvShow->SubItem(1, 10), gone);
        // A due task refreshed meanwhile does not land among the bin's rows.
        TaskMgr->ShowTaskRow(TaskMgr->TaskList.front().get());
        QCOMPARE(page.LvShow->RowCount(), 2);

        selectRows(page, {"删掉"});
        page.btnRestoreClick();
        QCOMPARE(captions(page), QStringList{"再删"});
        QVERIFY(TaskMgr->FindTask(gone));
        QCOMPARE(m_rig.Stored(gone).Name, QString("删掉"));

        {
            BoxAnswer cancel(QMessageBox::Cancel, &question);
            page.btnClearClick();
        }
        QCOMPARE(question, QString("将清除回收站里所有内容，您确信吗？"));
        QCOMPARE(TaskMgr->SectionTasks("Deled").size(), 1);
        {
            BoxAnswer ok(QMessageBox::Ok);
            page.btnClearClick();
        }
        QCOMPARE(page.LvShow->RowCount(), 0);
        QVERIFY(TaskMgr->SectionTasks("Deled").isEmpty());

        clickView(page, "全部任务");
        QVERIFY(visibleButtons(page).contains("增加"));
        QVERIFY(!visibleButtons(page).contains("恢复"));
        QCOMPARE(captions(page), (QStringList{"留下", "删掉"}));
    }

    void discardFromBin()
    {
        const QString id = m_rig.AddTask("丢弃", "0", "2026-03-12 08:00");
        TaskMgr->DeleteTask(id, true);
        TaskPage page;
        page.show();
        clickView(page, "回收站");
        selectRows(page, {"丢弃"});
        QString question;
        {
            BoxAnswer ok(QMessageBox::Ok, &question);
            page.btnDelClick();
        }
        QCOMPARE(question, QString("将从回收站彻底删除, 您确定吗？"));
        QCOMPARE(page.LvShow->RowCount(), 0);
        QVERIFY(TaskMgr->SectionTasks("Deled").isEmpty());
        QVERIFY(TaskMgr->SectionTasks("Using").isEmpty());
    }

    void categories()
    {
        const QString id = m_rig.AddTask("写报告", "0", "2026-03-11 08:00", "未执行", "工作");
        TaskPage page;
        page.show();
        // Renaming "工作" leaves the task under no category node.
        {
            TaskCategoriesDialog dlg;
            QCOMPARE(dlg.Names(), (QStringList{"默认", "工作", "学习", "娱乐"}));
            dlg.lstCat->setCurrentRow(1);
            QTimer::singleShot(50, [] {
                auto *edit = QApplication::activeModalWidget()->findChild<QLineEdit *>("edtInput");
                QCOMPARE(edit->selectedText(), QString("工作"));
                edit->setText("项目");
                QApplication::activeModalWidget()->findChildren<QPushButton *>().first()->click();
            });
            dlg.btnEditClick();
            dlg.accept();
        }
        QCOMPARE(CfgMgr->ReadString("General", "TaskCat"), QString("默认;项目;学习;娱乐;"));
        page.BuildViewTree();
        QVERIFY(page.tvTaskCatTime->findItems("工作", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
        clickView(page, "项目");
        QCOMPARE(page.LvShow->RowCount(), 0);
        QCOMPARE(m_rig.Stored(id).P(TP::Category), QString("工作"));

        // "设置分类" gives the selected tasks the chosen category.
        clickView(page, "全部任务");
        selectRows(page, {"写报告"});
        QTimer::singleShot(50, [] {
            auto *dlg = qobject_cast<AssignCategoryDialog *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            QCOMPARE(dlg->FrameCat1->lblCat->text(), QString("选择分类："));
            dlg->FrameCat1->edtCat->setCurrentText("学习");
            dlg->accept();
        });
        page.SetCategoryClick();
        QCOMPARE(m_rig.Stored(id).P(TP::Category), QString("学习"));
        QCOMPARE(page.LvShow->SubItem(0, 5), QString("学习"));
    }

    void testCaptionFollowsRow()
    {
        m_rig.AddTask("提醒我", "0", "2026-03-11 08:00");
        m_rig.AddTask("关机", "1", "2026-03-11 08:00");
        TaskPage page;
        selectRows(page, {"关机"});
        QCOMPARE(page.Act("btnTest")->text(), QString("运行"));
        selectRows(page, {"提醒我"});
        QCOMPARE(page.Act("btnTest")->text(), QString("测试"));
    }

    void startStopCopy()
    {
        const QString id = m_rig.AddTask("复制我", "0", "2026-03-11 08:00");
        TaskPage page;
        selectRows(page, {"复制我"});
        page.btnStopClick();
        QCOMPARE(m_rig.Stored(id).P(TP::State), QString("停止"));
        QCOMPARE(page.LvShow->SubItem(0, 6), QString("停止"));
        page.btnStartClick();
        QCOMPARE(m_rig.Stored(id).P(TP::State), QString("开始"));
        page.btnCopyClick();
        QCOMPARE(captions(page), (QStringList{"复制我", "复制我"}));
        QCOMPARE(TaskMgr->SectionTasks("Using").size(), 2);
    }

    void appearanceSettings()
    {
        m_rig.Start("[Appearance]\r\nTaskH=26\r\nTaskLine=0\r\nTaskRowClr=$000000FF\r\n");
        TaskPage page;
        QCOMPARE(page.LvShow->RowHeight(), 26);
        QVERIFY(!page.LvShow->GridLines());
        QCOMPARE(page.LvShow->RowColor(0), QColor(Qt::white));
        QCOMPARE(page.LvShow->RowColor(1), QColor(255, 0, 0));
        m_rig.Start("[Appearance]\r\nTaskAlterRowClr=0\r\n");
        TaskPage plain;
        QCOMPARE(plain.LvShow->RowHeight(), 18);
        QCOMPARE(plain.LvShow->RowColor(1), QColor(Qt::white));
        m_rig.Start();
        TaskPage defaults;
        QCOMPARE(defaults.LvShow->RowColor(1), QColor(0xE4, 0xE4, 0xE2));
    }

    void cutText()
    {
        const QFontMetrics fm(QApplication::font());
        QCOMPARE(CutTextToWidth(fm, "短", 200), QString("短"));
        const QString long_ = "一二三四五六七八九十一二三四五六七八九十";
        const QString cut = CutTextToWidth(fm, long_, fm.horizontalAdvance("一二三四五") + 1);
        QCOMPARE(cut, QString("一二三...")); // fits "一二三四五", two more go
        QCOMPARE(CutTextToWidth(fm, "abc", 1), QString("..."));
    }

    void listCheckBoxes()
    {
        ReportListView lv;
        lv.setColumnCount(2);
        QTreeWidgetItem *before = lv.AddItem({"a", "1"});
        QVERIFY(!(before->flags() & Qt::ItemIsUserCheckable));
        lv.SetCheckBoxes(true);
        QVERIFY(before->flags() & Qt::ItemIsUserCheckable);
        QCOMPARE(before->checkState(0), Qt::Unchecked);
        QTreeWidgetItem *after = lv.AddItem({"b", "2"});
        QCOMPARE(after->checkState(0), Qt::Unchecked);
        after->setCheckState(0, Qt::Checked);
        lv.SetCheckBoxes(false);
        QVERIFY(!after->data(0, Qt::CheckStateRole).isValid());
    }

    void headerSortToggles()
    {
        m_rig.AddTask("b", "0", "1");
        m_rig.AddTask("A", "0", "2");
        m_rig.AddTask("c", "0", "3");
        TaskPage page;
        ReportListView::SortAscending = false;
        page.LvShow->SortByHeader(0);
        QCOMPARE(captions(page), (QStringList{"A", "b", "c"}));
        page.LvShow->SortByHeader(0);
        QCOMPARE(captions(page), (QStringList{"c", "b", "A"}));
        // Rows still match their tasks after sorting.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(TaskMgr->FindTask(page.LvShow->SubItem(i, 10))->Name, page.LvShow->Item(i)->text(0));
        // A task shown again after sorting and a deletion updates its own row, not a new one.
        const QString idA = TaskMgr->TaskList[1]->ID, idC = TaskMgr->TaskList[2]->ID;
        page.LvShow->DeleteRow(page.LvShow->FindRow(idC));
        QCOMPARE(page.LvShow->FindRow(idC), -1);
        TaskMgr->TaskList[1]->Name = "A2";
        TaskMgr->ShowTaskRow(idA);
        QCOMPARE(captions(page), (QStringList{"b", "A2"}));
        QCOMPARE(page.LvShow->SubItem(page.LvShow->FindRow(idA), 10), idA);
    }

    // Pictures for a person to look at, in three styles: the task page at the default size
    // and maximised (under a window manager), the editor on its tallest page and on the
    // power page, a reminder and a message box. Runs when HORALUNE_SHOTS names a folder and
    // an X display is there (QT_QPA_PLATFORM=xcb); the screen size is the display's.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("HORALUNE_SHOTS");
        if (dir.isEmpty() || QGuiApplication::platformName() != "xcb")
            QSKIP("HORALUNE_SHOTS and an X display give the pictures");
        m_rig.Start("[Weather]\r\nisClosed=-1\r\n[General]\r\nTrayHintOnStart=0\r\nChkUpdate=0\r\n");
        m_rig.AddTask("开会提醒", "0", "2026-03-10 14:30", "未执行", "工作");
        m_rig.AddTask("喝水", "0", "2026-03-10 11:00", "2026-03-10 10:00");
        m_rig.AddTask("关机", "1", "2026-03-10 23:00");
        m_rig.AddTask("每周备份 /home/li/Documents 到移动硬盘", "26", "2026-03-14 02:00", "2026-03-07 02:00", "工作");
        m_rig.AddTask("生日", "0", "执行完毕", "2026-03-01 08:00", "娱乐");
        TaskMgr->StopTask(TaskMgr->TaskList.back()->ID);
        InstallQtTranslations(qApp); // as the program does at start
        const QSize screen = QGuiApplication::primaryScreen()->size();
        auto shoot = [&](const QString &name) {
            QTest::qWait(500);
            const QString file = QString("%1/%2x%3-%4.png").arg(dir).arg(screen.width()).arg(screen.height()).arg(name);
            QCOMPARE(QProcess::execute("import", {"-window", "root", file}), 0);
        };
        for (int style : {0, 4, 5}) {
            MainWindow frm(false);
            QWidget *sheet = frm.findChild<QWidget *>("tsTask");
            QVERIFY(sheet);
            frm.ApplyStyle(style);
            frm.show();
            frm.findChild<QTabWidget *>("pgcAll")->setCurrentWidget(sheet);
            auto *page = frm.findChild<TaskPage *>();
            QVERIFY(page);
            page->btnFindClick();
            page->LvShow->Item(1)->setSelected(true);
            shoot(QString("style%1-taskpage").arg(style));
            frm.showMaximized();
            shoot(QString("style%1-taskpage-maximised").arg(style));
            frm.showNormal();
            for (const auto &[caption, name] : {std::pair{"提醒", "editor-reminder"}, {"关机", "editor-shutdown"}}) {
                TaskEditDialog dlg(&frm);
                dlg.setStyleSheet(frm.styleSheet());
                dlg.setWindowTitle("添加任务");
                dlg.SelectAction(0);
                const auto found = dlg.tvTask->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
                dlg.tvTask->setCurrentItem(found.last());
                if (QString(name) == "editor-reminder") {
                    dlg.edtTitle->setText("开会提醒");
                    dlg.Memo1->setPlainText("下午两点半 三楼会议室");
                    dlg.rbSch[6]->setChecked(true);
                    // Snoozing adds its rows: the tallest the editor gets.
                    dlg.findChild<QCheckBox *>("chkDelayAlert")->setChecked(true);
                }
                dlg.show();
                shoot(QString("style%1-%2").arg(style).arg(name));
                dlg.reject();
            }
            auto task = std::make_unique<TaskItem>();
            task->Name = "开会提醒";
            task->P(TP::ReminderText) = "下午两点半 三楼会议室";
            QPointer<QWidget> reminder = ShowReminderWindow(std::move(task), false, "14:30", false);
            QVERIFY(reminder);
            reminder->setStyleSheet(frm.styleSheet());
            shoot(QString("style%1-reminder").arg(style));
            delete reminder;
            QMessageBox box(QMessageBox::Question, "确认退出",
                            "    您确定要退出 Velmora[Horalune]吗？\r\n\r\n      点击确定退出，点击取消返回",
                            QMessageBox::Ok | QMessageBox::Cancel, &frm);
            box.setStyleSheet(frm.styleSheet());
            box.show();
            shoot(QString("style%1-messagebox").arg(style));
        }
    }

    // A reminder made in the editor one minute ahead comes due on the tick, its row shows
    // the following run, and a fresh task manager reads it back from the file.
    void reminderFiresAndSurvivesRestart()
    {
        struct RecordingReminders : ITaskReminderWindow
        {
            QStringList Shown;
            void ShowReminder(std::unique_ptr<TaskItem> copy, bool, const QString &due, bool) override
            {
                Q_UNUSED(due);
                Shown << copy->Name;
            }
        } reminders;
        TaskMgr->SetReminderWindow(&reminders);
        TaskPage page;
        page.show();
        QTimer::singleShot(50, [] {
            auto *dlg = qobject_cast<TaskEditDialog *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            dlg->edtTitle->setText("一分钟后");
            dlg->findChild<QSpinBox *>("edtMinute")->setValue(1);
            QTest::mouseClick(dlg->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
        });
        page.btnAddClick();
        QCOMPARE(page.LvShow->SubItem(0, 4), QString("2026-03-10 10:01"));
        TaskMgr->Tick();
        QVERIFY(reminders.Shown.isEmpty());
        m_rig.Clock.At = m_rig.Clock.At.addSecs(60);
        TaskMgr->Tick();
        QCOMPARE(reminders.Shown, QStringList{"一分钟后"});
        QCOMPARE(page.LvShow->SubItem(0, 4), QString("2026-03-10 10:02"));
        QCOMPARE(page.LvShow->SubItem(0, 3), QString("2026-03-10 10:01"));
        const QString id = page.LvShow->SubItem(0, 10);

        TaskStore again;
        again.SetFiles(TaskMgr->TaskFile(), TaskMgr->LegacyTaskFile());
        QVERIFY(again.LoadTaskFile());
        const TaskItem *t = again.FindTask(id);
        QVERIFY(t);
        QCOMPARE(t->Name, QString("一分钟后"));
        QCOMPARE(t->P(TP::NextRun), QString("2026-03-10 10:02"));
        TaskMgr->SetReminderWindow(nullptr);
    }

    void addThroughEditorFromPage()
    {
        TaskPage page;
        page.show();
        QTimer::singleShot(50, [] {
            auto *dlg = qobject_cast<TaskEditDialog *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            QCOMPARE(dlg->windowTitle(), QString("添加任务"));
            dlg->edtTitle->setText("页面新增");
            QTest::mouseClick(dlg->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
        });
        page.btnAddClick();
        QCOMPARE(captions(page), QStringList{"页面新增"});
        QCOMPARE(page.lblCounts->text(), QString("当前 1 个任务, 1 个提醒, 0 个其它任务"));
    }

    // The store announces a burst of changes once, after the operation; the today link,
    // the page's counts and (once shown) its list follow without being told.
    void viewsFollowTheStore()
    {
        m_rig.AddTask("喝水", "0", "2026-03-10 11:00");
        MainWindow frm(false);
        ConnectTaskManager(&frm, TaskMgr);
        auto *link = frm.findChild<QLabel *>("lblTaskInfo");
        QCOMPARE(link->text(), QString("今日 1 个任务"));
        frm.ShowMainPage(MainWindow::pgTask);
        auto *page = frm.findChild<TaskPage *>();
        QVERIFY(page);
        QSignalSpy announced(TaskMgr, &TaskStore::tasksChanged);
        m_rig.AddTask("开会", "0", "2026-03-10 15:00");
        m_rig.AddTask("复诊", "0", "2026-03-11 09:00");
        QCOMPARE(announced.count(), 0);
        QTRY_COMPARE(announced.count(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(announced.count(), 1);
        QCOMPARE(link->text(), QString("今日 2 个任务"));
        QCOMPARE(page->lblCounts->text(), QString("当前 3 个任务, 3 个提醒, 0 个其它任务"));
        frm.show();
        frm.findChild<QTabWidget *>("pgcAll")->setCurrentWidget(frm.findChild<QWidget *>("tsTask"));
        QTRY_COMPARE(captions(*page).size(), 3);

        // A task the page shows selected stays selected when the store changes under it.
        selectRows(*page, {"复诊"});
        TaskMgr->DeleteTask(m_rig.AddTask("临时", "0", "2026-03-12 09:00"), false);
        QTRY_COMPARE(announced.count(), 2);
        QCOMPARE(selected(*page), QStringList{"复诊"});
    }

    // Every category chooser follows the list and keeps its choice while the name stays.
    void choosersFollowTheCategoryList()
    {
        CategoryChooser a, b;
        a.SetCategory("学习");
        WriteTaskCats({"学习", "家务"});
        QCOMPARE(a.edtCat->count(), 2);
        QCOMPARE(a.Category(), QString("学习"));
        QCOMPARE(b.Category(), QString("学习")); // "默认" is gone: the first name
        QCOMPARE(b.edtCat->itemText(1), QString("家务"));
    }
};

QTEST_MAIN(TstTaskPage)
#include "test_taskpage.moc"
