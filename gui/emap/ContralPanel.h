// The pan-zoom strip over the map view: four arrow buttons, the zoom buttons and the zoom slider.
#pragma once

#include <QWidget>

class QSlider;
class QToolButton;

class ContralPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ContralPanel(QWidget* parent = nullptr);

    QToolButton* up = nullptr;
    QToolButton* left = nullptr;
    QToolButton* right = nullptr;
    QToolButton* down = nullptr;
    QToolButton* larger = nullptr;
    QSlider* slider = nullptr;
    QToolButton* smaller = nullptr;
};
