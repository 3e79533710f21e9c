#include "ui/InterfaceStyles.h"

#include <QLinearGradient>

namespace {
QColor c(const char *hex) { return QColor(QLatin1String(hex)); }

const InterfaceStyle kSchemes[StyleCount] = {
    {"Office2003 蓝色", c("#e3efff"), c("#9ebfec"), c("#3a6ec7"), c("#1f4b9a"), c("#ffffff"), c("#e2eeff"),
     c("#8fb2e8"), c("#0c2a66"), c("#6a9ae4"), c("#2a5bb8"), c("#ffffff"), c("#ffd58a"), c("#000080"), c("#3b619c")},
    {"Office2003 经典", c("#f5f4f0"), c("#d8d5cc"), c("#6b7b9c"), c("#475675"), c("#ffffff"), c("#f9f8f5"),
     c("#d6d3ca"), c("#202020"), c("#b7b4ab"), c("#8e8b83"), c("#ffffff"), c("#b6bdd2"), c("#0a246a"), c("#8a877f")},
    {"Office2003 橄榄", c("#f4f7de"), c("#b7c691"), c("#8ea35f"), c("#5f7440"), c("#ffffff"), c("#f2f6dd"),
     c("#b5c48c"), c("#2d3a12"), c("#a9bb78"), c("#6f8545"), c("#ffffff"), c("#ffd58a"), c("#3f5d1f"), c("#75865a")},
    {"Office2003 银色", c("#f3f3f7"), c("#b9b8cc"), c("#9a99b3"), c("#6c6b87"), c("#ffffff"), c("#f7f7fa"),
     c("#bdbcd0"), c("#24243a"), c("#b0afc6"), c("#7c7b97"), c("#ffffff"), c("#ffd58a"), c("#4b4b6f"), c("#8b8aa6")},
    {"Office2007 蓝色", c("#e3efff"), c("#afd2ff"), c("#dbe9fb"), c("#b3cdee"), c("#15428b"), c("#e4effd"),
     c("#c3daf9"), c("#15428b"), c("#d6e6fb"), c("#a9c7ef"), c("#15428b"), c("#ffe08a"), c("#e0a33a"), c("#8db2e3")},
    {"Office2007 黑色", c("#ececec"), c("#b8b8b8"), c("#4a4a4a"), c("#1c1c1c"), c("#f0f0f0"), c("#5a5a5a"),
     c("#2f2f2f"), c("#f2f2f2"), c("#626262"), c("#383838"), c("#ffffff"), c("#ffcf6b"), c("#d69f32"), c("#2b2b2b")},
    {"Office2007 银色", c("#f2f2f6"), c("#d0d1da"), c("#eef0f4"), c("#cfd3dc"), c("#3b3b3b"), c("#f4f5f8"),
     c("#d8dbe2"), c("#3b3b3b"), c("#e6e8ee"), c("#c1c5cf"), c("#303030"), c("#ffe08a"), c("#e0a33a"), c("#a5a9b3")},
    {"白色", c("#ffffff"), c("#eeece6"), c("#f7f6f2"), c("#e6e3da"), c("#202020"), c("#fbfbf9"), c("#ebe9e2"),
     c("#202020"), c("#f2f1ec"), c("#dedbd2"), c("#202020"), c("#c1d2ee"), c("#316ac5"), c("#c5c2b8")},
    {"经典", c("#ece9d8"), c("#d4d0c8"), c("#0a246a"), c("#3a6ea5"), c("#ffffff"), c("#ece9d8"), c("#d4d0c8"),
     c("#000000"), c("#d4d0c8"), c("#b9b5ad"), c("#000000"), c("#c1d2ee"), c("#316ac5"), c("#808080")},
};

QString grad(const QColor &a, const QColor &b)
{
    return QString("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)").arg(a.name(), b.name());
}
} // namespace

QColor DisabledBarText(const InterfaceStyle &s)
{
    const QColor &t = s.barText;
    const int r = (s.barFrom.red() + s.barTo.red()) / 2, g = (s.barFrom.green() + s.barTo.green()) / 2,
              b = (s.barFrom.blue() + s.barTo.blue()) / 2;
    return QColor((t.red() + r) / 2, (t.green() + g) / 2, (t.blue() + b) / 2);
}

const InterfaceStyle *StyleScheme(int style)
{
    if (style < 0 || style >= StyleCount)
        return nullptr;
    return &kSchemes[style];
}

QBrush PanelBrush(const QColor &color, const QColor &colorTo)
{
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, color);
    g.setColorAt(1, colorTo);
    return QBrush(g);
}

QString MainStyleSheet(const InterfaceStyle &s)
{
    QString css;
    css += QString("#pnlCaption { background: %1; }\n").arg(grad(s.captionFrom, s.captionTo));
    css += QString("#lblTitle { color: %1; }\n").arg(s.captionText.name());
    css += QString("#AdvPanel3, #AdvToolBar4 { background: %1; border: none; }\n").arg(grad(s.barFrom, s.barTo));
    css +=
        QString("#AdvToolBar4::item { background: transparent; color: %1; padding: 3px 8px; }\n").arg(s.barText.name());
    css += QString("#AdvToolBar4::item:selected, #AdvToolBar4::item:pressed { background: %1; color: #000000;"
                   " border: 1px solid %2; border-radius: 2px; }\n")
               .arg(s.hot.name(), s.hotBorder.name());
    css +=
        QString("#pnlToolBar, #AdvToolBar1, #tbTask { background: %1; border: none; border-bottom: 1px solid %2; }\n")
            .arg(grad(s.barFrom, s.barTo), s.border.name());
    css += QString("#AdvToolBar1 QToolButton, #tbTask QToolButton { color: %1; border: 1px solid transparent; "
                   "border-radius: 3px;"
                   " padding: 1px 3px; }\n")
               .arg(s.barText.name());
    css += QString("#AdvToolBar1 QToolButton:hover, #tbTask QToolButton:hover { background: %1; border-color: %2; "
                   "color: #000000; }\n")
               .arg(s.hot.name(), s.hotBorder.name());
    css += QString("#AdvToolBar1 QToolButton:disabled, #tbTask QToolButton:disabled { color: %1; }\n")
               .arg(DisabledBarText(s).name());
    css += QString("#SideBar { background: %1; border: none; border-right: 1px solid %2; }\n")
               .arg(s.color.name(), s.border.name());
    css += QString("#SideBar::tab { background: %1; color: %2; border: 1px solid %3;"
                   " border-radius: 2px; padding-left: 6px; }\n")
               .arg(grad(s.sideFrom, s.sideTo), s.sideText.name(), s.border.name());
    css += QString("#SideBar QListWidget { background: %1; border: none; color: #000000; }\n")
               .arg(grad(s.color, s.colorTo));
    css += QString("#SideBar QListWidget::item:selected { background: %1; border: 1px solid %2; color: #000000; }\n")
               .arg(s.hot.name(), s.hotBorder.name());
    css += QString("#SideBar QListWidget::item:hover { background: %1; }\n").arg(s.hot.lighter(110).name());
    css += QString("#StatusBar { background: %1; border-top: 1px solid %2; }\n")
               .arg(grad(s.barFrom, s.barTo), s.border.name());
    css += QString("#StatusBar QLabel { color: %1; }\n").arg(s.barText.name());
    css += QString("QMenu { background: #ffffff; border: 1px solid %1; }\n").arg(s.border.name());
    css += QString("QMenu::item { padding: 4px 24px 4px 26px; color: #000000; }\n");
    css += QString("QMenu::item:selected { background: %1; border: 1px solid %2; }\n")
               .arg(s.hot.name(), s.hotBorder.name());
    css += QString("QMenu::item:disabled { color: #9a9a9a; }\n");
    css +=
        QString("QMenu::separator { height: 1px; background: %1; margin: 2px 4px 2px 26px; }\n").arg(s.colorTo.name());
    return css;
}
