#include "liveview/CVideoFrame.h"

#include "PelkClient.h"

#include <atomic>

#include <cstring>

namespace {

// Above the 32 bits of an X window and the small numbers of other platforms' windows.
constexpr quint64 kFirstSurfaceId = quint64{1} << 40;

} // namespace

CVideoFrame::CVideoFrame(QWidget* parent) : QFrame(parent)
{
    static std::atomic<quint64> made{0};
    m_surfaceId = kFirstSurfaceId + made.fetch_add(1);
    setProperty(PELK_SURFACE_PROPERTY, m_surfaceId);
}

void CVideoFrame::slot_BufferChanged(ulong buffer, int width, int height, int length)
{
    if (buffer == 0) {
        m_width = m_height = m_length = 0;
        m_buffer.clear();
        m_status = 0;
    } else if (buffer == 1) {
        m_status = 0;
        m_width = m_height = m_length = 0;
    } else if (length < 0) {
        // Nothing sensible to copy; the surface stays as it was.
    } else {
        // A new length reallocates too: the same picture size with a longer buffer would
        // otherwise be copied past the end of the old one.
        if (width != m_width || height != m_height || length != m_length) {
            m_buffer = QByteArray(length, Qt::Uninitialized);
            m_width = width;
            m_height = height;
            m_length = length;
            m_status = 1;
        }
        if (length > 0)
            std::memcpy(m_buffer.data(), reinterpret_cast<const void*>(buffer), static_cast<size_t>(length));
    }
    emit setWndStatus(m_status);
}

void CVideoFrame::paintEvent(QPaintEvent*) {}
