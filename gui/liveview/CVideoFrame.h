// The video surface of a tile: a native child window the player draws into. It paints nothing
// itself, so the render area's idle picture shows wherever the player draws nothing.
#pragma once

#include <QByteArray>
#include <QFrame>

class CVideoFrame : public QFrame
{
    Q_OBJECT
public:
    explicit CVideoFrame(QWidget* parent = nullptr);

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
    int m_width = 0;
    int m_height = 0;
    int m_length = 0;
    int m_status = 0;
    QByteArray m_buffer;
};
