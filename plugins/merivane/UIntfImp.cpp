// Merivane, the world time: "世界时间".
#include "plugins/api/UIntfImpBase.h"
#include "plugins/merivane/UfrmMain.h"

namespace {

class TIntf : public TIntfImpBase
{
protected:
    TPlugInfo Info() const override { return {QStringLiteral("世界时间"), 0, QStringLiteral("世界时间")}; }
    TPlugWindow *CreateWindow(QWidget *parent) override { return new TfrmMain(parent); }
};

} // namespace

HORALUNE_PLUGIN_EXPORT(TIntf)
