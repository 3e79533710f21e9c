// Brendix, the system hot keys: "系统热键".
#include "plugins/api/UIntfImpBase.h"
#include "plugins/brendix/UfrmMain.h"
#include "tasks/UExtLibs.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class TIntf : public TIntfImpBase
{
public:
    TIntf()
    {
        // This library's copy of the volume library's loader reports through a box too.
        ExtLibWarning = [](const QString &text, const QString &title) { QMessageBox::warning(nullptr, title, text); };
    }

protected:
    TPlugInfo Info() const override { return {QStringLiteral("系统热键"), 0, QStringLiteral("系统热键")}; }
    TPlugWindow *CreateWindow(QWidget *parent) override { return new TfrmMain(parent); }
};

} // namespace

HORALUNE_PLUGIN_EXPORT(TIntf)
