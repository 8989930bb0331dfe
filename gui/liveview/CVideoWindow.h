// One page of video tiles: shows the first n tiles it holds in a split layout (square grids and
// the fixed layouts for 5, 6, 8, 13 and 20 tiles) and enlarges one tile to the whole page on a
// double-click. The page neither creates nor destroys tiles; the video window manager owns them.
#pragma once

#include <QFrame>
#include <QList>

class CVideoWidget;
class QGridLayout;

class CVideoWindow : public QFrame
{
    Q_OBJECT
public:
    enum LayoutState { Grid = 0, Single = 1, Enlarged = 2 };

    struct Cell {
        int row;
        int column;
        int rowSpan;
        int columnSpan;
    };
    // Where tile `tile` of an n-tile split goes.
    static Cell cellOf(int n, int tile);

    explicit CVideoWindow(QWidget* parent = nullptr);
    ~CVideoWindow() override;

    virtual void layoutWindows(bool install);
    void addWnd(CVideoWidget* tile);
    void insertWnd(int position, CVideoWidget* tile);
    void removeWnd(CVideoWidget* tile);
    int takeWnds(int n, CVideoWidget** first);
    int takeLastWnds(int n, CVideoWidget** last);
    int wndCount() const { return m_tiles.size(); }
    int showCount() const { return m_shown; }
    int layoutState() const { return m_state; }
    void* wndHandleAt(int i) const;
    CVideoWidget* wndAt(int i) const;
    QGridLayout* gridLayout() const { return m_grid; }

public slots:
    void SetShowWndNum(int nNum);
    void updateLayout();
    void changeShowMode(void* hWnd);

private:
    QGridLayout* m_grid = nullptr;
    int m_shown = 0;
    QList<CVideoWidget*> m_tiles;
    int m_state = Grid;
};
