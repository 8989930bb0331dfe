// The tiles' bars are repainted every time a camera drops and comes back. The style keeps the
// pictures of its controls in the application's pixmap cache under keys that name the palette
// they were drawn with; a bar whose palette is made anew for every paint fills that cache with
// pictures never asked for again, and the cache keeps them for the rest of the program.
#define Q_TEST_QPIXMAPCACHE // for QPixmapCache::totalUsed
#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWnd.h"
#include "ground/CLiveLayoutModel.h"
#include "ground/CSkin.h"

#include <QApplication>
#include <QDir>
#include <QPixmapCache>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kStyleCacheTiles = 16;
constexpr int kStyleCacheDrops = 40;

// The application's style sheet goes back to none however a case ends.
struct StyleCacheSheetReset {
    ~StyleCacheSheetReset() { qApp->setStyleSheet(QString()); }
};

} // namespace

TEST(TileBarStyleCache, DropsAndReconnectsAddNothingToTheStylesCache)
{
    struct Case {
        const char* name;
        bool skin;
    };
    const Case cases[] = {{"without a style sheet", false}, {"with the shipped skin", true}};
    for (const Case& c : cases) {
        StyleCacheSheetReset sheetReset;
        if (c.skin) {
            loadSkin(QDir(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../../gui")).absolutePath(),
                     QStringLiteral("default"));
            qApp->setStyleSheet(CSkin::global().styleSheet());
        }
        QPixmapCache::clear();
        auto grid = std::make_unique<CVideoWnd>();
        grid->initWindows(CVideoWnd::MonitorTile, kStyleCacheTiles, 6);
        grid->SetShowWndNum(kStyleCacheTiles);
        grid->resize(1280, 960);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get())) << c.name;
        // A drop loses every tile's window, the reconnection opens it again, as the library
        // reports them; each time the bars repaint.
        CLiveLayoutModel* model = grid->layoutModel();
        auto dropAndReconnect = [&] {
            for (int i = 0; i < kStyleCacheTiles; ++i)
                model->lost(i, 1, i, 0);
            grid->repaint();
            for (int i = 0; i < kStyleCacheTiles; ++i)
                model->opened(i, 1, i);
            grid->repaint();
        };
        dropAndReconnect();
        const int cacheAfterFirst = QPixmapCache::totalUsed();
        for (int drop = 1; drop < kStyleCacheDrops; ++drop)
            dropAndReconnect();
        // The cache counts in whole blocks: one more block may be a picture drawn late.
        EXPECT_LE(QPixmapCache::totalUsed() - cacheAfterFirst, 1) << c.name;
    }
}
