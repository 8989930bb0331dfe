// A proxy of the application's style that draws every control with one palette object per set of
// colours. A style sheet that gives a control a colour builds a new palette for each paint, and
// the base style keeps the pictures of its controls in the pixmap cache under the palette's
// identity: without this proxy a bar that repaints whenever a camera drops and returns fills the
// cache with pictures nobody asks for again. Controls that repaint often are given this style.
#pragma once

#include <QPalette>
#include <QProxyStyle>

#include <vector>

class CStablePaletteStyle : public QProxyStyle
{
public:
    // Palettes kept; a control drawn in more sets of colours than this evicts the oldest.
    static constexpr int kMaxPalettes = 32;

    // The one instance, made on first use (GUI thread) and deleted with the application.
    static CStablePaletteStyle* instance();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    int paletteCount() const { return static_cast<int>(m_palettes.size()); }

private:
    class PaletteLoan;

    CStablePaletteStyle() = default;
    // The kept palette with the colours of `palette`, added when there is none yet.
    const QPalette& keptPalette(const QPalette& palette) const;

    mutable std::vector<QPalette> m_palettes;
};
