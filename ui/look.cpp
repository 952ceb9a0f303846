/*
 * Builds the program's single look. applyLook installs a Fusion-based proxy style, a fixed
 * palette, the window font and a group-box style sheet on the application. The other helpers
 * adjust single widgets or supply colours. Fonts use the first listed CJK-capable sans family the
 * font database knows, else the system's general font.
 */
#include "look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <limits>

namespace ui {

namespace {
QString sansFamily()
{
    // Families are tried in this order and the first one found wins. The result is not cached, so
    // every font request queries the database again.
    for (const char *family : {"Noto Sans CJK SC", "Noto Sans SC", "WenQuanYi Micro Hei", "Droid Sans Fallback"})
        if (QFontDatabase::hasFamily(QString::fromLatin1(family)))
            return QString::fromLatin1(family);
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QFont sansFont(int pixelSize)
{
    QFont font(sansFamily());
    // The style hint lets Qt match some sans-serif face if the family cannot be loaded.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

// Fusion with the classic password character: a "*" for every character.
class LookStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the Fusion base style it is given.
    LookStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Group boxes as the forms place their contents: the frame's top line runs
// through the middle of the title, which stands on it a little in from the
// left, so controls placed 16 pixels down lie inside the frame.
const char *const kStyleSheet = R"(
QGroupBox { border: 1px solid palette(mid); margin-top: 6px; padding: 0px; }
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 7px; padding: 0px 1px; }
)";

} // namespace

void applyLook(QApplication &application)
{
    // The application takes ownership of the style. The palette is read from it afterwards, so the
    // roles not set below keep Fusion's standard values.
    application.setStyle(new LookStyle);
    QPalette palette = application.style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    palette.setColor(QPalette::Button, QColor(0xF0, 0xF0, 0xF0));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x00, 0x78, 0xD7));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    application.setPalette(palette);
    application.setFont(windowFont());
    application.setStyleSheet(QString::fromLatin1(kStyleSheet));
}

QFont windowFont() { return sansFont(11); }

void useBoldBoxFont(QWidget *box)
{
    QFont font = sansFont(16);
    font.setBold(true);
    box->setFont(font);
    // Fixes the box at the height it already has, so the larger font cannot make its layout grow
    // it.
    box->setFixedHeight(box->height());
}

void keepWholeTexts(QWidget *window)
{
    constexpr int defaultLimit = 32767; // QLineEdit's own
    for (QLineEdit *box : window->findChildren<QLineEdit *>())
        if (box->maxLength() == defaultLimit)
            box->setMaxLength(std::numeric_limits<int>::max());
}

QColor selectionColor() { return QColor(0xD7, 0xE4, 0xF2); }

// Red is the low byte: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF. The top byte is
// ignored.
QColor fromBgr(quint32 bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

} // namespace ui
