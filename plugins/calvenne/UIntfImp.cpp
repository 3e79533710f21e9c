// Calvenne, the date calculator: "日期计算".
#include "plugins/api/UIntfImpBase.h"
#include "plugins/calvenne/UfrmCompute.h"

namespace {

class TIntf : public TIntfImpBase
{
protected:
    TPlugInfo Info() const override { return {QStringLiteral("日期计算"), 0, QStringLiteral("测试测试")}; }
    TPlugWindow *CreateWindow(QWidget *parent) override { return new TfrmCompute(parent); }
    void FontChanged(const QFont &) override
    {
        if (auto *w = static_cast<TfrmCompute *>(Window()))
            w->SetResultColour(QColor(0, 128, 0));
    }
};

} // namespace

HORALUNE_PLUGIN_EXPORT(TIntf)
