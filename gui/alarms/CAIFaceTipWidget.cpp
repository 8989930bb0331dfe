/*
 * Shows one face with its age in a translucent tool window shaped by a background picture. Data
 * enters through showFaceInfo, which fills the labels and, when no picture is supplied, rewinds
 * the fade. In mode 0 a 10 ms timer drives fadeStep, which alone lowers the opacity; the mouse
 * events only change the state that the next step applies. The tick count, the opacity and the
 * mouse flag are shared without a lock, so all of this belongs on the GUI thread.
 */
#include "alarms/CAIFaceTipWidget.h"

#include "alarms/AiFaceSupport.h"
#include "ground/CSkin.h"
#include "widgets/CWindowDragger.h"

#include <QAction>
#include <QBitmap>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

CAIFaceTipWidget::CAIFaceTipWidget(int mode, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_mode(mode)
    , m_opacity(mode == 0 ? kShownOpacity : 1.0)
{
    // Only a real close deletes the tip. The close button merely hides it, so the object can be
    // filled again afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(tr("FaceTip"));
    setWindowTitle(tr("Face Tip"));
    setBackground(QPixmap(getSkinPath() + QStringLiteral("/image/Loading.png")));
    // A left drag of any point its pictures and texts pass on moves the tip.
    CWindowDragger::install(this, CWindowDragger::GripAnywhere);

    auto* grid = new QGridLayout(this);
    // The right margin is 0 because the top row brings its own 10 pixels, which apply to the close
    // button alone.
    grid->setContentsMargins(10, 10, 0, 10);
    grid->setSpacing(0);
    m_picture = new QLabel(this);
    m_picture->setFixedSize(50, 50);
    grid->addWidget(m_picture, 0, 0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 10, 0);
    top->setSpacing(0);
    // The expanding filler pushes the close button to the right edge.
    auto* filler = new QWidget(this);
    filler->setFixedHeight(15);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    top->addWidget(filler);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("SysClose"));
    m_close->setIcon(QIcon(getSkinPath() + QStringLiteral("/buttons/sys_cls.png")));
    m_close->setToolTip(tr("Close"));
    m_close->setFixedSize(15, 15);
    top->addWidget(m_close);
    column->addLayout(top);
    // This stretch and its twin below the age share the spare height, which keeps title and age
    // together in the middle.
    column->addItem(new QSpacerItem(30, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_ageTitle = new QLabel(tr("Age"), this);
    m_ageTitle->setFixedSize(30, 20);
    column->addWidget(m_ageTitle);
    m_age = new QLabel(QStringLiteral("20"), this);
    m_age->setFixedSize(30, 20);
    column->addWidget(m_age);
    column->addItem(new QSpacerItem(30, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    grid->addLayout(column, 0, 1);
    connect(m_close, &QToolButton::clicked, this, &CAIFaceTipWidget::onBtnClose);

    setWindowOpacity(m_opacity);
    // The fade runs on the GUI thread: a window's opacity may be changed nowhere else.
    m_fadeTimer = new QTimer(this);
    m_fadeTimer->setInterval(10);
    connect(m_fadeTimer, &QTimer::timeout, this, &CAIFaceTipWidget::fadeStep);
    // In other modes the timer never starts, so the opacity stays at 1.0.
    if (m_mode == 0) {
        m_fadeTimer->start();
    } else {
        m_ageTitle->hide();
        m_age->hide();
    }
}

// Makes the window take the size and outline of the pixmap. A null pixmap is stored but leaves
// size and mask as they were.
void CAIFaceTipWidget::setBackground(const QPixmap& pixmap)
{
    m_background = pixmap;
    if (pixmap.isNull())
        return;
    resize(pixmap.size());
    // The old mask has to go first: a pixmap without transparency yields a null mask, and the
    // window would otherwise keep the previous outline.
    clearMask();
    const QBitmap shape = pixmap.mask();
    if (!shape.isNull())
        setMask(shape);
}

// Scales m_face to the label without keeping its proportions, so m_face must be set before the
// call.
void CAIFaceTipWidget::showPicture(int age)
{
    m_picture->setPixmap(
        QPixmap::fromImage(m_face.scaled(m_picture->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    m_picture->setVisible(true);
    m_age->setText(QString::number(age));
}

// Reads five consecutive ints from `attributes`; a null pointer changes nothing.
void CAIFaceTipWidget::showFaceInfo(const int* attributes, const QImage* picture)
{
    if (!attributes)
        return;
    const int glasses = attributes[0];
    const int male = attributes[1];
    const int smiling = attributes[2];
    const int hat = attributes[3];
    const int age = attributes[4];
    if (picture) {
        // The deep copy makes the tip independent of the caller's pixel buffer, which may be
        // reused after the call.
        m_face = picture->copy();
        showPicture(age);
        // Returning here leaves the tick count, the opacity and the timer as they are.
        return;
    }
    QImage portrait;
    // If the portrait can't be loaded, the former picture and age stay, while the fade below still
    // starts over.
    if (portrait.load(AiFace::portraitFile(glasses, male, smiling, hat))) {
        m_face = portrait;
        showPicture(age);
    }
    m_ticks = 0;
    if (m_mode == 0) {
        m_opacity = kShownOpacity;
        setWindowOpacity(m_opacity);
        m_fadeTimer->start(); // again after a close
    }
}

// Steps 1 to 50 only count, which is the 500 ms hold. From step 51 each one takes 0.005 off, so
// 0.7 reaches 0 after about 140 more steps, or 1.4 s.
void CAIFaceTipWidget::fadeStep()
{
    if (m_mode != 0)
        return;
    // While the mouse is inside, neither the count nor the opacity moves.
    if (!m_mouseInside) {
        ++m_ticks;
        if (m_ticks > kHoldSteps)
            m_opacity = std::max(0.0, m_opacity - kFadeStep);
    }
    setWindowOpacity(m_opacity);
}

// Only the member is raised here; the running timer passes it to the window within about 10 ms.
void CAIFaceTipWidget::enterEvent(QEnterEvent* event)
{
    m_ticks = 0;
    if (m_mode == 0)
        m_opacity = kShownOpacity;
    m_mouseInside = true;
    QWidget::enterEvent(event);
}

void CAIFaceTipWidget::leaveEvent(QEvent* event)
{
    // Counting from 0 again grants the full hold after the mouse has left.
    m_ticks = 0;
    m_mouseInside = false;
    QWidget::leaveEvent(event);
}

void CAIFaceTipWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), m_background.size()), QBrush(m_background));
}

void CAIFaceTipWidget::onBtnClose()
{
    m_fadeTimer->stop();
    hide();
}

void CAIFaceTipWidget::changeSkin()
{
    // Works only as a slot triggered by a QAction whose data holds the pixmap's path; a direct
    // call has no sender and does nothing.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const QPixmap pixmap(action->data().toString());
    if (pixmap.isNull())
        return;
    setBackground(pixmap);
    update();
}
