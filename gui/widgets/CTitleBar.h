// The program-drawn title bar of a frameless window: minimise, maximise and close buttons, a
// painted title, dragging the window by the bar and maximising by a double click. What the
// three buttons do is left to subclasses; the controlled window is the bar's parent.
#pragma once

#include <QColor>
#include <QFrame>
#include <QRect>

class QToolButton;

class CTitleBar : public QFrame
{
    Q_OBJECT
public:
    explicit CTitleBar(QWidget* parent);

    void setColor(const QColor& color);
    // While hidden this way, a double click does not maximise either.
    void setMinimizeHidden(bool hidden);
    // Object name "DlgTitleBar", button size and icons of the skin folder.
    void loadButtonIcons(const QString& skinPath);
    QString title() const { return m_title; }
    bool isMaxed() const { return m_isMaxed; }

public slots:
    virtual void onMinimal() = 0;
    virtual void onMaxNormal(bool checked = false) = 0;
    virtual void onClose() = 0;
    void setTitle(const QString& title);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    QWidget* m_window;
    QToolButton* m_minButton = nullptr;
    QToolButton* m_maxButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    QSize m_buttonSize{20, 20};
    QString m_title = QStringLiteral("test title");
    QColor m_color = Qt::black;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_isMaxed = false;
    bool m_minimizeHidden = false;
    QRect m_normalGeometry; // the window's geometry before it was maximised
};
