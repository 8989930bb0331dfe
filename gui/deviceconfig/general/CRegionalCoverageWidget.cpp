#include "CRegionalCoverageWidget.h"

CRegionalCoverageWidget::CRegionalCoverageWidget(const QRect& bounds, QWidget* parent)
    : CFramelessWidget(bounds, parent, true)
{
    QPalette palette = this->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    // A privacy mask is white whatever the skin says.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("CRegionalCoverageWidget{background-color:#ffffff;}"));
    // A new mask has never been stored: it counts as changed until the page places it.
    m_placed = QRect();
}

void CRegionalCoverageWidget::place(const QRect& geometry)
{
    setGeometry(geometry);
    // The widget may have corrected a stored rectangle (inverted, too small): what it shows
    // is what counts as placed.
    m_placed = this->geometry();
}

void CRegionalCoverageWidget::startNew(const QRect& geometry)
{
    setGeometry(geometry);
    m_placed = QRect();
}
