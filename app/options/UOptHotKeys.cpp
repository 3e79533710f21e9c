#include "app/options/UOptHotKeys.h"

#include "core/UCfgMgr.h"
#include "hotkeys/HotKeyActions.h"
#include "hotkeys/UHotKeyPage.h"

#include <QBoxLayout>
#include <QLabel>

TOptHotKeys::TOptHotKeys(QWidget *parent) : TOptPage(QStringLiteral("热键"), parent) {}

void TOptHotKeys::SetLiveKeys(THotKeyMgr *live)
{
    if (m_page || !live)
        return;
    m_page = new THotKeyPage(MainHotKeyActions(), live, this);
    Body()->addWidget(m_page, 1);
    Load();
}

QList<std::pair<quint32, bool>> TOptHotKeys::Rows() const
{
    QList<std::pair<quint32, bool>> rows;
    if (m_page)
        for (const THotKeyRow &row : m_page->Manager()->Rows())
            rows.append({row.Value, row.Enabled});
    return rows;
}

void TOptHotKeys::Load()
{
    TOptPage::Load();
    if (!m_page)
        return;
    m_page->SetHotKeysEnabled(!CfgMgr->ReadBool(Cfg::GeneralDisableHK));
    m_loadedRows = Rows();
    m_loadedEnabled = m_page->HotKeysEnabled();
}

bool TOptHotKeys::Save()
{
    bool changed = TOptPage::Save();
    if (!m_page)
        return changed;
    if (Rows() != m_loadedRows) {
        m_page->Save();
        m_loadedRows = Rows();
        changed = true;
    }
    if (m_page->HotKeysEnabled() != m_loadedEnabled) {
        m_loadedEnabled = m_page->HotKeysEnabled();
        CfgMgr->WriteBool(Cfg::GeneralDisableHK, !m_loadedEnabled);
        changed = true;
    }
    return changed;
}
