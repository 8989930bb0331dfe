// A small frameless pop-up beside a face in a video window: the face picture, the age and a
// close button. In mode 0 it fades out, 500 ms after it was filled, unless the mouse rests on
// it; in any other mode it stays and shows no age.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QLabel;
class QTimer;
class QToolButton;

// Declared and not reached: no window makes the face widgets; a live tile shows no face pop-up.
class CAIFaceTipWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kShownOpacity = 0.7;
    static constexpr int kHoldSteps = 50;      // 10 ms steps before the fade begins
    static constexpr double kFadeStep = 0.005; // opacity lost per step after that

    explicit CAIFaceTipWidget(int mode, QWidget* parent = nullptr);

    // `attributes`: glasses, male, smiling, hat, age. With a picture, that picture is shown;
    // without, the stock portrait of the attributes, and the fade starts again.
    void showFaceInfo(const int* attributes, const QImage* picture);

    double opacity() const { return m_opacity; }
    bool mouseInside() const { return m_mouseInside; }
    int mode() const { return m_mode; }
    QTimer* fadeTimer() const { return m_fadeTimer; }
    QLabel* pictureLabel() const { return m_picture; }
    QLabel* ageLabel() const { return m_age; }
    QLabel* ageTitle() const { return m_ageTitle; }
    QToolButton* closeButton() const { return m_close; }

public slots:
    void changeSkin();
    void onBtnClose();
    // One 10 ms step of the fade; driven by the fade timer on the GUI thread.
    void fadeStep();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setBackground(const QPixmap& pixmap);
    void showPicture(int age);

    int m_mode;
    double m_opacity;
    bool m_mouseInside = false;
    int m_ticks = 0;
    QPixmap m_background;
    QImage m_face;
    QLabel* m_picture = nullptr;
    QLabel* m_ageTitle = nullptr;
    QLabel* m_age = nullptr;
    QToolButton* m_close = nullptr;
    QTimer* m_fadeTimer = nullptr;
};
