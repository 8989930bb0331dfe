// The Tour button of a live-view page. At most one tour runs in the program: the library's
// tour runner plays window i of each tour project in window base + i of the page that started
// it, and only that page's tile count follows the tour's steps. Pressing Tour on any page
// stops a running tour wherever it runs; pressing it again starts it on that page.
// The page connects changeWindowMode to its display area and tourStatusChanged to its Tour
// button.
#pragma once

#include <QObject>
#include <QPointer>

class CLogicSignals;
class ILiveViewLogic;

class CLiveTour : public QObject
{
    Q_OBJECT
public:
    // `logic` is the live slice of the facade (not owned; it outlives the page).
    CLiveTour(ILiveViewLogic* logic, int baseWnd, QObject* parent = nullptr);
    ~CLiveTour() override;

    int baseWnd() const { return m_base; }
    // True while the tour runs on this page.
    bool isTouringHere() const;

signals:
    // The window count of the tour project now shown (only while the tour runs here).
    void changeWindowMode(int windowMode);
    // After every start or stop attempt: whether the tour now runs.
    void tourStatusChanged(bool running);

public slots:
    void onTrigger();

private:
    void releasePage();

    ILiveViewLogic* m_logic;
    // The slice's signals object, which goes with the facade: a page destroyed after the
    // facade at the end of a run has no tour left to stop.
    QPointer<CLogicSignals> m_notifier;
    int m_base;
};
