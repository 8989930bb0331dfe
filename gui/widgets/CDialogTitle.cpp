/*
 * Keeps the panel's maximised state in its own flag and switches between a saved geometry and the
 * screen's available area. The buttons act on the bar's window; closing only hides it, then emits
 * a signal.
 */
#include "widgets/CDialogTitle.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QToolButton>

CDialogTitle::CDialogTitle(QWidget* parent) : CTitleBar(parent)
{
    // Hidden directly: the flag stays false, so a double click still maximises.
    m_minButton->hide();
}

void CDialogTitle::setSkinPath(const QString& skinPath)
{
    m_skinPath = skinPath;
    loadButtonIcons(skinPath);
    m_alignment = Qt::AlignCenter;
    update();
}

void CDialogTitle::onMinimal()
{
    if (m_window)
        m_window->showMinimized();
}

void CDialogTitle::onMaxNormal(bool)
{
    if (m_window) {
        if (m_isMaxed) {
            m_window->setGeometry(m_normalGeometry);
            m_maxButton->setIcon(QIcon(m_skinPath + QStringLiteral("/buttons/sys_max.png")));
            m_maxButton->setToolTip(tr("Max"));
        } else {
            // Saved before the window is resized, because the restore branch above returns to
            // exactly this rectangle.
            m_normalGeometry = m_window->geometry();
            QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
            if (screen)
                m_window->setGeometry(screen->availableGeometry());
            m_maxButton->setIcon(QIcon(m_skinPath + QStringLiteral("/buttons/sys_normal.png")));
            m_maxButton->setToolTip(tr("Normal"));
        }
    }
    m_isMaxed = !m_isMaxed;
    // The check mark is set from the flag, not from the slot's ignored argument, so a call from
    // elsewhere keeps the button in step.
    m_maxButton->setChecked(m_isMaxed);
}

void CDialogTitle::onClose()
{
    if (m_window)
        m_window->hide();
    emit closed();
}
