// The face widgets: the left list shows portraits by attributes and reuses its items; the
// right list cuts the faces out of the frame (clipped to it) into PNG files and keeps as many
// as fit, newest first; stored results are checked before anything is copied, and a result
// stored from another thread reaches both lists whole, never mixed with a later one; the pop-up
// fades on the GUI thread, holds while hovered and is dragged by the mouse.
#include "AlarmsTestSupport.h"

#include "alarms/AiFaceSupport.h"
#include "alarms/CAIFaceTipWidget.h"
#include "alarms/CAiFaceLeftInfoWidget.h"
#include "alarms/CAiFaceRightInfoWidget.h"
#include "ground/CAppPaths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <climits>
#include <thread>
#include <vector>

namespace {

[[maybe_unused]] const auto* const g_aiFaceWidgetsEnvironment =
    ::testing::AddGlobalTestEnvironment(new AlarmsEnvironment);

Pelk_AIFaceInfo_CV_Face face(int left, int top, int right, int bottom, int age, int male = 0, int glasses = 0,
                             int smiling = 0, int hat = 0)
{
    Pelk_AIFaceInfo_CV_Face f;
    f.CV_Rect_left = left;
    f.CV_Rect_top = top;
    f.CV_Rect_right = right;
    f.CV_Rect_bottom = bottom;
    f.CV_Attribute_age = age;
    f.CV_Attribute_male = male;
    f.CV_Attribute_glasses = glasses;
    f.CV_Attribute_smiling = smiling;
    f.CV_Attribute_hat = hat;
    return f;
}

// A frame whose every pixel tells its place: blue x, green y, red x + y.
std::vector<unsigned char> frame(int width, int height)
{
    std::vector<unsigned char> bytes(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &bytes[(size_t(y) * width + x) * 3];
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = static_cast<unsigned char>(x + y);
        }
    }
    return bytes;
}

QStringList visibleTexts(const QListWidget* list)
{
    QStringList out;
    for (int row = 0; row < list->count(); ++row) {
        if (!list->item(row)->isHidden())
            out << list->item(row)->text();
    }
    return out;
}

int iconValue(const QListWidgetItem* item)
{
    const QImage image = item->icon().pixmap(QSize(8, 8)).toImage();
    return image.isNull() ? -1 : qRed(image.pixel(4, 4));
}

class FaceWidgets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_capture.isValid());
        m_facade = CGlobalLogic::instance();
        ASSERT_EQ(m_facade->setCapturePath(m_capture.path()), 1);
    }
    void TearDown() override { CAppPaths::setProgramFolder(QString()); }
    QString captured(int index) const { return m_capture.path() + QStringLiteral("/face_image_%1.png").arg(index); }

    QTemporaryDir m_capture;
    CGlobalLogic* m_facade = nullptr;
};

} // namespace

TEST_F(FaceWidgets, TheLeftListShowsPortraitsByAttributesAndKeepsItsItems)
{
    CAiFaceLeftInfoWidget left(CGlobalLogic::instance());
    QListWidget* list = left.list();
    std::vector<Pelk_AIFaceInfo_CV_Face> faces(30);
    for (int i = 0; i < 30; ++i)
        faces[size_t(i)] = face(0, 0, 10, 10, 20 + i, i & 1, (i >> 1) & 1, (i >> 2) & 1, (i >> 3) & 1);
    struct Case {
        int count;
        QStringList shown; // visible captions afterwards
        int items;         // items kept, hidden ones included
    };
    const Case cases[] = {
        {5, {"20", "21", "22", "23", "24"}, 5},        {3, {"20", "21", "22"}, 5},
        {6, {"20", "21", "22", "23", "24", "25"}, 6},  {30, {"20", "21", "22", "23", "24", "25"}, 6}, // ignored
        {0, {"20", "21", "22", "23", "24", "25"}, 6},                                                 // ignored
        {-2, {"20", "21", "22", "23", "24", "25"}, 6},                                                // ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        QListWidgetItem* first = list->count() ? list->item(0) : nullptr;
        m_facade->setAiFaceInfo(c.count, faces.data(), nullptr, 0, 0);
        EXPECT_EQ(visibleTexts(list), c.shown);
        EXPECT_EQ(list->count(), c.items);
        if (first) {
            EXPECT_EQ(list->item(0), first); // reused, not made anew
        }
    }
    for (int row = 0; row < list->count(); ++row) {
        EXPECT_FALSE(list->item(row)->icon().isNull()) << row;
        EXPECT_EQ(list->item(row)->sizeHint(), QSize(90, 90));
    }
    // The portrait follows the attributes: face 3 is male with glasses.
    EXPECT_EQ(AiFace::portraitFile(1, 1, 0, 0), CAppPaths::programFolder() + QStringLiteral("/face/1100.png"));
    EXPECT_TRUE(QFile::exists(AiFace::portraitFile(1, 1, 0, 0)));

    // Portraits missing: entries without a picture, nothing else changes.
    QTemporaryDir empty;
    CAppPaths::setProgramFolder(empty.path());
    faces[0].CV_Attribute_age = -4;
    m_facade->setAiFaceInfo(2, faces.data(), nullptr, 0, 0);
    EXPECT_EQ(visibleTexts(list), (QStringList{"-4", "21"}));
    EXPECT_TRUE(list->item(0)->icon().isNull());
}

TEST_F(FaceWidgets, TheRightListCutsFacesOutClippedToThePictureAndKeepsWhatFits)
{
    CAiFaceRightInfoWidget right(CGlobalLogic::instance());
    right.resize(450, 300);
    const int width = 200;
    const int height = 120;
    std::vector<unsigned char> picture = frame(width, height);
    std::vector<Pelk_AIFaceInfo_CV_Face> faces = {
        face(10, 20, 113, 60, 31, 1),    // 103 wide: cut 100 wide
        face(0, 0, 8, 8, 0),             // no age: not cut, no entry
        face(-50, -10, 30, 30, 32, 0),   // clipped to 0..28 x 0..30
        face(190, 100, 400, 400, 33, 1), // clipped to 190..198 x 100..120 (8 wide)
        face(300, 10, 350, 50, 34),      // wholly outside: nothing
        face(60, 40, 20, 80, 35),        // right left of left: nothing
        face(0, 0, 40, 40, 36),
        face(0, 0, 40, 40, 37),
    };
    m_facade->setAiFaceInfo(int(faces.size()), faces.data(), picture.data(), width, height);

    struct Cut {
        int index;
        QRect rect; // what was cut, in frame pixels
    };
    const Cut cuts[] = {{0, {10, 20, 100, 40}}, {2, {0, 0, 28, 30}}, {3, {190, 100, 8, 20}}};
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.index);
        QImage saved(captured(cut.index));
        ASSERT_FALSE(saved.isNull());
        ASSERT_EQ(saved.size(), cut.rect.size());
        saved = saved.convertToFormat(QImage::Format_RGB888);
        bool same = true;
        for (int y = 0; y < saved.height() && same; ++y) {
            for (int x = 0; x < saved.width() && same; ++x) {
                const unsigned char* source = &picture[(size_t(cut.rect.y() + y) * width + cut.rect.x() + x) * 3];
                const QRgb pixel = saved.pixel(x, y);
                // Stored blue, green, red; the file reads red, green, blue.
                same = qRed(pixel) == source[2] && qGreen(pixel) == source[1] && qBlue(pixel) == source[0];
            }
        }
        EXPECT_TRUE(same);
    }
    for (int index : {1, 4, 5})
        EXPECT_FALSE(QFile::exists(captured(index))) << index;

    // 450 pixels hold 4 entries; faces 0, 2 and 3 are below that, face 6 and 7 are not.
    EXPECT_EQ(right.maxEntries(), 4);
    ASSERT_EQ(right.list()->count(), 3);
    EXPECT_EQ(right.list()->item(0)->text(), QStringLiteral("Male 33"));
    EXPECT_EQ(right.list()->item(1)->text(), QStringLiteral("Female 32"));
    EXPECT_EQ(right.list()->item(2)->text(), QStringLiteral("Male 31"));
    EXPECT_EQ(right.list()->item(0)->sizeHint(), QSize(98, 105));

    // Six faces in the picture: the first four are added, the fourth ends on top, the oldest
    // entries go.
    std::vector<Pelk_AIFaceInfo_CV_Face> six;
    for (int i = 0; i < 6; ++i)
        six.push_back(face(i * 20, 0, i * 20 + 16, 16, 40 + i));
    m_facade->setAiFaceInfo(6, six.data(), picture.data(), width, height);
    EXPECT_EQ(visibleTexts(right.list()), (QStringList{"Female 43", "Female 42", "Female 41", "Female 40"}));

    // Ignored: 30 faces, no face with an age.
    std::vector<Pelk_AIFaceInfo_CV_Face> thirty(30, face(0, 0, 16, 16, 50));
    m_facade->setAiFaceInfo(30, thirty.data(), picture.data(), width, height);
    std::vector<Pelk_AIFaceInfo_CV_Face> ageless(3, face(0, 0, 16, 16, 0));
    m_facade->setAiFaceInfo(3, ageless.data(), picture.data(), width, height);
    EXPECT_EQ(right.list()->item(0)->text(), QStringLiteral("Female 43"));

    // A capture folder that cannot be written: the entry comes without a picture, no file.
    QFile::remove(captured(0));
    ASSERT_EQ(m_facade->setCapturePath(m_capture.path() + QStringLiteral("/missing/deeper")), 1);
    QFile blocker(m_capture.path() + QStringLiteral("/missing"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder would be
    blocker.close();
    m_facade->setAiFaceInfo(1, six.data(), picture.data(), width, height);
    EXPECT_EQ(right.list()->item(0)->text(), QStringLiteral("Female 40"));
    EXPECT_TRUE(right.list()->item(0)->icon().isNull());
}

TEST_F(FaceWidgets, AStoredResultIsCheckedBeforeAnythingIsCopied)
{
    CAiFaceRightInfoWidget right(CGlobalLogic::instance());
    std::vector<Pelk_AIFaceInfo_CV_Face> faces(30, face(0, 0, 8, 8, 20));
    std::vector<unsigned char> picture(16 * 16 * 3, 7);
    struct Case {
        const char* what;
        int count;
        bool facesGiven, pictureGiven;
        int width, height;
        bool kept;
    };
    const Case cases[] = {
        {"plain", 3, true, true, 16, 16, true},
        {"no faces counted", 0, true, true, 16, 16, true},
        {"thirty", 30, true, true, 16, 16, true},
        {"null faces", 3, false, true, 16, 16, false},
        {"null picture", 3, true, false, 16, 16, false},
        {"zero width", 3, true, true, 0, 16, false},
        {"negative height", 3, true, true, 16, -1, false},
        {"wider than the buffer", 3, true, true, 4097, 2048, false},
        {"taller than the buffer", 3, true, true, 4096, 2049, false},
        {"product overflows 32 bits", 3, true, true, INT_MAX, INT_MAX, false},
        {"count below 0", -1, true, true, 16, 16, false},
        {"count above 30", 31, true, true, 16, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only sizes that are refused may outgrow the picture given here.
        const bool fits = qint64(c.width) * c.height <= 16 * 16;
        ASSERT_TRUE(fits || !c.kept);
        EXPECT_EQ(right.storeAiFaceData(c.count, c.facesGiven ? faces.data() : nullptr,
                                        c.pictureGiven ? picture.data() : nullptr, c.width, c.height, 0),
                  c.kept);
    }
}

TEST_F(FaceWidgets, ResultsStoredFromAnotherThreadReachBothListsWhole)
{
    CAiFaceLeftInfoWidget left(CGlobalLogic::instance());
    CAiFaceRightInfoWidget right(CGlobalLogic::instance());
    right.resize(450, 300);
    const int width = 64;
    const int height = 48;
    const int count = 3;
    int updates = 0;
    QStringList torn;
    QObject receiver;
    // Connected after both lists, so it runs right after them with the same result.
    QObject::connect(m_facade, &CGlobalLogic::emitSetAiFaceInfo, &receiver,
                     [&](int, Pelk_AIFaceInfo_CV_Face*, unsigned char*, int, int) {
                         ++updates;
                         const QStringList shown = visibleTexts(left.list());
                         const QString serial = shown.value(0);
                         if (shown != QStringList(count, serial))
                             torn << QStringLiteral("left %1").arg(shown.join(','));
                         for (int row = 0; row < count; ++row) {
                             const QListWidgetItem* item = right.list()->item(row);
                             if (!item || item->text() != QStringLiteral("Female ") + serial
                                 || iconValue(item) != serial.toInt())
                                 torn << QStringLiteral("right %1: %2 / %3")
                                             .arg(serial, item ? item->text() : QString())
                                             .arg(item ? iconValue(item) : -2);
                         }
                     });

    std::atomic<bool> done{false};
    std::thread source([&] {
        std::vector<Pelk_AIFaceInfo_CV_Face> faces(30);
        std::vector<unsigned char> picture(size_t(width) * height * 3);
        for (int n = 0; n < 500; ++n) {
            const int serial = 1 + n % 250;
            for (int i = 0; i < count; ++i)
                faces[size_t(i)] = face(i * 20, 0, i * 20 + 16, 16, serial);
            std::fill(picture.begin(), picture.end(), static_cast<unsigned char>(serial));
            right.storeAiFaceData(count, faces.data(), picture.data(), width, height, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        done = true;
    });
    const bool finished = waitUntil([&] { return done.load(); }, 120000);
    source.join();
    ASSERT_TRUE(finished);
    waitUntil([&] { return false; }, 200); // the last publication arrives
    EXPECT_GT(updates, 20);
    EXPECT_TRUE(torn.isEmpty()) << torn.mid(0, 5).join('\n').toStdString();
}

TEST_F(FaceWidgets, TheWorkerEndsBeforeTheWidgetGoes)
{
    std::vector<Pelk_AIFaceInfo_CV_Face> faces(30, face(0, 0, 8, 8, 20));
    std::vector<unsigned char> picture(16 * 16 * 3, 9);
    for (int round = 0; round < 20; ++round) {
        auto right = std::make_unique<CAiFaceRightInfoWidget>(CGlobalLogic::instance());
        right->storeAiFaceData(2, faces.data(), picture.data(), 16, 16, 1);
        right->stopWorker();
        right->startWorker();
        right->storeAiFaceData(2, faces.data(), picture.data(), 16, 16, 1);
        right.reset(); // a publication may be queued: it must not reach a freed widget
        QCoreApplication::processEvents();
    }
}

TEST_F(FaceWidgets, ThePopUpFadesOnTheGuiThreadAndHoldsWhileHovered)
{
    CAIFaceTipWidget tip(0);
    tip.move(600, 600);
    tip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tip));
    // Shown under the cursor it would count as hovered.
    QEvent away(QEvent::Leave);
    QCoreApplication::sendEvent(&tip, &away);
    // The steps come from a timer of the GUI thread.
    ASSERT_TRUE(tip.fadeTimer()->isActive());
    EXPECT_EQ(tip.fadeTimer()->interval(), 10);
    EXPECT_EQ(tip.fadeTimer()->thread(), QCoreApplication::instance()->thread());
    EXPECT_TRUE(waitUntil([&] { return tip.opacity() < CAIFaceTipWidget::kShownOpacity; }, 30000));

    // Step by step from here: held 50 steps, then 140 down to 0.
    tip.fadeTimer()->stop();
    const int attributes[5] = {0, 1, 1, 0, 41};
    tip.showFaceInfo(attributes, nullptr);
    tip.fadeTimer()->stop();
    EXPECT_EQ(tip.ageLabel()->text(), QStringLiteral("41"));
    EXPECT_DOUBLE_EQ(tip.opacity(), 0.7);
    struct Sample {
        int steps; // taken since the last sample
        double opacity;
    };
    const Sample fade[] = {{50, 0.7}, {1, 0.695}, {69, 0.35}, {70, 0.0}, {100, 0.0}};
    for (const Sample& s : fade) {
        for (int i = 0; i < s.steps; ++i)
            tip.fadeStep();
        EXPECT_NEAR(tip.opacity(), s.opacity, 1e-9) << s.steps;
        EXPECT_NEAR(tip.windowOpacity(), s.opacity, 0.01);
    }
    EXPECT_TRUE(tip.isVisible()); // faded, not hidden

    // Hovered: back to 0.7 and held; after leaving, held 50 steps again.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), tip.mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(&tip, &enter);
    for (int i = 0; i < 500; ++i)
        tip.fadeStep();
    EXPECT_DOUBLE_EQ(tip.opacity(), 0.7);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&tip, &leave);
    for (int i = 0; i < 50; ++i)
        tip.fadeStep();
    EXPECT_DOUBLE_EQ(tip.opacity(), 0.7);
    tip.fadeStep();
    EXPECT_LT(tip.opacity(), 0.7);

    // Closed by its button: hidden, not deleted, the fade stopped.
    QPointer<CAIFaceTipWidget> alive(&tip);
    tip.fadeTimer()->start();
    QTest::mouseClick(tip.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(tip.isVisible());
    EXPECT_FALSE(tip.fadeTimer()->isActive());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive.isNull());

    // Another mode: no age lines, no fade.
    CAIFaceTipWidget fixed(1);
    EXPECT_TRUE(fixed.ageLabel()->isHidden());
    EXPECT_TRUE(fixed.ageTitle()->isHidden());
    EXPECT_FALSE(fixed.fadeTimer()->isActive());
    for (int i = 0; i < 300; ++i)
        fixed.fadeStep();
    EXPECT_DOUBLE_EQ(fixed.opacity(), 1.0);
}

TEST_F(FaceWidgets, ThePopUpShowsPicturesAndPortraitsMovesWithTheMouseAndTakesOnlyUsableSkins)
{
    CAIFaceTipWidget tip(0);
    tip.move(100, 100);
    tip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tip));
    const QSize skinSize = tip.size();
    EXPECT_FALSE(skinSize.isEmpty());

    // A picture is shown scaled into the label, whatever its shape.
    QImage picture(30, 60, QImage::Format_RGB888);
    picture.fill(QColor(200, 10, 10));
    const int attributes[5] = {0, 0, 0, 0, 27};
    tip.showFaceInfo(attributes, &picture);
    ASSERT_FALSE(tip.pictureLabel()->pixmap().isNull());
    EXPECT_EQ(tip.pictureLabel()->pixmap().size(), QSize(50, 50));
    EXPECT_EQ(tip.ageLabel()->text(), QStringLiteral("27"));

    // Without a picture and without portraits nothing of the face changes.
    QTemporaryDir empty;
    CAppPaths::setProgramFolder(empty.path());
    const int other[5] = {1, 1, 1, 1, 60};
    tip.showFaceInfo(other, nullptr);
    EXPECT_EQ(tip.ageLabel()->text(), QStringLiteral("27"));
    EXPECT_EQ(tip.pictureLabel()->pixmap().toImage().pixelColor(25, 25), QColor(200, 10, 10));
    CAppPaths::setProgramFolder(QString());

    // Dragged with the left button: moved by the cursor's movement.
    const QPoint start = tip.pos();
    const QPointF inside(20, 20);
    QMouseEvent press(QEvent::MouseButtonPress, inside, tip.mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&tip, &press);
    const QPointF moved = inside + QPointF(35, -12);
    QMouseEvent move(QEvent::MouseMove, moved, tip.mapToGlobal(inside) + QPointF(35, -12), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&tip, &move);
    EXPECT_EQ(tip.pos(), start + QPoint(35, -12));

    // Skins: only from an action, only a picture that loads.
    tip.changeSkin(); // no sender
    EXPECT_EQ(tip.size(), skinSize);
    QAction broken;
    broken.setData(empty.path() + QStringLiteral("/nothing.png"));
    QObject::connect(&broken, &QAction::triggered, &tip, &CAIFaceTipWidget::changeSkin);
    broken.trigger();
    EXPECT_EQ(tip.size(), skinSize);
    QAction portrait;
    portrait.setData(AiFace::portraitFile(0, 0, 0, 0));
    QObject::connect(&portrait, &QAction::triggered, &tip, &CAIFaceTipWidget::changeSkin);
    portrait.trigger();
    EXPECT_EQ(tip.size(), QSize(90, 90));
}
