// The task-list file commands of the main window's "文件" menu: export all or the
// selected tasks, import a list, open a list in place of the current tasks.
#pragma once

class TFrmMain;
class TTaskMgr;
class QWidget;

// Connects and enables the main window's actExportSel, actExportAll, actImport and actOpen.
void InstallTaskListActions(TFrmMain *main, TTaskMgr *mgr);

// Export to a file the user picks; selected only needs rows selected on the task page.
void ExportTaskList(QWidget *parent, TTaskMgr &mgr, bool selectedOnly);
// Reads a list the user picks: added to the tasks, or (replace, after a confirmation)
// in their place. The task manager reports a file it cannot use and keeps the tasks.
void ReadTaskList(QWidget *parent, TTaskMgr &mgr, bool replace);
