#include "widgets/FancyMessageBox.h"

#include "ground/CSkin.h"
#include "widgets/CWindowPlacement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <atomic>

namespace {

// Read by any thread that posts a notice; written on the GUI thread only.
std::atomic<FancyMessageBox*> g_toast{nullptr};

constexpr int kHeight = 50;
constexpr int kMargin = 20;
// Wider than any screen it could stand on, so a huge text never makes a huge window.
constexpr int kMaxWidthWithoutScreen = 4096;

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

int maxWidth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? std::max(kHeight, screen->availableGeometry().width()) : kMaxWidthWithoutScreen;
}

} // namespace

FancyMessageBox* FancyMessageBox::instance()
{
    FancyMessageBox* toast = g_toast.load();
    if (toast || !onGuiThread())
        return toast;
    toast = new FancyMessageBox;
    connect(toast, &FancyMessageBox::signal_message, toast, &FancyMessageBox::slot_message);
    g_toast.store(toast);
    return toast;
}

void FancyMessageBox::release()
{
    delete g_toast.exchange(nullptr);
}

void FancyMessageBox::showMessage(const QString& text)
{
    if (!onGuiThread()) {
        postMessage(text);
        return;
    }
    instance()->showText(text);
}

void FancyMessageBox::showMessageOver(QWidget* window, const QString& text)
{
    if (FancyMessageBox* toast = onGuiThread() ? instance() : nullptr)
        toast->showText(text, window);
}

void FancyMessageBox::postMessage(const QString& text)
{
    if (FancyMessageBox* toast = g_toast.load()) {
        emit toast->signal_message(text);
        return;
    }
    // No toast yet: it is made on the GUI thread, never on the caller's.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [text] { showMessage(text); }, Qt::QueuedConnection);
}

FancyMessageBox::FancyMessageBox(QWidget* parent) : QLabel(parent)
{
    init();
}

FancyMessageBox::FancyMessageBox(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    init();
    connect(this, &FancyMessageBox::signal_message, this, &FancyMessageBox::slot_message);
}

void FancyMessageBox::init()
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // A notice never takes the focus from the window the operator works in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedHeight(kHeight);

    m_effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(m_effect);

    // Fades in over 1.2 s, stays until 2.7 s, fades out by 3 s and hides.
    m_animation = new QPropertyAnimation(this, "opacity", this);
    m_animation->setDuration(3000);
    m_animation->setStartValue(0.0);
    m_animation->setKeyValueAt(0.4, 1.0);
    m_animation->setKeyValueAt(0.9, 1.0);
    m_animation->setEndValue(0.0);
    connect(m_animation, &QPropertyAnimation::finished, this, &QWidget::hide);
}

double FancyMessageBox::opacity() const
{
    return m_effect->opacity();
}

void FancyMessageBox::setOpacity(double opacity)
{
    m_effect->setOpacity(opacity);
}

bool FancyMessageBox::isFading() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void FancyMessageBox::restartFade()
{
    if (isFading())
        m_animation->stop();
    show();
    m_effect->setOpacity(0.0);
    m_animation->start();
}

void FancyMessageBox::slot_message(const QString& text)
{
    showMessage(text);
}

void FancyMessageBox::showText(const QString& text, QWidget* over)
{
    setText(text);
    const int textWidth = QFontMetrics(textFont()).horizontalAdvance(text);
    resize(std::min(textWidth + kMargin, maxWidth()), kHeight);
    if (QWidget* owner = firstVisibleWindow(over))
        placeOver(owner);
    else
        placeOverActiveWindow();
    restartFade();
}

void FancyMessageBox::placeOverActiveWindow()
{
    // The notice belongs to the window the operator works in (the one that raised it): it stands
    // centred over it, above it for the window manager, and on its screen.
    QWidget* active = QApplication::activeModalWidget();
    if (!active)
        active = QApplication::activeWindow();
    QWidget* owner = firstVisibleWindow(active);
    if (!owner)
        owner = anyVisibleWindow(nullptr);
    placeOver(owner);
}

void FancyMessageBox::placeOver(QWidget* owner)
{
    if (m_owner != owner) {
        if (m_owner)
            m_owner->removeEventFilter(this);
        m_owner = owner;
        if (owner)
            owner->installEventFilter(this);
    }
    QRect area;
    if (owner) {
        area = owner->frameGeometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    CWindowPlacement::setOwner(this, owner);
    setGeometry(CWindowPlacement::keptInside(CWindowPlacement::centredOn(size(), area),
                                             CWindowPlacement::availableAt(area.center())));
}

QWidget* FancyMessageBox::firstVisibleWindow(QWidget* window) const
{
    for (QWidget* candidate = window ? window->window() : nullptr; candidate;) {
        if (candidate != this && candidate->isVisible())
            return candidate;
        if (QWidget* parent = candidate->parentWidget()) {
            candidate = parent->window();
            continue;
        }
        // A tool window without a parent widget belongs to the window it is transient for.
        const QWindow* handle = candidate->windowHandle();
        const QWindow* owner = handle ? handle->transientParent() : nullptr;
        QWidget* next = owner ? QWidget::find(owner->winId()) : nullptr;
        candidate = next && next != candidate ? next->window() : nullptr;
    }
    return nullptr;
}

QWidget* FancyMessageBox::anyVisibleWindow(const QWidget* except) const
{
    // No window of the program is active (the hidden one was, or another program is): the
    // notice still belongs to a window of the program the operator sees, if there is one.
    QWidget* active = QApplication::activeWindow();
    if (QWidget* owner = active != except ? firstVisibleWindow(active) : nullptr)
        return owner;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window != this && window != except && window->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            return window;
    }
    return nullptr;
}

bool FancyMessageBox::eventFilter(QObject* watched, QEvent* event)
{
    // The window the notice belongs to closes or hides while it stands (a dialog that reports
    // its result as it closes): the notice goes to the window that one came from.
    if (watched == m_owner && event->type() == QEvent::Hide && isVisible()) {
        QWidget* hidden = m_owner;
        QWidget* next = firstVisibleWindow(hidden);
        placeOver(next ? next : anyVisibleWindow(hidden));
    }
    // The window it stands over is placed anew (made full screen by the window manager once it
    // was mapped): the notice stays centred over it, and the window manager hears again whose
    // it is, now that the owner is a window it manages.
    if (watched == m_owner && (event->type() == QEvent::Resize || event->type() == QEvent::Move) && isVisible())
        placeOver(m_owner);
    return QLabel::eventFilter(watched, event);
}

QFont FancyMessageBox::textFont()
{
    QFont font;
    font.setWeight(QFont::Bold);
    font.setPointSize(10);
    return font;
}

void FancyMessageBox::paintEvent(QPaintEvent*)
{
    // The skin may colour the toast; without those names it keeps its own grey look.
    const CSkin& skin = CSkin::global();
    QPainter painter(this);
    painter.setPen(skin.namedColor(QStringLiteral("#ToastBorder"), QColor(0x7F, 0x7F, 0x7F)));
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, skin.namedColor(QStringLiteral("#ToastBackBegin"), QColor(0xAA, 0xAA, 0xAA)));
    gradient.setColorAt(1, skin.namedColor(QStringLiteral("#ToastBackEnd"), QColor(0x64, 0x64, 0x64)));
    painter.setBrush(gradient);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    painter.setPen(skin.namedColor(QStringLiteral("#ToastText"), QColor(0xDE, 0xDE, 0xDE)));
    const QFont font = textFont();
    painter.setFont(font);
    const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, width() - kMargin / 2);
    painter.drawText(rect(), Qt::AlignCenter, shown);
}

void FancyMessageBox::showEvent(QShowEvent*) {}
