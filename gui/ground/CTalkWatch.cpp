/*
 * Reports a talk as silent when a whole timer look passes without heard being called for the
 * watched device; each call covers only the look that runs.
 */
#include "ground/CTalkWatch.h"

CTalkWatch::CTalkWatch(QObject* parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &CTalkWatch::lookEnded);
}

void CTalkWatch::start(int device)
{
    m_device = device;
    m_heard = false;
    m_timer.start(m_lookMs);
}

void CTalkWatch::heard(int device)
{
    if (device == m_device)
        m_heard = true;
}

void CTalkWatch::stop(int device)
{
    if (device != m_device)
        return;
    m_device = -1;
    m_timer.stop();
}

void CTalkWatch::lookEnded()
{
    if (m_device < 0)
        return;
    if (m_heard) {
        m_heard = false;
        return;
    }
    // Kept because stop resets m_device before the signal.
    const int device = m_device;
    stop(device);
    emit silent(device);
}
