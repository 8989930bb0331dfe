#include "widgets/CStablePaletteStyle.h"

#include <QApplication>
#include <QPointer>
#include <QStyleOption>

#include <utility>

// Draws with the option's palette swapped for the kept one of the same colours. The callers'
// options are their own objects, only lent to the style as const, and get their palette back.
class CStablePaletteStyle::PaletteLoan
{
public:
    PaletteLoan(const CStablePaletteStyle& style, const QStyleOption* option)
        : m_option(const_cast<QStyleOption*>(option))
    {
        if (!m_option)
            return;
        m_own = std::exchange(m_option->palette, style.keptPalette(m_option->palette));
        // Equal palettes may differ in the group they draw with (enabled, inactive, disabled).
        m_option->palette.setCurrentColorGroup(m_own.currentColorGroup());
    }
    ~PaletteLoan()
    {
        if (m_option)
            m_option->palette = std::move(m_own);
    }
    PaletteLoan(const PaletteLoan&) = delete;
    PaletteLoan& operator=(const PaletteLoan&) = delete;

private:
    QStyleOption* m_option;
    QPalette m_own;
};

namespace {

QPointer<CStablePaletteStyle> g_stablePaletteStyle;

} // namespace

CStablePaletteStyle* CStablePaletteStyle::instance()
{
    if (!g_stablePaletteStyle) {
        g_stablePaletteStyle = new CStablePaletteStyle;
        g_stablePaletteStyle->setParent(QCoreApplication::instance());
    }
    return g_stablePaletteStyle;
}

const QPalette& CStablePaletteStyle::keptPalette(const QPalette& palette) const
{
    for (const QPalette& kept : m_palettes) {
        if (kept == palette)
            return kept;
    }
    if (static_cast<int>(m_palettes.size()) >= kMaxPalettes)
        m_palettes.erase(m_palettes.begin());
    m_palettes.push_back(palette);
    return m_palettes.back();
}

void CStablePaletteStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                        const QWidget* widget) const
{
    PaletteLoan loan(*this, option);
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void CStablePaletteStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const
{
    PaletteLoan loan(*this, option);
    QProxyStyle::drawControl(element, option, painter, widget);
}

void CStablePaletteStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                             QPainter* painter, const QWidget* widget) const
{
    PaletteLoan loan(*this, option);
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}
