// The title bar of floating panels and dialogs: minimise, maximise to the available area of
// the window's screen (a geometry change, never the system's maximised state) and hide.
#pragma once

#include "widgets/CTitleBar.h"

class CDialogTitle : public CTitleBar
{
    Q_OBJECT
public:
    explicit CDialogTitle(QWidget* parent);

    // Loads the button icons of the folder and centres the title.
    void setSkinPath(const QString& skinPath);

public slots:
    void onMinimal() override;
    void onMaxNormal(bool checked = false) override;
    void onClose() override;

signals:
    void closed();

private:
    QString m_skinPath;
};
