#include "ui/SettingsPage.h"

#include "core/ConfigStore.h"
#include "ui/Fonts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

namespace {
void ShowColour(QPushButton *b, quint32 colour)
{
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; min-width: 48px; }").arg(ColourOf(colour).name()));
    b->setProperty("colour", colour);
}

void ShowFont(QPushButton *b, const QString &text, const FontSpec &fontText)
{
    b->setToolTip(QStringLiteral("%1 %2").arg(fontText.name).arg(fontText.size));
    b->setText(text);
}
} // namespace

SettingsPage::SettingsPage(const QString &caption, QWidget *parent) :
    QWidget(parent), m_caption(caption), m_body(new QVBoxLayout(this))
{
    m_body->setContentsMargins(12, 10, 12, 10);
    m_body->setSpacing(6);
}

void SettingsPage::Load()
{
    for (auto &b : m_bindings)
        b.first();
}

bool SettingsPage::Check(QString &) { return true; }

bool SettingsPage::Save()
{
    bool changed = false;
    for (auto &b : m_bindings)
        changed = b.second() || changed;
    return changed;
}

void SettingsPage::RadioPair(QRadioButton *first, QRadioButton *second, std::function<bool()> storedFirst,
                         std::function<void(bool)> write)
{
    auto loaded = std::make_shared<bool>(true);
    Bind(
        [=, this] {
            *loaded = storedFirst();
            (*loaded ? first : second)->setChecked(true);
        },
        [=, this] {
            if (first->isChecked() == *loaded)
                return false;
            write(*loaded = first->isChecked());
            return true;
        });
}

void SettingsPage::Bind(std::function<void()> load, std::function<bool()> save)
{
    m_bindings.append({std::move(load), std::move(save)});
}

QBoxLayout *SettingsPage::Row(QWidget *into)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    if (into && into->layout())
        static_cast<QBoxLayout *>(into->layout())->addLayout(row);
    else
        m_body->addLayout(row);
    return row;
}

QGroupBox *SettingsPage::Group(const QString &title)
{
    auto *g = new QGroupBox(title, this);
    new QVBoxLayout(g);
    m_body->addWidget(g);
    return g;
}

QCheckBox *SettingsPage::BoolBox(const ConfigKey &key, const QString &text, const char *name, QWidget *into)
{
    auto *box = new QCheckBox(text, into ? into : this);
    box->setObjectName(QString::fromLatin1(name));
    if (!into)
        m_body->addWidget(box);
    auto loaded = std::make_shared<bool>(false);
    Bind([=, this] { box->setChecked(keep(*loaded, readBool(key))); },
         [=, this] {
             if (box->isChecked() == *loaded)
                 return false;
             writeBool(key, *loaded = box->isChecked());
             return true;
         });
    return box;
}

// A control with value()/setValue() bound to an integer key.
template <class Control>
Control *SettingsPage::bindInteger(Control *box, const ConfigKey &key, int low, int high, const char *name)
{
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(low, high);
    auto loaded = std::make_shared<int>(0);
    Bind([=, this] { box->setValue(keep(*loaded, readInteger(key))); },
         [=, this] {
             // An out-of-range stored value shows clamped and stays until the user changes it.
             if (box->value() == *loaded || box->value() == qBound(low, *loaded, high))
                 return false;
             writeInteger(key, *loaded = box->value());
             return true;
         });
    return box;
}

QSpinBox *SettingsPage::IntBox(const ConfigKey &key, int low, int high, const char *name, QWidget *parent)
{
    return bindInteger(new QSpinBox(parent ? parent : this), key, low, high, name);
}

QSlider *SettingsPage::SliderBox(const ConfigKey &key, int low, int high, const char *name, QWidget *parent)
{
    return bindInteger(new QSlider(Qt::Horizontal, parent ? parent : this), key, low, high, name);
}

QLineEdit *SettingsPage::TextBox(const ConfigKey &key, const char *name, QWidget *parent)
{
    auto *box = new QLineEdit(parent ? parent : this);
    box->setObjectName(QString::fromLatin1(name));
    auto loaded = std::make_shared<QString>();
    Bind([=, this] { box->setText(keep(*loaded, readString(key))); },
         [=, this] {
             if (box->text() == *loaded)
                 return false;
             writeString(key, *loaded = box->text());
             return true;
         });
    return box;
}

QComboBox *SettingsPage::IndexBox(const ConfigKey &key, const QStringList &items, const char *name, QWidget *parent)
{
    auto *box = new QComboBox(parent ? parent : this);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    auto loaded = std::make_shared<int>(0);
    Bind(
        [=, this] {
            const int index = keep(*loaded, readInteger(key));
            box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
        },
        [=, this] {
            // An out-of-range stored value stays until the user picks another item.
            if (box->currentIndex() == *loaded || (*loaded < 0 || *loaded >= box->count()) && box->currentIndex() == 0)
                return false;
            writeInteger(key, *loaded = box->currentIndex());
            return true;
        });
    return box;
}

QPushButton *SettingsPage::FontButton(const ConfigKey &key, const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent ? parent : this);
    b->setObjectName(QString::fromLatin1(name));
    auto loaded = std::make_shared<FontSpec>();
    auto current = std::make_shared<FontSpec>();
    connect(b, &QPushButton::clicked, this, [=, this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, FontToPick(FontOfSpec(*current)), this, text);
        if (!ok)
            return;
        SetFontOf(*current, f);
        ShowFont(b, text, *current);
    });
    Bind(
        [=, this] {
            *current = keep(*loaded, readFont(key));
            ShowFont(b, text, *current);
        },
        [=, this] {
            if (*current == *loaded)
                return false;
            writeString(key, FontToStr(*loaded = *current));
            return true;
        });
    return b;
}

QPushButton *SettingsPage::ColourButton(const ConfigKey &key, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(parent ? parent : this);
    b->setObjectName(QString::fromLatin1(name));
    auto loaded = std::make_shared<quint32>(0);
    connect(b, &QPushButton::clicked, this, [=, this] {
        const QColor c = QColorDialog::getColor(ColourOf(b->property("colour").toUInt()), this);
        if (c.isValid())
            ShowColour(b, StoredColorOf(c));
    });
    Bind([=, this] { ShowColour(b, keep(*loaded, readColor(key))); },
         [=, this] {
             const quint32 now = b->property("colour").toUInt();
             if (now == *loaded)
                 return false;
             writeString(key, ColorToString(*loaded = now));
             return true;
         });
    return b;
}

// Keys without a section belong to the page's widget section in Data/Desk.dat.
void SettingsPage::LoadDefaults()
{
    m_defaults = true;
    Load();
    m_defaults = false;
}

bool SettingsPage::readBool(const ConfigKey &key) const
{
    if (m_defaults)
        return Cfg::DefaultBool(key);
    return key.Section ? CfgMgr->ReadBool(key) : CfgMgr->ReadDeskBool(m_deskSection, key);
}

int SettingsPage::readInteger(const ConfigKey &key) const
{
    if (m_defaults)
        return Cfg::DefaultInteger(key);
    return key.Section ? CfgMgr->ReadInteger(key) : CfgMgr->ReadDeskInteger(m_deskSection, key);
}

QString SettingsPage::readString(const ConfigKey &key) const
{
    if (m_defaults)
        return Cfg::DefaultText(key);
    return key.Section ? CfgMgr->ReadString(key) : CfgMgr->ReadDeskString(m_deskSection, key);
}

FontSpec SettingsPage::readFont(const ConfigKey &key) const
{
    if (m_defaults) {
        FontSpec font;
        StrToFont(Cfg::DefaultText(key), font);
        return font;
    }
    return key.Section ? CfgMgr->ReadFont(key) : CfgMgr->ReadDeskFont(m_deskSection, key);
}

quint32 SettingsPage::readColor(const ConfigKey &key) const
{
    if (m_defaults)
        return StringToColor(Cfg::DefaultText(key));
    return key.Section ? CfgMgr->ReadColor(key) : CfgMgr->ReadDeskColor(m_deskSection, key);
}

void SettingsPage::writeBool(const ConfigKey &key, bool value)
{
    key.Section ? CfgMgr->WriteBool(key, value) : CfgMgr->WriteDeskBool(m_deskSection, key, value);
}

void SettingsPage::writeInteger(const ConfigKey &key, int value)
{
    key.Section ? CfgMgr->WriteInteger(key, value) : CfgMgr->WriteDeskInteger(m_deskSection, key, value);
}

void SettingsPage::writeString(const ConfigKey &key, const QString &text)
{
    key.Section ? CfgMgr->WriteString(key, text) : CfgMgr->WriteDeskString(m_deskSection, key, text);
}
