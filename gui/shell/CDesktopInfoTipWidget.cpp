#include "shell/CDesktopInfoTipWidget.h"

#include "ground/CSkin.h"
#include "widgets/CWindowDragger.h"
#include "widgets/CWindowPlacement.h"

#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMovie>
#include <QStyle>

CDesktopInfoTipWidget::CDesktopInfoTipWidget(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("DesktopInfoTipWidget"));
    setWindowOpacity(0.85);
    resize(141, 45);
    // The tip is all labels: a left drag of any point moves it.
    CWindowDragger::install(this, CWindowDragger::GripAnywhere);

    m_movieLabel = new QLabel(this);
    m_movieLabel->setObjectName(QStringLiteral("DesktopInfoForwordMovie"));
    m_movieLabel->setAlignment(Qt::AlignCenter);
    m_movieLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_countLabel = new QLabel(QStringLiteral("0"), this);
    m_countLabel->setObjectName(QStringLiteral("DesktopInfoLabel"));
    m_countLabel->setAlignment(Qt::AlignCenter);
    m_countLabel->setFont(QFont(QStringLiteral("Arial"), 28, QFont::Bold));
    m_countLabel->setProperty(kAlarmProperty, false);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    grid->addWidget(m_movieLabel, 0, 0);
    grid->addWidget(m_countLabel, 0, 1);

    m_movie = new QMovie(getSkinPath() + QStringLiteral("/image/alarmtip.gif"), QByteArray(), this);
    m_movie->start();
    const int frameHeight = m_movie->currentPixmap().height();
    m_movie->stop();
    m_movieLabel->setMovie(m_movie);
    // Without the picture the tip keeps the form's height rather than folding to nothing.
    if (frameHeight > 0)
        setFixedHeight(frameHeight);
    setToolTip(tr("Double click to see the messages"));
    onUpdateUnprocessedInfoNum(0, 0);
}

void CDesktopInfoTipWidget::onUpdateUnprocessedInfoNum(int, int unprocessed)
{
    // The skin's style sheet colours the count by this property (red while alarms wait); a
    // palette would be overridden by the application's style sheet.
    const bool alarm = unprocessed > 0;
    if (m_countLabel->property(kAlarmProperty).toBool() != alarm) {
        m_countLabel->setProperty(kAlarmProperty, alarm);
        m_countLabel->style()->unpolish(m_countLabel);
        m_countLabel->style()->polish(m_countLabel);
    }
    m_countLabel->setText(QString::number(unprocessed > 0 ? unprocessed : 0));
    if (unprocessed > 0)
        m_movie->start();
    else
        m_movie->stop();
}

void CDesktopInfoTipWidget::onSetAlarmTipWidget()
{
    if (m_shown) {
        emit setActionText(tr("Show alarm tip"));
        hide();
    } else {
        emit setActionText(tr("Hide alarm tip"));
        CWindowPlacement::showRaised(this);
    }
    m_shown = !m_shown;
}

void CDesktopInfoTipWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        if (!m_menu) {
            m_menu = new QMenu(this);
            m_menu->addAction(tr("Hide"), this, &CDesktopInfoTipWidget::onSetAlarmTipWidget);
        }
        m_menu->popup(QCursor::pos());
    }
}

void CDesktopInfoTipWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit showFunction(kAlarmInfoFunction);
}

void CDesktopInfoTipWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    CWindowDragger::setRoundedMask(this, 27);
}
