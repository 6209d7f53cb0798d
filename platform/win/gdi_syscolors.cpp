// The system colours (GetSysColor and its brushes) and the look of every
// widget the platform makes. The colour table is the one source of colour:
// Qt's application palette is built from it and set over whatever the
// desktop's theme proposes (a dark GTK theme, KDE's colour scheme), and the
// widget style is a fixed one, so a window is drawn the same on every
// desktop, as its design was drawn.
#include "gdi_internal.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace platform::gdi {

namespace {

// The indexes of the table (COLOR_*), for the palette below.
enum SysColor {
    ScrollBar = 0,
    Desktop = 1,
    WindowBack = 5,
    WindowFrame = 6,
    MenuText = 7,
    WindowText = 8,
    CaptionText = 9,
    Highlight = 13,
    HighlightText = 14,
    ButtonFace = 15,
    ButtonShadow = 16,
    GrayText = 17,
    ButtonText = 18,
    ButtonHighlight = 20,
    DarkShadow = 21,
    Light = 22,
    InfoText = 23,
    InfoBack = 24,
    HotLight = 26,
};

}  // namespace

QColor sysColor(int index)
{
    switch (index) {
    case ScrollBar:
        return QColor(200, 200, 200);
    case Desktop:
        return QColor(0, 0, 0);
    case WindowBack:
        return QColor(255, 255, 255);
    case WindowFrame:
        return QColor(100, 100, 100);
    case MenuText:
    case WindowText:
    case CaptionText:
    case ButtonText:
    case InfoText:
        return QColor(0, 0, 0);
    case Highlight:
        return QColor(0, 120, 215);
    case HighlightText:
        return QColor(255, 255, 255);
    case ButtonShadow:
        return QColor(160, 160, 160);
    case GrayText:
        return QColor(109, 109, 109);
    case ButtonHighlight:
        return QColor(255, 255, 255);
    case DarkShadow:
        return QColor(105, 105, 105);
    case Light:
        return QColor(227, 227, 227);
    case InfoBack:
        return QColor(255, 255, 225);
    case HotLight:
        return QColor(0, 102, 204);
    case ButtonFace:
    default:
        return QColor(240, 240, 240);
    }
}

QPalette systemPalette()
{
    QPalette pal;
    struct Role {
        QPalette::ColorRole role;
        int color;
    };
    const Role roles[] = {
        {QPalette::Window, ButtonFace},
        {QPalette::WindowText, WindowText},
        {QPalette::Base, WindowBack},
        {QPalette::AlternateBase, Light},
        {QPalette::ToolTipBase, InfoBack},
        {QPalette::ToolTipText, InfoText},
        {QPalette::PlaceholderText, GrayText},
        {QPalette::Text, WindowText},
        {QPalette::Button, ButtonFace},
        {QPalette::ButtonText, ButtonText},
        {QPalette::BrightText, ButtonHighlight},
        {QPalette::Light, ButtonHighlight},
        {QPalette::Midlight, Light},
        {QPalette::Dark, ButtonShadow},
        {QPalette::Mid, ButtonShadow},
        {QPalette::Shadow, DarkShadow},
        {QPalette::Highlight, Highlight},
        {QPalette::HighlightedText, HighlightText},
        {QPalette::Link, HotLight},
        {QPalette::LinkVisited, HotLight},
    };
    // A window that is not the active one keeps its colours, as the system's
    // do; a disabled control's text is the grey text colour.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (const Role& r : roles)
            pal.setColor(group, r.role, sysColor(r.color));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, sysColor(GrayText));
    return pal;
}

}  // namespace platform::gdi

namespace platform {

void installSystemLook()
{
    static bool installed = false;
    if (installed || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    installed = true;
    // Fusion draws the controls that the platform hands to a style (combo
    // frames, radio and check indicators, push button faces) entirely from
    // the palette; it is built into Qt, so it is there on every desktop.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    // Setting the application's palette also drops the palettes that the
    // desktop's theme gave to classes of widgets (buttons, labels, lists).
    QApplication::setPalette(gdi::systemPalette());
}

}  // namespace platform
