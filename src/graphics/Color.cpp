/*
 * Turns stored colour values into RGB or QColor for drawing, and a QColor back into a stored
 * value. ColorToRGB sits at the centre: it sends values with the system flag through the table of
 * palette roles and fixed colours, and masks the others down to their three channels. A palette
 * answer comes back as a QColor and is packed into the stored form again, so both routes yield
 * 0x00BBGGRR.
 */
#include "graphics/Color.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// When hasRole is false, group and role are placeholders that SystemColorToRGB doesn't read; fixed
// must be filled in for each entry, since it is also the fallback without a GUI application.
struct TSystemEntry {
    bool hasRole;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    TColor fixed;  // classic desktop value, 0x00BBGGRR
};

// Index → palette role (where the desktop has one) and the fixed classic value.
TSystemEntry SystemEntry(uint8_t index) {
    using P = QPalette;
    switch (index) {
    case COLOR_SCROLLBAR: return {false, P::Active, P::NoRole, RGBColor(200, 200, 200)};
    case COLOR_BACKGROUND: return {false, P::Active, P::NoRole, RGBColor(58, 110, 165)};
    case COLOR_ACTIVECAPTION: return {true, P::Active, P::Highlight, RGBColor(10, 36, 106)};
    case COLOR_INACTIVECAPTION: return {true, P::Inactive, P::Dark, RGBColor(128, 128, 128)};
    case COLOR_MENU: return {true, P::Active, P::Window, RGBColor(212, 208, 200)};
    case COLOR_WINDOW: return {true, P::Active, P::Base, RGBColor(255, 255, 255)};
    case COLOR_WINDOWFRAME: return {false, P::Active, P::NoRole, RGBColor(0, 0, 0)};
    case COLOR_MENUTEXT: return {true, P::Active, P::WindowText, RGBColor(0, 0, 0)};
    case COLOR_WINDOWTEXT: return {true, P::Active, P::Text, RGBColor(0, 0, 0)};
    case COLOR_CAPTIONTEXT: return {true, P::Active, P::HighlightedText, RGBColor(255, 255, 255)};
    case COLOR_ACTIVEBORDER: return {true, P::Active, P::Window, RGBColor(212, 208, 200)};
    case COLOR_INACTIVEBORDER: return {true, P::Inactive, P::Window, RGBColor(212, 208, 200)};
    case COLOR_APPWORKSPACE: return {true, P::Active, P::Dark, RGBColor(128, 128, 128)};
    case COLOR_HIGHLIGHT: return {true, P::Active, P::Highlight, RGBColor(10, 36, 106)};
    case COLOR_HIGHLIGHTTEXT: return {true, P::Active, P::HighlightedText, RGBColor(255, 255, 255)};
    case COLOR_BTNFACE: return {true, P::Active, P::Button, RGBColor(212, 208, 200)};
    case COLOR_BTNSHADOW: return {true, P::Active, P::Mid, RGBColor(128, 128, 128)};
    case COLOR_GRAYTEXT: return {true, P::Disabled, P::Text, RGBColor(128, 128, 128)};
    case COLOR_BTNTEXT: return {true, P::Active, P::ButtonText, RGBColor(0, 0, 0)};
    case COLOR_INACTIVECAPTIONTEXT: return {true, P::Inactive, P::WindowText, RGBColor(212, 208, 200)};
    case COLOR_BTNHIGHLIGHT: return {true, P::Active, P::Light, RGBColor(255, 255, 255)};
    case COLOR_3DDKSHADOW: return {true, P::Active, P::Shadow, RGBColor(64, 64, 64)};
    case COLOR_3DLIGHT: return {true, P::Active, P::Midlight, RGBColor(212, 208, 200)};
    case COLOR_INFOTEXT: return {true, P::Active, P::ToolTipText, RGBColor(0, 0, 0)};
    case COLOR_INFOBK: return {true, P::Active, P::ToolTipBase, RGBColor(255, 255, 225)};
    case COLOR_HOTLIGHT: return {true, P::Active, P::Link, RGBColor(0, 0, 128)};
    case COLOR_GRADIENTACTIVECAPTION: return {false, P::Active, P::NoRole, RGBColor(166, 202, 240)};
    case COLOR_GRADIENTINACTIVECAPTION: return {false, P::Active, P::NoRole, RGBColor(192, 192, 192)};
    case COLOR_MENUHILIGHT: return {true, P::Active, P::Highlight, RGBColor(10, 36, 106)};
    case COLOR_MENUBAR: return {true, P::Active, P::Window, RGBColor(212, 208, 200)};
    // Index 25, which the enum skips, and those above 30 end here as black.
    default: return {false, P::Active, P::NoRole, RGBColor(0, 0, 0)};
    }
}

}  // namespace

TColor SystemColorToRGB(uint8_t index) {
    const TSystemEntry e = SystemEntry(index);
    // qobject_cast gives null both for no application object and for a plain QCoreApplication, so
    // a console run uses the fixed colours and doesn't ask for a palette.
    if (e.hasRole && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QColorToColor(QGuiApplication::palette().color(e.group, e.role));
    return e.fixed;
}

TColor ColorToRGB(TColor c) {
    // The flag must be tested before masking: 0x8000000F is index 15, the button face, but masked
    // alone it would become 0x00000F, a nearly black red.
    if (IsSystemColor(c)) return SystemColorToRGB(static_cast<uint8_t>(c & 0xFF));
    return c & 0x00FFFFFF;
}

QColor ColorToQColor(TColor c) {
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor QColorToColor(const QColor& c) {
    // HSV or CMYK colours become RGB here, so the three channels below are read from one
    // conversion.
    const QColor rgb = c.toRgb();
    return RGBColor(rgb.red(), rgb.green(), rgb.blue());
}
