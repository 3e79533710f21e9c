// The main window's todo page and its "新待办" action.
#include "app/main/Main.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>

#include "notes/UfrmTodo.h"

TfrmTodo *TFrmMain::TodoPage()
{
    if (!m_todoPage) {
        m_todoPage = new TfrmTodo(tsTodo);
        SetSheetPage(tsTodo, m_todoPage);
        connect(m_todoPage, &TfrmTodo::statusText, lblRight, &QLabel::setText);
        connect(m_todoPage, &TfrmTodo::todoChanged, this, &TFrmMain::todoChanged);
        connect(this, &TFrmMain::optionsApplied, m_todoPage, &TfrmTodo::ApplyAppearance);
    }
    return m_todoPage;
}

void TFrmMain::NewTodoExecute()
{
    OpenInfoPage(2);
    TodoPage()->btnTodoAdd->trigger();
}
