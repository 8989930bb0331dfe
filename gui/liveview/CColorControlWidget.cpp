/*
 * Lays out four sliders with their value labels in a frameless window and turns slider movement
 * into signals carrying all four values. A move updates the label beside the slider directly and
 * goes through the slider's own slot to emitCurrent, which stays silent while m_emitEnabled is
 * false. setColor, onDefault and onSetDefault lower that flag around their work, so sliders moved
 * by code do not report like those moved by the operator.
 */
#include "liveview/CColorControlWidget.h"

#include "widgets/CFloatingPanel.h"

#include "widgets/CDialogTitle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

CColorControlWidget::CColorControlWidget(QWidget* parent) : QFrame(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ColorControlWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    layout->addWidget(FloatingPanel::makeTitle(this, tr("VideoColor")));

    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("CColorControl"));
    auto* grid = new QGridLayout(form);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(10, 6, 6, 6);
    // One entry per row, in screen order, which differs from the order in the signals. `slider`
    // points at the member to fill, so the loop must finish before the connects below use the
    // members. QT_TR_NOOP only marks the text; tr() in the loop translates it.
    const struct {
        const char* labelName;
        const char* text;
        const char* sliderName;
        const char* valueName;
        QSlider** slider;
    } rows[] = {
        {"m_brightness", QT_TR_NOOP("Brightness"), "m_chromaSlider", "m_chromaValue", &m_brightness},
        {"m_hue", QT_TR_NOOP("Hue"), "m_hueSlider", "m_hueValue", &m_hue},
        {"m_contrast", QT_TR_NOOP("Contrast"), "m_contrastSlider", "m_contrastValue", &m_contrast},
        {"m_saturation", QT_TR_NOOP("Saturation"), "m_saturationSlider", "m_saturationValue", &m_saturation},
    };
    for (int r = 0; r < 4; ++r) {
        auto* name = new QLabel(tr(rows[r].text), form);
        name->setObjectName(QLatin1String(rows[r].labelName));
        name->setMaximumWidth(64);
        auto* slider = new QSlider(Qt::Horizontal, form);
        slider->setObjectName(QLatin1String(rows[r].sliderName));
        // The range also bounds setColor: QSlider turns 0 into 1 and 200 into 128.
        slider->setRange(kMin, kMax);
        slider->setValue(kNeutral); // the label beside it says so until a picture's colour arrives
        auto* value = new QLabel(QString::number(kNeutral), form);
        value->setObjectName(QLatin1String(rows[r].valueName));
        if (r == 0)
            value->setFixedWidth(25);
        grid->addWidget(name, r, 0);
        grid->addWidget(slider, r, 1, 1, 2);
        grid->addWidget(value, r, 3);
        // setNum takes int or double, so the overload has to be chosen. This link ignores
        // m_emitEnabled, so the numbers follow setColor as well.
        connect(slider, &QSlider::valueChanged, value, qOverload<int>(&QLabel::setNum));
        *rows[r].slider = slider;
    }
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addStretch();
    auto* reset = new QToolButton(form);
    reset->setObjectName(QStringLiteral("ColorToolButton"));
    reset->setText(tr("Reset"));
    // As wide as its text needs: "Zurücksetzen" does not fit the English width.
    reset->setMinimumWidth(70);
    reset->setFixedHeight(21);
    auto* setDefault = new QToolButton(form);
    setDefault->setObjectName(QStringLiteral("ColorToolButton"));
    setDefault->setText(tr("SetDefault"));
    setDefault->setMinimumSize(85, 21);
    setDefault->hide();
    buttons->addWidget(reset);
    buttons->addWidget(setDefault);
    buttons->addStretch();
    grid->addLayout(buttons, 4, 0, 1, 4);
    layout->addWidget(form);

    connect(m_brightness, &QSlider::valueChanged, this, &CColorControlWidget::onBrightnessChanged);
    connect(m_hue, &QSlider::valueChanged, this, &CColorControlWidget::onHueChanged);
    connect(m_contrast, &QSlider::valueChanged, this, &CColorControlWidget::onContrastChanged);
    connect(m_saturation, &QSlider::valueChanged, this, &CColorControlWidget::onSaturationChanged);
    connect(reset, &QToolButton::clicked, this, &CColorControlWidget::onDefault);
    connect(setDefault, &QToolButton::clicked, this, &CColorControlWidget::onSetDefault);
    resize(200, 100);
    m_emitEnabled = true;
}

// Without the flag, the four setValue calls could send four colorChanged signals, the first ones
// mixing new values with those of the previous tile: going from 64, 64, 64, 64 to 70, 80, 64, 64
// would first report 70, 64, 64, 64.
void CColorControlWidget::setColor(int brightness, int contrast, int saturation, int hue)
{
    m_emitEnabled = false;
    m_brightness->setValue(brightness);
    m_contrast->setValue(contrast);
    m_saturation->setValue(saturation);
    m_hue->setValue(hue);
    m_emitEnabled = true;
}

void CColorControlWidget::emitCurrent()
{
    if (m_emitEnabled)
        emit colorChanged(m_brightness->value(), m_contrast->value(), m_saturation->value(), m_hue->value());
}

// The sliders already hold the new value when they report it.
void CColorControlWidget::onBrightnessChanged(int)
{
    emitCurrent();
}
void CColorControlWidget::onContrastChanged(int)
{
    emitCurrent();
}
void CColorControlWidget::onSaturationChanged(int)
{
    emitCurrent();
}
void CColorControlWidget::onHueChanged(int)
{
    emitCurrent();
}

// With the flag down, a directly connected receiver that moves the sliders causes no colorChanged.
void CColorControlWidget::onSetDefault()
{
    m_emitEnabled = false;
    emit colorDefault(m_brightness->value(), m_contrast->value(), m_saturation->value(), m_hue->value());
    m_emitEnabled = true;
}

// Moves the sliders silently, then reports the neutral colour once. The explicit emit also covers
// sliders already at 64, whose setValue signals nothing; defaultColor follows after colorChanged.
void CColorControlWidget::onDefault()
{
    m_emitEnabled = false;
    for (QSlider* slider : {m_brightness, m_contrast, m_saturation, m_hue})
        slider->setValue(kNeutral);
    emit colorChanged(kNeutral, kNeutral, kNeutral, kNeutral);
    emit defaultColor();
    m_emitEnabled = true;
}

// Qt delivers a pending resize at the first show, so this places the panel when it opens as well
// as after later size changes.
void CColorControlWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    FloatingPanel::centreOnPrimaryScreen(this);
}
