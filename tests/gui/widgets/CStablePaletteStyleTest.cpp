// The style that keeps one palette per set of colours: controls look exactly as the plain style
// draws them, in every state, and the palettes it keeps stay few and bounded.
#include "widgets/CStablePaletteStyle.h"

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QStyleFactory>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QImage stablePaletteGrab(QWidget& control, QStyle* style)
{
    control.setStyle(style);
    control.resize(90, 24);
    return control.grab().toImage();
}

} // namespace

TEST(StablePaletteStyle, ControlsLookAsThePlainStyleDrawsThemInEveryState)
{
    // The base the proxy draws with, made the same way.
    std::unique_ptr<QStyle> plain(QStyleFactory::create(CStablePaletteStyle::instance()->baseStyle()->name()));
    ASSERT_TRUE(plain);
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
    };
    const Case cases[] = {
        {"tool button",
         [] {
             auto* button = new QToolButton;
             button->setText(QStringLiteral("Record"));
             button->setCheckable(true);
             return button;
         }},
        {"push button", [] { return new QPushButton(QStringLiteral("Apply")); }},
        {"combo box",
         [] {
             auto* box = new QComboBox;
             box->addItem(QStringLiteral("16:9"));
             return box;
         }},
    };
    // Enabled first: the disabled control then has a palette of the same colours kept already,
    // and must still be drawn in its disabled colours.
    for (const Case& c : cases) {
        for (bool enabled : {true, false}) {
            for (bool checked : {false, true}) {
                std::unique_ptr<QWidget> control(c.make());
                control->setEnabled(enabled);
                if (auto* button = qobject_cast<QAbstractButton*>(control.get()))
                    button->setChecked(checked);
                const QImage expected = stablePaletteGrab(*control, plain.get());
                EXPECT_EQ(stablePaletteGrab(*control, CStablePaletteStyle::instance()), expected)
                    << c.name << (enabled ? " enabled" : " disabled") << (checked ? " checked" : "");
            }
        }
    }
}

TEST(StablePaletteStyle, KeepsAtMostItsBoundOfPalettes)
{
    CStablePaletteStyle* style = CStablePaletteStyle::instance();
    QToolButton button;
    button.setStyle(style);
    button.resize(20, 20);
    for (int i = 0; i < CStablePaletteStyle::kMaxPalettes + 8; ++i) {
        QPalette palette = button.palette();
        palette.setColor(QPalette::Button, QColor(i, 40, 80));
        button.setPalette(palette);
        button.grab();
    }
    EXPECT_EQ(style->paletteCount(), CStablePaletteStyle::kMaxPalettes);
    // Drawing again in colours it keeps adds none.
    const int kept = style->paletteCount();
    button.grab();
    button.grab();
    EXPECT_EQ(style->paletteCount(), kept);
}
