// Yorwick, today in history: "历史今日".
#include "plugins/api/UIntfImpBase.h"
#include "plugins/yorwick/UfrmMain.h"

#include <QToolBar>

namespace {

class TIntf : public TIntfImpBase
{
protected:
    TPlugInfo Info() const override { return {QStringLiteral("历史今日"), 0, QStringLiteral("测试测试")}; }
    TPlugWindow *CreateWindow(QWidget *parent) override
    {
        auto *w = new TfrmMain(parent);
        w->SetToolBarStyle(4);
        return w;
    }
    void FontChanged(const QFont &font) override
    {
        if (auto *w = static_cast<TfrmMain *>(Window()))
            w->AdvToolBar5->setFont(font);
    }
    void StyleChanged(int style) override
    {
        if (auto *w = static_cast<TfrmMain *>(Window()))
            w->SetToolBarStyle(style);
    }
    void Refresh() override
    {
        if (auto *w = static_cast<TfrmMain *>(Window()))
            w->ReadHistoryResult();
    }
};

} // namespace

HORALUNE_PLUGIN_EXPORT(TIntf)
