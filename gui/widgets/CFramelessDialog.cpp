#include "widgets/CFramelessDialog.h"

#include "ground/CSkin.h"
#include "widgets/CWindowDragger.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

CFramelessDialog::CFramelessDialog(QWidget* parent) : QDialog(parent)
{
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::FramelessWindowHint) & ~Qt::WindowContextHelpButtonHint);
    // Where the window system cannot move the window itself, the dialog follows the mouse.
    CWindowDragger::install(this, CWindowDragger::SystemMove);
}

void CFramelessDialog::centreOnScreen()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void CFramelessDialog::paintEvent(QPaintEvent* event)
{
    // The title band in the skin's title colours, as the program's other title bars: fixed greys
    // put a light band with black text over the dark skin's dialogs. Without a skin the greys stay.
    const CSkin& skin = CSkin::global();
    QPainter painter(this);
    const QRect band(QPoint(1, 1), QPoint(width() - 2, kTitleBand));
    QLinearGradient gradient(0, 0, 0, kTitleBand);
    gradient.setColorAt(0, skin.namedColor(QStringLiteral("#TitleBackBegin"), QColor(0xe9, 0xe9, 0xe9)));
    gradient.setColorAt(1, skin.namedColor(QStringLiteral("#TitleBackEnd"), QColor(0xb8, 0xb8, 0xb8)));
    painter.fillRect(band, gradient);
    painter.fillRect(QRect(QPoint(1, kTitleBand), QPoint(width() - 2, kTitleBand + 1)),
                     skin.namedColor(QStringLiteral("#Border"), Qt::gray));
    QFont font = painter.font();
    font.setPointSize(11);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(skin.namedColor(QStringLiteral("#TitleTextColor"), Qt::black));
    painter.drawText(band, Qt::AlignCenter, windowTitle());
    painter.end();
    QDialog::paintEvent(event);
}

void CFramelessDialog::resizeEvent(QResizeEvent* event)
{
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::color1);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(rect(), 15, 15);
    painter.end();
    setMask(mask);
    QDialog::resizeEvent(event);
}
