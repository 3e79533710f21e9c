// Connects the task manager to the desktop: idle time, synthetic input, the keyring,
// error boxes, the main window's tick and session events, and the today page's summary.
#pragma once

class TFrmMain;
class TTaskMgr;

// Before the main window exists (its creation loads the tasks).
void InstallTaskServices(TTaskMgr *mgr, bool bootStart);
// Once the main window exists.
void ConnectTaskManager(TFrmMain *main, TTaskMgr *mgr);
