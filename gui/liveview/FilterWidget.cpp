/*
 * Joins a line edit and a clear button laid inside it, and keeps typing apart from text set by
 * code. Each text change reaches checkButton, which fades the button, while only typing is passed
 * on as filterChanged. A click on the button runs reset, which has to send filterChanged itself
 * because QLineEdit::clear does not emit textEdited.
 */
#include "liveview/FilterWidget.h"

#include "liveview/HintLineEdit.h"
#include "liveview/IconButton.h"
#include "widgets/CFramelessWidget.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QStyle>

namespace {

constexpr int kClearWidth = 22;
constexpr int kOxygenClearWidth = 24;

} // namespace

FilterWidget::FilterWidget(QWidget* parent, bool noSpacer) : QWidget(parent)
{
    setObjectName(QStringLiteral("FileterWidget"));
    m_edit = new HintLineEdit(this);
    m_edit->setPlaceholderText(tr("Filter"));
    // The text margin reserves the button's side of the line, so long text does not run beneath
    // the icon.
    const int margin = clearMargin();
    if (layoutDirection() == Qt::LeftToRight)
        m_edit->setTextMargins(0, 0, margin, 0);
    else
        m_edit->setTextMargins(margin, 0, 0, 0);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!noSpacer)
        layout->addStretch();
    layout->addWidget(m_edit);

    // As a child of the edit, not of this widget, the button takes its geometry in the edit's
    // coordinates.
    m_clear = new IconButton(m_edit);
    // The icon falls back in steps: the theme's variant for the reading direction, the theme's
    // plain clear icon, then the bundled picture.
    QIcon icon = QIcon::fromTheme(layoutDirection() == Qt::LeftToRight ? QStringLiteral("edit-clear-locationbar-rtl")
                                                                       : QStringLiteral("edit-clear-locationbar-ltr"),
                                  QIcon::fromTheme(QStringLiteral("edit-clear")));
    if (icon.isNull())
        icon = iconFromResources(QStringLiteral("cleartext.png"));
    m_clear->setIcon(icon);
    m_clear->setToolTip(tr("Clear text"));
    m_clear->setCursor(Qt::ArrowCursor);

    connect(m_clear, &IconButton::clicked, this, &FilterWidget::reset);
    connect(m_edit, &QLineEdit::textChanged, this, &FilterWidget::checkButton);
    connect(m_edit, &QLineEdit::textEdited, this, &FilterWidget::filterChanged);
}

int FilterWidget::clearMargin() const
{
    int width = kClearWidth;
    if (style()->inherits("OxygenStyle"))
        width = qMax(width, kOxygenClearWidth);
    return width;
}

QString FilterWidget::text() const
{
    return m_edit->text();
}
void FilterWidget::setText(const QString& text)
{
    m_edit->setText(text);
}

// QWidget::setFixedHeight is not virtual, so a call through a QWidget pointer would miss the edit
// and fix only the outer height.
void FilterWidget::setFixedHeight(int height)
{
    QWidget::setFixedHeight(height);
    m_edit->setFixedHeight(height);
}

bool FilterWidget::refuseFocus() const
{
    return m_edit->refuseFocus();
}
void FilterWidget::setRefuseFocus(bool on)
{
    m_edit->setHintEnabled(on);
}

// An already empty line sends nothing, so listeners do not filter again for no change.
void FilterWidget::reset()
{
    if (m_edit->text().isEmpty())
        return;
    m_edit->clear();
    emit filterChanged(QString());
}

void FilterWidget::checkButton(const QString& text)
{
    // The button fades only when the line turns empty or stops being empty.
    if (m_lastText.isEmpty() || text.isEmpty())
        m_clear->animate(!m_edit->text().isEmpty());
    m_lastText = text;
}

void FilterWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The button is 4 pixels wider than the margin. With the 22-pixel margin, an edit 200 wide
    // places it from x = 174 to 199, or from 0 to 25 when the layout runs right to left.
    const int width = clearMargin() + 4;
    QRect area = m_edit->rect();
    if (layoutDirection() == Qt::LeftToRight)
        area.setLeft(area.right() - width + 1);
    else
        area.setRight(width - 1);
    m_clear->setGeometry(area);
}
