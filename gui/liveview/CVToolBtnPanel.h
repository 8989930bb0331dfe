// The row of buttons below a video grid: one button per split (tile count) and, on the live-view
// pages, the function buttons Maximize Window, Save View and Tour.
#pragma once

#include <QList>
#include <QWidget>

class QButtonGroup;
class QToolButton;

class CVToolBtnPanel : public QWidget
{
    Q_OBJECT
public:
    // Function button ids, as triggerFunction reports them.
    enum { FuncMaximize = 0, FuncSaveView = 1, FuncTour = 2 };

    // `splits` holds the tile counts of the split buttons, in the order they are shown; only
    // the first `count` are used. With `noFunctions` set the panel has split buttons only.
    CVToolBtnPanel(const QList<int>& splits, int count, QWidget* parent = nullptr, bool noFunctions = false);

    QToolButton* splitButton(int tiles) const;
    QToolButton* functionButton(int id) const;
    QToolButton* tourButton() const { return m_tour; }

signals:
    void changeWindowMode(int tiles);
    void triggerFunction(int id);
    void updateTourStatus(bool running);
    void updateRecordStatus(bool recording);

public slots:
    void onUpdateTourStatus(bool running);
    void onUpdateRecordStatus(bool bRecording);

private:
    QToolButton* makeButton(QWidget* parent, const QString& image, const QString& tip, int side);

    QButtonGroup* m_splits = nullptr;
    QButtonGroup* m_functions = nullptr;
    QToolButton* m_tour = nullptr;
    QToolButton* m_recordAll = nullptr; // no panel makes one; kept for its status slot
};
