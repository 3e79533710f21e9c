#include "notes/DeskNoteWidget.h"

#include "core/Globals.h"
#include "core/ConfigStore.h"
#include "core/Common.h"
#include "core/FormatDateTime.h"
#include "ui/Fonts.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The right and bottom edges this wide resize the borderless note.
constexpr int Border = 2;
// A change is written this long after the typing stops.
constexpr int SaveDelayMs = 800;


} // namespace

const QList<int> &DeskNoteWidget::AlphaSteps()
{
    static const QList<int> steps = {0, 5, 10, 20, 30, 40, 60, 80};
    return steps;
}

// In whole numbers: 80 % gives 51, where floating point would give 50.
double DeskNoteWidget::OpacityOf(int alpha) { return (100 - qBound(0, alpha, 100)) * 255 / 100 / 255.0; }

DeskNoteWidget::DeskNoteWidget(DeskWidgetManager *mgr, const QString &section, const NoteReminder &reminder) :
    DeskWidget(mgr, section, dkNote), m_reminder(reminder)
{
    // A note takes the keyboard while its text is edited.
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, false);
    resize(160, 185);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(Border + 2, Border + 2, Border + 2, Border + 2);
    lblMemo = new QLabel(this);
    lblMemo->setObjectName("lblMemo");
    lblMemo->setWordWrap(true);
    lblMemo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblMemo->setTextFormat(Qt::PlainText);
    lblMemo->setAttribute(Qt::WA_TransparentForMouseEvents);
    lay->addWidget(lblMemo, 1);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The text stays where the label showed it when editing starts.
    Memo1->document()->setDocumentMargin(0);
    Memo1->setVisible(false);
    Memo1->viewport()->installEventFilter(this);
    lay->addWidget(Memo1, 1);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &DeskNoteWidget::textEdited);

    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(SaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] {
        if (Mgr())
            Mgr()->WndTextChanged(this, m_text);
        SaveNote();
    });

    nEdit = new QAction(QStringLiteral("编辑"), this);
    connect(nEdit, &QAction::triggered, this, &DeskNoteWidget::StartEdit);
    nInsertDT = new QAction(QStringLiteral("插入日期时间"), this);
    connect(nInsertDT, &QAction::triggered, this, [this] { InsertDateTime(); });
    nAddAlert = new QAction(QStringLiteral("加入提醒计划"), this);
    connect(nAddAlert, &QAction::triggered, this, [this] {
        if (m_reminder)
            m_reminder(this, TextToLines(m_text).value(0));
    });
    nEndEdit = new QAction(QStringLiteral("结束编辑"), this);
    connect(nEndEdit, &QAction::triggered, this, &DeskNoteWidget::EndEdit);
    InsertMenuItems({nEdit, nInsertDT, nAddAlert, nEndEdit});
    nHideDW->setText(QStringLiteral("隐藏便签"));
    nClose->setText(QStringLiteral("关闭便签"));
    for (QAction *a : {nSet, nImportCfg, nExportCfg})
        a->setVisible(false);
    pmBase->addSeparator();
    nFont = pmBase->addAction(QStringLiteral("字体"), this, &DeskNoteWidget::nFontClick);
    nColor = pmBase->addAction(QStringLiteral("背景色"), this, &DeskNoteWidget::nColorClick);
    QMenu *alpha = pmBase->addMenu(QStringLiteral("透明度"));
    AlphaItems = new QActionGroup(this);
    for (int step : AlphaSteps()) {
        QAction *a = alpha->addAction(QString::number(step));
        a->setCheckable(true);
        a->setData(step);
        AlphaItems->addAction(a);
        connect(a, &QAction::triggered, this, [this, step] { SetAlpha(step); });
    }
    m_colour = ColourOf(StringToColor(QString::fromUtf8(DeskKey::NoteColor.Default)));
    applyLook();
}

DeskNoteWidget::~DeskNoteWidget()
{
    m_saveTimer.stop();
    SaveNote();
}

void DeskNoteWidget::LoadSettings()
{
    const QString s = Section();
    m_text = HexToMemo(CfgMgr->ReadDeskString(s, DeskKey::NoteMemo)).join(QLatin1Char('\n'));
    {
        const QSignalBlocker quiet(Memo1);
        Memo1->setPlainText(m_text);
    }
    lblMemo->setText(m_text);
    // A transparency outside the list ticks nothing and leaves the note opaque.
    m_alpha = CfgMgr->ReadDeskInteger(s, DeskKey::NoteAlpha);
    for (QAction *a : AlphaItems->actions())
        a->setChecked(a->data().toInt() == m_alpha);
    setWindowOpacity(AlphaSteps().contains(m_alpha) ? OpacityOf(m_alpha) : 1.0);
    m_colour = ColourOf(CfgMgr->ReadDeskColor(s, DeskKey::NoteColor));
    m_fontText = CfgMgr->ReadDeskString(s, DeskKey::NoteFont);
    resize(qMax(30, CfgMgr->ReadDeskInteger(s, DeskKey::NoteWidth)),
           qMax(30, CfgMgr->ReadDeskInteger(s, DeskKey::NoteHeight)));
    applyLook();
    m_loaded = true;
    DeskWidget::LoadSettings();
}

void DeskNoteWidget::applyLook()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, m_colour);
    pal.setColor(QPalette::Base, m_colour);
    if (!m_fontText.isEmpty()) {
        FontSpec fontText;
        StrToFont(m_fontText, fontText);
        const QFont f = FontOfSpec(fontText);
        lblMemo->setFont(f);
        Memo1->setFont(f);
        pal.setColor(QPalette::WindowText, FontColour(fontText));
        pal.setColor(QPalette::Text, FontColour(fontText));
    }
    setPalette(pal);
    setAutoFillBackground(true);
    Memo1->setPalette(pal);
    lblMemo->setPalette(pal);
}

QColor DeskNoteWidget::Colour() const { return m_colour; }

bool DeskNoteWidget::Editing() const { return !Memo1->isHidden(); }

void DeskNoteWidget::StartEdit()
{
    lblMemo->hide();
    Memo1->show();
    Memo1->moveCursor(QTextCursor::End);
    Memo1->setFocus();
    activateWindow();
}

void DeskNoteWidget::EndEdit()
{
    m_text = Memo1->toPlainText();
    lblMemo->setText(m_text);
    Memo1->hide();
    lblMemo->show();
    if (Mgr())
        Mgr()->WndTextChanged(this, m_text);
    m_saveTimer.stop();
    SaveNote();
}

void DeskNoteWidget::InsertDateTime(const QDateTime &now)
{
    QString text = Memo1->toPlainText();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    text += FormatDateTime(QStringLiteral("yyyy年m月d日 hh:nn"), now);
    Memo1->setPlainText(text);
    Memo1->moveCursor(QTextCursor::End);
    lblMemo->setText(text);
}

void DeskNoteWidget::textEdited()
{
    m_text = Memo1->toPlainText();
    if (!Editing())
        lblMemo->setText(m_text);
    if (m_loaded)
        m_saveTimer.start();
}

void DeskNoteWidget::SaveNote()
{
    if (!m_loaded)
        return;
    const QString s = Section();
    CfgMgr->WriteDeskString(s, DeskKey::NoteMemo, MemoTextToHex(m_text));
    if (!m_fontText.isEmpty())
        CfgMgr->WriteDeskString(s, DeskKey::NoteFont, m_fontText);
    CfgMgr->WriteDeskString(s, DeskKey::NoteColor, ColorToString(StoredColorOf(m_colour)));
    CfgMgr->WriteDeskInteger(s, DeskKey::NoteWidth, width());
    CfgMgr->WriteDeskInteger(s, DeskKey::NoteHeight, height());
    if (!CfgMgr->SaveDesk())
        WriteLog(QStringLiteral("保存便签出错! ") + s);
}

void DeskNoteWidget::SetAlpha(int alpha)
{
    m_alpha = alpha;
    for (QAction *a : AlphaItems->actions())
        a->setChecked(a->data().toInt() == alpha);
    setWindowOpacity(OpacityOf(alpha));
    CfgMgr->WriteDeskInteger(Section(), DeskKey::NoteAlpha, alpha);
    CfgMgr->SaveDesk();
}

void DeskNoteWidget::SetColour(const QColor &colour)
{
    m_colour = colour;
    applyLook();
    CfgMgr->WriteDeskString(Section(), DeskKey::NoteColor, ColorToString(StoredColorOf(colour)));
    CfgMgr->SaveDesk();
}

void DeskNoteWidget::SetNoteFont(const QFont &font)
{
    FontSpec fontText;
    if (!m_fontText.isEmpty())
        StrToFont(m_fontText, fontText); // keeps the colour
    else
        fontText.color = StoredColorOf(palette().color(QPalette::WindowText));
    SetFontOf(fontText, font);
    m_fontText = FontToStr(fontText);
    applyLook();
    CfgMgr->WriteDeskString(Section(), DeskKey::NoteFont, m_fontText);
    CfgMgr->SaveDesk();
}

void DeskNoteWidget::nFontClick()
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, FontToPick(lblMemo->font()), this, QStringLiteral("字体"));
    if (ok)
        SetNoteFont(f);
}

void DeskNoteWidget::nColorClick()
{
    const QColor c = QColorDialog::getColor(m_colour, this, QStringLiteral("背景色"));
    if (c.isValid())
        SetColour(c);
}

void DeskNoteWidget::CloseByUser()
{
    // Settings stop being written only once the user has confirmed (the section is gone).
    m_saveTimer.stop();
    const bool wasLoaded = m_loaded;
    m_loaded = false;
    m_userClosed = false;
    DeskWidget::CloseByUser();
    if (!m_userClosed)
        m_loaded = wasLoaded;
}

void DeskNoteWidget::closeEvent(QCloseEvent *event)
{
    // Any other close (window manager, program end) keeps what was typed.
    if (m_loaded) {
        m_saveTimer.stop();
        m_text = Memo1->toPlainText();
        SaveNote();
        m_loaded = false;
    }
    m_userClosed = true;
    DeskWidget::closeEvent(event);
}

void DeskNoteWidget::DoubleClicked(const QPoint &)
{
    if (Editing())
        EndEdit();
    else
        StartEdit();
}

bool DeskNoteWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        EndEdit();
        return true;
    }
    return DeskWidget::eventFilter(watched, event);
}

Qt::Edges DeskNoteWidget::edgesAt(const QPoint &pos) const
{
    Qt::Edges edges;
    if (pos.x() >= width() - Border)
        edges |= Qt::RightEdge;
    if (pos.y() >= height() - Border)
        edges |= Qt::BottomEdge;
    return edges;
}

void DeskNoteWidget::mousePressEvent(QMouseEvent *event)
{
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && edges && windowHandle()) {
        lblMemo->setText(Memo1->toPlainText());
        windowHandle()->startSystemResize(edges);
        return;
    }
    DeskWidget::mousePressEvent(event);
}

void DeskNoteWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        const Qt::Edges edges = edgesAt(event->position().toPoint());
        setCursor(edges == (Qt::RightEdge | Qt::BottomEdge) ? Qt::SizeFDiagCursor
                  : edges & Qt::RightEdge                   ? Qt::SizeHorCursor
                  : edges & Qt::BottomEdge                  ? Qt::SizeVerCursor
                                                            : Qt::ArrowCursor);
    }
    DeskWidget::mouseMoveEvent(event);
}

void DeskNoteWidget::resizeEvent(QResizeEvent *event)
{
    DeskWidget::resizeEvent(event);
    HoverRect = frameGeometry();
    if (m_loaded)
        m_saveTimer.start();
}

void RegisterNoteKind(DeskWidgetManager &mgr, const NoteReminder &reminder)
{
    DeskWidgetKindInfo info;
    info.Kind = dkNote;
    info.ListName = QStringLiteral("桌面便签");
    info.Create = [reminder](DeskWidgetManager *m, const QString &section) -> DeskWidget * {
        return new DeskNoteWidget(m, section, reminder);
    };
    mgr.RegisterKind(info);
}
