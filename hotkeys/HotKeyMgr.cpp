#include "hotkeys/HotKeyMgr.h"

#include "core/Globals.h"
#include "core/UCfgMgr.h"
#include "core/UHotKeyText.h"
#include "platform/UKeyGrabs.h"

#include <QPointer>
#include <QSignalBlocker>

THotKeyCtrl::THotKeyCtrl(QObject *parent) : QObject(parent) {}

THotKeyCtrl::~THotKeyCtrl() { ClearHotKeys(); }

quint32 THotKeyCtrl::AddHotKey(quint32 value)
{
    if (!HotKeyAllowed(value))
        return 0;
    QPointer<THotKeyCtrl> self(this);
    const int id = TKeyGrabs::Instance().Add(value, this, [self](quint32 pressed, int index) {
        if (self)
            emit self->OnHotKeyPressed(pressed, quint16(index));
    });
    if (!id)
        return 0;
    m_records.append({value, id});
    return quint32(id);
}

bool THotKeyCtrl::HotKeyAvailable(quint32 value)
{
    return HotKeyAllowed(value) && TKeyGrabs::Instance().Available(value, this);
}

void THotKeyCtrl::ClearHotKeys()
{
    while (!m_records.isEmpty())
        TKeyGrabs::Instance().Remove(m_records.takeLast().id);
}

bool THotKeyCtrl::Holds(quint32 value) const
{
    for (const TRecord &r : m_records)
        if (r.value == value)
            return true;
    return false;
}

THotKeyMgr::THotKeyMgr(const QList<THotKeyAction> &actions, QObject *parent) :
    THotKeyMgr(actions, Cfg::HotKeyAction, parent)
{}

THotKeyMgr::THotKeyMgr(const QList<THotKeyAction> &actions, const TCfgKey &family, QObject *parent) :
    QObject(parent), m_actions(actions), m_family(family), m_ctrl(new THotKeyCtrl(this))
{
    connect(m_ctrl, &THotKeyCtrl::OnHotKeyPressed, this, [this](quint32 value, quint16) { Dispatch(value); });
}

THotKeyMgr::~THotKeyMgr() { m_ctrl->ClearHotKeys(); }

void THotKeyMgr::FillDefaults(bool doRegister)
{
    m_rows.clear();
    for (const THotKeyAction &a : std::as_const(m_actions)) {
        THotKeyRow row;
        row.Caption = QString::fromUtf8(a.Caption);
        row.Text = QString::fromUtf8(a.DefaultText);
        row.StorageKey = QString::fromUtf8(a.StorageKey);
        row.Action = QString::fromUtf8(a.Action);
        row.Mirror = a.Mirror;
        m_rows.append(row);
    }
    emit rowsReset();
    if (doRegister)
        RegisterAll();
}

void THotKeyMgr::LoadHotKeys(bool doRegister)
{
    QStringList lines;
    CfgMgr->ReadSectionValues(QString::fromLatin1(m_family.Section), lines);
    for (const QString &line : std::as_const(lines)) {
        const THotKeyLine l = ParseHotKeyLine(line);
        const int row = RowOf(l.Name);
        if (row < 0)
            continue;
        m_rows[row].Text = l.Text;
        if (l.Enabled)
            m_rows[row].Enabled = *l.Enabled;
    }
    emit rowsReset();
    if (doRegister)
        RegisterAll();
}

void THotKeyMgr::ResetAndLoad(bool fill, bool doRegister)
{
    if (fill)
        FillDefaults(false);
    LoadHotKeys(doRegister);
}

void THotKeyMgr::RegisterAll()
{
    m_ctrl->ClearHotKeys();
    for (THotKeyRow &row : m_rows) {
        row.Value = TextToHotKey(row.Text);
        row.Refused = false;
        // Two rows with one key share its grab; a row without a key takes nothing.
        if (!row.Enabled || row.Text.trimmed().isEmpty() || (row.Value && m_ctrl->Holds(row.Value)))
            continue;
        // Refused: taken by another program, not a key (a damaged entry), or a key
        // that would take typing away from every program.
        if (!row.Value || !m_ctrl->AddHotKey(row.Value)) {
            row.Refused = true;
            WriteLog("注册热键出错! " + row.Text);
        }
    }
    m_registered = true;
    emit rowsReset();
    emit registrationChanged();
}

void THotKeyMgr::UnregisterAll()
{
    m_ctrl->ClearHotKeys();
    for (THotKeyRow &row : m_rows)
        row.Refused = false;
    m_registered = false;
    emit rowsReset();
    emit registrationChanged();
}

void THotKeyMgr::SaveHotKeys()
{
    for (const THotKeyRow &row : std::as_const(m_rows))
        CfgMgr->WriteString(m_family, row.StorageKey, FormatHotKeyValue(row.Text, row.Enabled));
    CfgMgr->SaveConfig();
}

void THotKeyMgr::SaveRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const THotKeyRow &r = m_rows[row];
    CfgMgr->WriteString(m_family, r.StorageKey, FormatHotKeyValue(r.Text, r.Enabled));
    CfgMgr->SaveConfig();
}

void THotKeyMgr::Dispatch(quint32 value)
{
    // Names first: an action may reload the rows (the switch that turns keys off).
    QStringList names;
    for (const THotKeyRow &row : std::as_const(m_rows))
        if (row.Value == value && row.Enabled)
            names.append(row.Action);
    QPointer<THotKeyMgr> self(this);
    for (const QString &name : std::as_const(names)) {
        if (!self)
            return;
        emit actionTriggered(name);
    }
}

bool THotKeyMgr::IsAvailable(quint32 value)
{
    if (m_availability && m_availability != this)
        return m_availability->IsAvailable(value);
    return m_ctrl->HotKeyAvailable(value);
}

int THotKeyMgr::RowOf(const QString &storageKey) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].StorageKey == storageKey)
            return i;
    return -1;
}

void THotKeyMgr::SetRowEnabled(int row, bool enabled)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].Enabled == enabled)
        return;
    m_rows[row].Enabled = enabled;
    SaveRow(row);
    emit rowChanged(row);
}

void THotKeyMgr::SetRowText(int row, const QString &text)
{
    if (row < 0 || row >= m_rows.size() || text.isEmpty())
        return;
    m_rows[row].Text = text;
    emit rowChanged(row);
}
