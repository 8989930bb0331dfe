// The status bar under the main window's pages: the user name and a time, as placeholders.
#pragma once

#include <QWidget>

class CBottomWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CBottomWidget(QWidget* parent = nullptr);
};
