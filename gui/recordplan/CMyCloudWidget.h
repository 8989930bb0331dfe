// A form for a cloud server account: address, port, user name and password with an OK button.
// It loads and stores nothing; the password is never shown in the clear.
#pragma once

#include <QWidget>

class QLineEdit;

class CMyCloudWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CMyCloudWidget(QWidget* parent = nullptr);
};
