// The video surface of a tile, which the player draws into. It paints nothing itself, so the
// render area's idle picture shows wherever the player draws nothing. It has no native window of
// its own: the player finds it by its surface number, and a wall of tiles is painted and put on
// the screen in one pass of its window, beneath the tile's bars like any other child.
#pragma once

#include <QByteArray>
#include <QFrame>

class CVideoFrame : public QFrame
{
    Q_OBJECT
public:
    explicit CVideoFrame(QWidget* parent = nullptr);

    // The number that names the surface to the player (the window handle the library binds):
    // never given twice in a process, and above every native window number.
    quint64 surfaceId() const { return m_surfaceId; }
    int pictureWidth() const { return m_width; }
    int pictureHeight() const { return m_height; }
    int length() const { return m_length; }
    int status() const { return m_status; }
    const QByteArray& buffer() const { return m_buffer; }

signals:
    void setWndStatus(int status);

public slots:
    // A picture handed over by address: 0 clears everything, 1 marks the surface idle and keeps
    // the buffer, any other value is copied (length bytes).
    void slot_BufferChanged(ulong buffer, int width, int height, int length);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    quint64 m_surfaceId = 0;
    int m_width = 0;
    int m_height = 0;
    int m_length = 0;
    int m_status = 0;
    QByteArray m_buffer;
};
