// The e-map window end to end, with the operator admin logged in and the simulated device: the
// map file under the user's folder, maps added through the menu and the source dialog, a channel
// dropped in edit mode that survives a new window, the device's alarms marking it, a renamed and a
// removed device, and removing a map with its sub-map only after the operator agreed.
#include "emap/CEMapView.h"
#include "emap/CEMapWidget.h"
#include "emap/CEditMapSources.h"
#include "emap/CMapScene.h"
#include "emap/MyMimeData.h"
#include "liveview/CDeviceTreeView.h"
#include "ground/CAppPaths.h"
#include "ground/CAppSettings.h"
#include "shell/CFuncWidgetManager.h"
#include "widgets/CMessageBox.h"
#include "widgets/CModelManager.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"

#include "../ground/FacadeTestSupport.h"
#include "CDeviceSimulator.h"
#include "EMapTestSupport.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QDrag>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

[[maybe_unused]] const auto* const g_eMapWidgetEnvironment = ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

constexpr int kBudgetMs = 60000;

// A PNG made by hand: the signature, a header of the given size, one data chunk with `body`
// and the end, each chunk with its right CRC, so a reader gets past the header.
QByteArray BigEndian32(quint32 v)
{
    const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    return QByteArray(bytes, 4);
}

QByteArray Chunk(const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    quint32 crc = 0xFFFFFFFFu;
    for (char c : typed) {
        crc ^= static_cast<quint8>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return BigEndian32(static_cast<quint32>(data.size())) + typed + BigEndian32(crc ^ 0xFFFFFFFFu);
}

QByteArray HandMadePng(quint32 width, quint32 height, const QByteArray& body)
{
    const QByteArray header =
        BigEndian32(width) + BigEndian32(height) + QByteArray("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", body) + Chunk("IEND", {});
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Polls `step` from the event loop (also inside menus and modal dialogs) until it reports done.
void AnswerWhen(std::function<bool()> step)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (step()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Picks the first entry of the next menu that opens.
void PickFirstMenuEntry()
{
    AnswerWhen([] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return false;
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        return true;
    });
}

// Types the name into the next source dialog and presses Enter.
void NameTheMap(const QString& name)
{
    AnswerWhen([name] {
        auto* dialog = qobject_cast<CEditMapSources*>(QApplication::activeModalWidget());
        if (!dialog)
            return false;
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("mapName"));
        QTest::keyClicks(field, name);
        QTest::keyClick(field, Qt::Key_Return);
        return true;
    });
}

// Answers the next question box: Yes by a click, or Escape.
void AnswerQuestion(bool yes)
{
    AnswerWhen([yes] {
        auto* box = qobject_cast<CMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return false;
        if (!yes) {
            QTest::keyClick(box, Qt::Key_Escape);
            return true;
        }
        // The buttons sit on the box's own panel window.
        for (QPushButton* button : box->panel()->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Yes")) {
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
        }
        ADD_FAILURE() << "no Yes button";
        QTest::keyClick(box, Qt::Key_Escape);
        return true;
    });
}

class EMapWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_user = CAppPaths::loggedInSettingsFolder();
        ASSERT_FALSE(m_user.isEmpty());
        QDir(m_user + QStringLiteral("/maps")).removeRecursively();
        QFile::remove(mapFile());
        ASSERT_TRUE(m_pictures.isValid());
        FancyMessageBox::instance()->setText(QString());
    }
    void TearDown() override
    {
        m_window.reset();
        CEditMapSources::setPictureChooser(nullptr);
    }

    QString mapFile() const { return m_user + QStringLiteral("/map.xml"); }
    QString maps() const { return m_user + QStringLiteral("/maps"); }
    QString picture(const QString& name, int w = 800, int h = 600) const
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkGray);
        const QString path = m_pictures.path() + QLatin1Char('/') + name;
        image.save(path, "PNG");
        return path;
    }
    void open()
    {
        m_window.reset();
        m_window = std::make_unique<CEMapWidget>(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                                                 *CModelManager::instance()->model(ModelNo::MapTree));
        m_window->resize(1200, 800);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    QStandardItemModel* tree() const { return CModelManager::instance()->model(ModelNo::MapTree); }
    QString toast() const { return FancyMessageBox::instance()->text(); }

    // Adds a top-level map the way the operator does: the tree's menu, the file, the name.
    void addMapByMenu(const QString& file, const QString& name)
    {
        CEditMapSources::setPictureChooser([file](QWidget*) { return file; });
        PickFirstMenuEntry();
        NameTheMap(name);
        CDeviceTreeView* mapTree = m_window->mapTree();
        QTest::mouseClick(mapTree->viewport(), Qt::RightButton, {}, QPoint(120, mapTree->viewport()->height() - 5));
        waitUntil([] { return !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); });
    }
    void rightClickEntry(const QModelIndex& index)
    {
        CDeviceTreeView* mapTree = m_window->mapTree();
        mapTree->scrollTo(index);
        // The menu opens on the press and takes the release itself, as on a real screen.
        QTest::mousePress(mapTree->viewport(), Qt::RightButton, {}, mapTree->visualRect(index).center());
    }

    QString m_user;
    QTemporaryDir m_pictures;
    std::unique_ptr<CEMapWidget> m_window;
};

TEST_F(EMapWindow, TheFirstOpeningWritesTheFileAndListsTheChannels)
{
    open();
    const QByteArray file = ReadAll(mapFile());
    EXPECT_TRUE(file.contains("<Maps/>"));
    EXPECT_TRUE(file.contains("<NextMap id=\"1\"/>"));
    EXPECT_TRUE(QFileInfo(maps()).isDir());
    EXPECT_EQ(tree()->rowCount(), 0);
    EXPECT_EQ(m_window->tabs()->tabText(0), QStringLiteral("Maps"));
    EXPECT_EQ(m_window->tabs()->tabText(1), QStringLiteral("All Channels"));
    EXPECT_EQ(m_window->channelTree()->model(), CModelManager::instance()->model(ModelNo::DeviceTree));

    // The shell makes the window once, on the first request for function 39.
    m_window.reset();
    CFuncWidgetManager* manager = CFuncWidgetManager::instance();
    QWidget* window = manager->getWidget(CFuncWidgetManager::FuncMap);
    EXPECT_NE(qobject_cast<CEMapWidget*>(window), nullptr);
    EXPECT_EQ(manager->getWidget(CFuncWidgetManager::FuncMap), window);
    delete window;
}

TEST_F(EMapWindow, AMapIsAddedFromTheMenuAndItsNameIsTakenOnce)
{
    open();
    addMapByMenu(picture(QStringLiteral("ground.floor.png")), QStringLiteral("Lobby"));
    ASSERT_EQ(tree()->rowCount(), 1);
    EXPECT_EQ(tree()->item(0)->text(), QStringLiteral("Lobby"));
    EXPECT_TRUE(QFileInfo(maps() + QStringLiteral("/Lobby.png")).isFile());
    ASSERT_NE(m_window->view()->shownScene(), nullptr);
    EXPECT_EQ(m_window->view()->shownScene()->sceneId(), QStringLiteral("1"));
    EXPECT_EQ(m_window->view()->center(), QPoint(400, 300));
    EXPECT_EQ(m_window->mapTree()->currentIndex(), tree()->item(0)->index());

    const QByteArray before = ReadAll(mapFile());
    addMapByMenu(picture(QStringLiteral("other.png")), QStringLiteral("Lobby"));
    EXPECT_EQ(toast(), QStringLiteral("FileName Error or File is Exist!"));
    EXPECT_EQ(ReadAll(mapFile()), before);
    EXPECT_EQ(tree()->rowCount(), 1);

    // A file that is no picture is refused before anything is copied.
    QFile fake(m_pictures.path() + QStringLiteral("/fake.png"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a picture");
    fake.close();
    FancyMessageBox::instance()->setText(QString());
    addMapByMenu(fake.fileName(), QStringLiteral("Fake"));
    EXPECT_EQ(toast(), QStringLiteral("The picture cannot be read!"));
    EXPECT_FALSE(QFileInfo::exists(maps() + QStringLiteral("/Fake.png")));
    EXPECT_EQ(ReadAll(mapFile()), before);
}

// Map pictures lost or damaged in the maps folder since they were added: opening such a map
// after a restart says why its area is empty; a map whose picture is fine says nothing.
TEST_F(EMapWindow, AMapWhosePictureWentMissingOrBadSaysSoWhenShown)
{
    open();
    for (const char* name : {"Gone", "Bad", "Fine"})
        addMapByMenu(picture(QStringLiteral("%1.png").arg(QLatin1String(name))), QLatin1String(name));
    ASSERT_EQ(tree()->rowCount(), 3);
    m_window.reset();
    ASSERT_TRUE(QFile::remove(maps() + QStringLiteral("/Gone.png")));
    QFile bad(maps() + QStringLiteral("/Bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("\x89PNG\r\n\x1a\n then nothing of a picture");
    bad.close();

    open();
    const struct {
        int row;
        QString toast;
    } cases[] = {
        {0,
         QStringLiteral("The picture of the map \"Gone\" cannot be read: %1")
             .arg(QDir::toNativeSeparators(maps() + "/Gone.png"))},
        {1,
         QStringLiteral("The picture of the map \"Bad\" cannot be read: %1")
             .arg(QDir::toNativeSeparators(maps() + "/Bad.png"))},
        {2, QString()},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.row);
        FancyMessageBox::instance()->setText(QString());
        m_window->mapTree()->selectIndex(tree()->item(each.row)->index());
        ASSERT_NE(m_window->view()->shownScene(), nullptr);
        EXPECT_EQ(m_window->view()->shownScene()->sceneId(), QString::number(each.row + 1));
        EXPECT_EQ(toast(), each.toast);
    }
}

// A picture is decoded before it is copied: one too large to hold and one whose header is fine
// but whose body is garbage are refused with a message, and nothing is copied or listed.
TEST_F(EMapWindow, AHugeOrUndecodablePictureIsRefusedBeforeItIsCopied)
{
    open();
    const QByteArray before = ReadAll(mapFile());
    const struct {
        const char* file;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"huge.png", HandMadePng(40000, 40000, QByteArray(64, '\0')),
         "The picture is too large (40000 x 40000 pixels); a map may have at most 67 million pixels!"},
        {"garbage.png", HandMadePng(64, 64, QByteArray(300, 'G')), "The picture cannot be read!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QFile file(m_pictures.path() + QLatin1Char('/') + QLatin1String(c.file));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        FancyMessageBox::instance()->setText(QString());
        addMapByMenu(file.fileName(), QStringLiteral("Bad"));
        EXPECT_EQ(toast(), QLatin1String(c.message));
        EXPECT_EQ(QDir(maps()).entryList(QDir::Files), QStringList());
        EXPECT_EQ(ReadAll(mapFile()), before);
        EXPECT_EQ(tree()->rowCount(), 0);
    }
}

TEST_F(EMapWindow, ADamagedFileShowsNoMapsAndIsNeverWritten)
{
    QDir().mkpath(m_user);
    QFile file(mapFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<MapInfo><Maps><Map id=\"1\" name=\"x\"/></Maps></MapInfo>");
    file.close();
    const QByteArray before = ReadAll(mapFile());
    open();
    EXPECT_EQ(tree()->rowCount(), 0);
    addMapByMenu(picture(QStringLiteral("a.png")), QStringLiteral("Lobby"));
    EXPECT_EQ(toast(), QStringLiteral("The map file %1 is damaged").arg(QDir::toNativeSeparators(mapFile())));
    EXPECT_EQ(ReadAll(mapFile()), before);
    EXPECT_FALSE(QFileInfo::exists(maps() + QStringLiteral("/Lobby.png")));
}

// Something other than the operator's own map file at its path: Add is refused with the file's
// name and what stands there, and nothing is read or written through it. Once the operator has
// put it right, the next Add works in the same window, without a restart.
TEST_F(EMapWindow, AMapFileThatIsNoFileOfItsOwnIsRefusedByNameUntilPutRight)
{
    const QString file = QDir::toNativeSeparators(mapFile());
    const QString elsewhere = m_pictures.filePath(QStringLiteral("elsewhere.xml"));
    const QByteArray otherMaps = QStringLiteral("<MapInfo><Maps><Map id=\"1\" pos=\"0:0\" name=\"Hall\" image=\"%1\"/>"
                                                "</Maps><NextMap id=\"2\"/></MapInfo>")
                                     .arg(picture(QStringLiteral("hall.png")))
                                     .toUtf8();
    const auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QFile out(path);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
    };
    const auto removeIt = [this] { return QFile::remove(mapFile()) || QDir(mapFile()).removeRecursively(); };
    const struct Case {
        const char* what;
        std::function<bool()> place;
        QString refusal;
        std::function<bool()> putRight;
        QStringList mapsAfter;
    } cases[] = {
        {"a link to another map file",
         [&] { return QFile::link(elsewhere, mapFile()); },
         QStringLiteral("The map file %1 is a link; maps are neither read from it nor saved through it").arg(file),
         removeIt,
         {QStringLiteral("Lobby")}},
        {"a link to nothing",
         [&] { return QFile::link(m_pictures.filePath(QStringLiteral("gone.xml")), mapFile()); },
         QStringLiteral("The map file %1 is a link; maps are neither read from it nor saved through it").arg(file),
         removeIt,
         {QStringLiteral("Lobby")}},
        {"a folder",
         [this] { return QDir().mkpath(mapFile() + QStringLiteral("/inside")); },
         QStringLiteral("The map file %1 is not a regular file; maps are neither read from it nor saved to it")
             .arg(file),
         removeIt,
         {QStringLiteral("Lobby")}},
        {"a damaged file",
         [&] { return writeFile(mapFile(), "<MapInfo><Maps/></MapInfo>"); },
         QStringLiteral("The map file %1 is damaged").arg(file),
         [&] { return writeFile(mapFile(), otherMaps); },
         {QStringLiteral("Hall"), QStringLiteral("Lobby")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(maps()).removeRecursively();
        ASSERT_TRUE(writeFile(elsewhere, otherMaps));
        ASSERT_TRUE(QDir().mkpath(m_user));
        ASSERT_TRUE(c.place());
        const QFileInfo placed(mapFile());
        const QByteArray placedBytes = ReadAll(mapFile());
        open();
        EXPECT_EQ(tree()->rowCount(), 0);

        FancyMessageBox::instance()->setText(QString());
        addMapByMenu(picture(QStringLiteral("lobby.png")), QStringLiteral("Lobby"));
        EXPECT_EQ(toast(), c.refusal);
        EXPECT_EQ(tree()->rowCount(), 0);
        EXPECT_FALSE(QFileInfo::exists(maps() + QStringLiteral("/Lobby.png")));
        const QFileInfo after(mapFile());
        EXPECT_EQ(after.isSymLink(), placed.isSymLink());
        EXPECT_EQ(after.symLinkTarget(), placed.symLinkTarget());
        EXPECT_EQ(after.isDir(), placed.isDir());
        EXPECT_EQ(ReadAll(mapFile()), placedBytes);
        EXPECT_EQ(ReadAll(elsewhere), otherMaps);

        ASSERT_TRUE(c.putRight());
        FancyMessageBox::instance()->setText(QString());
        addMapByMenu(picture(QStringLiteral("lobby.png")), QStringLiteral("Lobby"));
        EXPECT_EQ(toast(), QString());
        QStringList listed;
        for (int row = 0; row < tree()->rowCount(); ++row)
            listed.append(tree()->item(row)->text());
        EXPECT_EQ(listed, c.mapsAfter);
        EXPECT_TRUE(QFileInfo(maps() + QStringLiteral("/Lobby.png")).isFile());
        const QFileInfo written(mapFile());
        EXPECT_TRUE(written.isFile() && !written.isSymLink());
        EXPECT_TRUE(ReadAll(mapFile()).contains("name=\"Lobby\""));
        EXPECT_EQ(ReadAll(elsewhere), otherMaps);
        m_window.reset();
        ASSERT_TRUE(removeIt());
    }
}

TEST_F(EMapWindow, RemovingAMapAsksAndTakesItsSubMapWithBothPictures)
{
    QDir().mkpath(maps());
    const QString top = maps() + QStringLiteral("/Top.png");
    const QString sub = maps() + QStringLiteral("/Sub.png");
    QFile::copy(picture(QStringLiteral("t.png")), top);
    QFile::copy(picture(QStringLiteral("s.png"), 400, 300), sub);
    QFile file(mapFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<MapInfo><Maps><Map id=\"1\" pos=\"0:0\" name=\"Top\" image=\"%1\">"
                              "<Map id=\"2\" pos=\"10:10\" name=\"Sub\" image=\"%2\"/></Map></Maps>"
                              "<NextMap id=\"3\"/></MapInfo>")
                   .arg(top, sub)
                   .toUtf8());
    file.close();
    open();
    ASSERT_EQ(tree()->rowCount(), 1);
    ASSERT_EQ(tree()->item(0)->rowCount(), 1);
    m_window->mapTree()->selectIndex(tree()->item(0)->index());

    // Escape keeps everything.
    PickFirstMenuEntry();
    AnswerQuestion(false);
    rightClickEntry(tree()->item(0)->index());
    waitUntil([] { return !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); });
    EXPECT_EQ(tree()->rowCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(top) && QFileInfo::exists(sub));

    PickFirstMenuEntry();
    AnswerQuestion(true);
    rightClickEntry(tree()->item(0)->index());
    ASSERT_TRUE(waitUntil([this] { return tree()->rowCount() == 0; }));
    waitUntil([] { return !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); });
    EXPECT_FALSE(QFileInfo::exists(top));
    EXPECT_FALSE(QFileInfo::exists(sub));
    const QByteArray written = ReadAll(mapFile());
    EXPECT_FALSE(written.contains("<Map "));
    EXPECT_TRUE(written.contains("<NextMap id=\"3\"/>"));
    EXPECT_EQ(m_window->view()->shownScene(), nullptr);
}

class EMapWindowDevice : public EMapWindow
{
protected:
    void SetUp() override
    {
        EMapWindow::SetUp();
        REQUIRE_SIMULATOR();
        m_facade = CGlobalLogic::instance();
        // The device tree is filled once per program, as the main window does at start-up.
        static const bool loaded = [this] {
            CModelManager::instance();
            m_facade->loadDevices();
            return true;
        }();
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(m_sim.Start()) << m_sim.Output().toStdString();
        QObject::connect(m_facade, &CGlobalLogic::deviceConnected, &m_receiver,
                         [this](long device) { m_connected.append(static_cast<int>(device)); });
        QObject::connect(m_facade, &CGlobalLogic::alarmInfo, &m_receiver, [this](Pelk_LogInfo) { ++m_alarms; });
        m_device =
            m_facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), m_sim.Port(), QString(), QStringLiteral("admin"),
                                QStringLiteral("admin"), QStringLiteral("Sim"), 0, true);
        ASSERT_GT(m_device, 0);
        ASSERT_TRUE(waitUntil([this] { return m_connected.contains(m_device); }, kBudgetMs));
        ASSERT_TRUE(waitUntil([this] { return channelIndex(1).isValid(); }, kBudgetMs));
        // The device's own channel names come after its login, and a camera placed before them
        // is named by the default: the tests place cameras once the tree shows them.
        ASSERT_TRUE(waitUntil(
            [this] { return channelIndex(1).data(Qt::DisplayRole).toString() == QLatin1String("CAM2"); }, kBudgetMs));
    }
    void TearDown() override
    {
        m_window.reset();
        if (m_device > 0)
            m_facade->removeDevice(m_device);
        m_sim.Stop();
        EMapWindow::TearDown();
    }

    QModelIndex channelIndex(int channel) const
    {
        QStandardItem* device = CModelManager::instance()->trees()->findDeviceItem(ModelNo::DeviceTree, m_device);
        if (!device)
            return {};
        for (int row = 0; row < device->rowCount(); ++row)
            if (device->child(row)->data(ItemRole::Id).toInt() == channel)
                return device->child(row)->index();
        return {};
    }
    void dropChannel(int channel, QPoint at)
    {
        std::unique_ptr<MyMimeData> payload(CEMapWidget::channelPayload(channelIndex(channel)));
        ASSERT_NE(payload, nullptr);
        QWidget* viewport = m_window->view()->viewport();
        QDragEnterEvent enter(at, Qt::MoveAction, payload.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDropEvent drop(QPointF(at), Qt::MoveAction, payload.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
    }
    QString cameraId(int channel) const { return QStringLiteral("%1_%2").arg(m_device).arg(channel); }
    CMapLabelItem* mark(const char* mapId, int channel) const
    {
        CMapScene* scene = m_window->view()->scene(QLatin1String(mapId));
        return scene ? scene->item(cameraId(channel)) : nullptr;
    }
    // Two maps, channel 1 on the first and channel 2 on the second, placed by drops.
    void twoMapsWithCameras()
    {
        open();
        addMapByMenu(picture(QStringLiteral("a.png")), QStringLiteral("A"));
        addMapByMenu(picture(QStringLiteral("b.png"), 1000, 700), QStringLiteral("B"));
        ASSERT_EQ(tree()->rowCount(), 2);
        m_window->mapTree()->selectIndex(tree()->item(0)->index());
        QTest::mouseClick(m_window->view()->editButton(), Qt::LeftButton);
        dropChannel(1, QPoint(300, 200));
        m_window->mapTree()->selectIndex(tree()->item(1)->index());
        QTest::mouseClick(m_window->view()->editButton(), Qt::LeftButton);
        dropChannel(2, QPoint(200, 150));
        QTest::mouseClick(m_window->view()->editButton(), Qt::LeftButton);
        ASSERT_FALSE(m_window->view()->editMode());
        ASSERT_NE(mark("1", 1), nullptr);
        ASSERT_NE(mark("2", 2), nullptr);
    }

    CDeviceSimulator m_sim;
    CGlobalLogic* m_facade = nullptr;
    QObject m_receiver;
    int m_device = 0;
    QList<int> m_connected;
    int m_alarms = 0;
};

TEST_F(EMapWindowDevice, ADroppedChannelBecomesACameraThatSurvivesANewWindow)
{
    open();
    addMapByMenu(picture(QStringLiteral("a.png")), QStringLiteral("Lobby"));
    CEMapView* view = m_window->view();
    dropChannel(1, QPoint(300, 200));
    EXPECT_EQ(toast(), QStringLiteral("Not edit mode are not allowed to drag and drop the device"));
    QTest::mouseClick(view->editButton(), Qt::LeftButton);
    const QPoint scenePoint = view->mapToScene(QPoint(300, 200)).toPoint();
    dropChannel(1, QPoint(300, 200));
    ASSERT_EQ(tree()->item(0)->rowCount(), 1);
    EXPECT_EQ(tree()->item(0)->child(0)->text(), QStringLiteral("Sim - CAM2"));
    EXPECT_TRUE(
        ReadAll(mapFile()).contains(QStringLiteral("<Camera id=\"%1\" type=\"1\" direction=\"0\" pos=\"%2:%3\"/>")
                                        .arg(cameraId(1))
                                        .arg(scenePoint.x())
                                        .arg(scenePoint.y())
                                        .toUtf8()));

    open();
    ASSERT_EQ(tree()->rowCount(), 1);
    ASSERT_EQ(tree()->item(0)->rowCount(), 1);
    EXPECT_EQ(tree()->item(0)->child(0)->data(ItemRole::Name).toString(), cameraId(1));
    m_window->mapTree()->selectIndex(tree()->item(0)->index());
    ASSERT_NE(mark("1", 1), nullptr);
    EXPECT_EQ(mark("1", 1)->pos().toPoint(), scenePoint);
    EXPECT_EQ(mark("1", 1)->text(), QStringLiteral("Sim - CAM2"));
}

TEST_F(EMapWindowDevice, TheDevicesAlarmsMarkTheCameraAcrossMaps)
{
    twoMapsWithCameras();
    CAppSettings::setAlarmMotionDetect(true);
    CEMapView* view = m_window->view();
    m_window->mapTree()->selectIndex(tree()->item(0)->index());

    ASSERT_EQ(m_sim.Control(QStringLiteral("alarm 1 4")), QStringLiteral("ok"));
    ASSERT_TRUE(waitUntil([this] { return mark("1", 1)->isBlinking(); }, kBudgetMs));
    // The shown map has an active alarm: one of the other map waits.
    const int before = m_alarms;
    ASSERT_EQ(m_sim.Control(QStringLiteral("alarm 2 4")), QStringLiteral("ok"));
    ASSERT_TRUE(waitUntil([&] { return m_alarms > before; }, kBudgetMs));
    QApplication::processEvents();
    EXPECT_EQ(view->shownScene()->sceneId(), QStringLiteral("1"));
    EXPECT_FALSE(mark("2", 2)->isBlinking());

    ASSERT_EQ(m_sim.Control(QStringLiteral("alarm-end 1 4")), QStringLiteral("ok"));
    ASSERT_TRUE(waitUntil([this] { return !mark("1", 1)->isBlinking(); }, kBudgetMs));
    ASSERT_EQ(m_sim.Control(QStringLiteral("alarm 2 4")), QStringLiteral("ok"));
    ASSERT_TRUE(waitUntil([this] { return mark("2", 2)->isBlinking(); }, kBudgetMs));
    EXPECT_EQ(view->shownScene()->sceneId(), QStringLiteral("2"));

    // The operator goes back to the first map; the end still stops the second map's mark.
    m_window->mapTree()->selectIndex(tree()->item(0)->index());
    ASSERT_EQ(m_sim.Control(QStringLiteral("alarm-end 2 4")), QStringLiteral("ok"));
    ASSERT_TRUE(waitUntil([this] { return !mark("2", 2)->isBlinking(); }, kBudgetMs));
    EXPECT_EQ(view->scene(QStringLiteral("2"))->alarmCount(), 0);
}

TEST_F(EMapWindowDevice, ARenamedDeviceRelabelsAndARemovedOneLeavesTheFile)
{
    twoMapsWithCameras();
    Pelk_DeviceInfo record;
    ASSERT_EQ(m_facade->getDeviceInfo(m_device, &record), 1);
    std::strncpy(record.Name, "Gate", sizeof record.Name - 1);
    ASSERT_GE(m_facade->editDevice(m_device, &record), 0);
    // The facade reports the changed record to every window that shows the device.
    emit m_facade->updateDeviceInfo(record);
    // The device's channel names may come again after its new record: the map follows them.
    EXPECT_TRUE(waitUntil(
        [this] {
            return tree()->item(0)->child(0)->text() == QStringLiteral("Gate - CAM2")
                && mark("1", 1)->text() == QStringLiteral("Gate - CAM2")
                && mark("2", 2)->text() == QStringLiteral("Gate - CAM3");
        },
        kBudgetMs))
        << tree()->item(0)->child(0)->text().toStdString() << " / " << mark("1", 1)->text().toStdString();

    ASSERT_GE(m_facade->removeDevice(m_device), 0);
    m_device = 0;
    const QByteArray file = ReadAll(mapFile());
    EXPECT_FALSE(file.contains("<Camera"));
    EXPECT_EQ(tree()->item(0)->rowCount(), 0);
    EXPECT_EQ(tree()->item(1)->rowCount(), 0);
}

// The e-map window is not open when the device goes (it was not opened in this run, or closed):
// the removal still takes its cameras off the file, or the next opening shows nameless marks.
TEST_F(EMapWindowDevice, ADeviceRemovedWhileNoEMapWindowIsOpenLeavesNoMarks)
{
    twoMapsWithCameras();
    m_window.reset();
    // The roof's window manager, which the program always has, takes the file in hand.
    ASSERT_NE(CFuncWidgetManager::instance(), nullptr);
    ASSERT_TRUE(ReadAll(mapFile()).contains("<Camera"));

    ASSERT_GE(m_facade->removeDevice(m_device), 0);
    m_device = 0;
    EXPECT_FALSE(ReadAll(mapFile()).contains("<Camera"));
    open();
    ASSERT_EQ(tree()->rowCount(), 2);
    EXPECT_EQ(tree()->item(0)->rowCount(), 0);
    EXPECT_EQ(tree()->item(1)->rowCount(), 0);
}

TEST_F(EMapWindowDevice, ChangesTheFileDoesNotTakeAreReported)
{
    twoMapsWithCameras();
    // Something else stands where the file goes (as a full disk would refuse it).
    ASSERT_TRUE(QFile::remove(mapFile()));
    ASSERT_TRUE(QDir().mkpath(mapFile() + QStringLiteral("/taken")));
    const auto cleanup = qScopeGuard([this] { QDir(mapFile()).removeRecursively(); });

    // A camera placed on the map.
    m_window->mapTree()->selectIndex(tree()->item(0)->index());
    QTest::mouseClick(m_window->view()->editButton(), Qt::LeftButton);
    FancyMessageBox::instance()->setText(QString());
    dropChannel(3, QPoint(400, 300));
    ASSERT_NE(mark("1", 3), nullptr);
    EXPECT_EQ(toast(), QStringLiteral("The map file cannot be saved!"));
    QTest::mouseClick(m_window->view()->editButton(), Qt::LeftButton);

    // The device taken off the list, and its cameras with it.
    FancyMessageBox::instance()->setText(QString());
    ASSERT_GE(m_facade->removeDevice(m_device), 0);
    m_device = 0;
    EXPECT_EQ(toast(), QStringLiteral("The map file cannot be saved!"));
}

// A drag from the channel tree carries the channel the press was on: after a click on one
// channel, a drag that starts beside another one's text carries that other one, and a press on
// no row at all (below the last one) drags nothing, not the channel clicked before.
TEST_F(EMapWindowDevice, ADragCarriesTheChannelUnderItsPressNotTheLastClickedOne)
{
    open();
    CDeviceTreeView* channels = m_window->channelTree();
    m_window->tabs()->setCurrentWidget(channels);
    channels->expandAll();
    QWidget* viewport = channels->viewport();
    // The camera id the drag from `press` carried; empty when no drag started.
    const auto dragFrom = [this, viewport](QPoint press) {
        const QPoint far = press + QPoint(QApplication::startDragDistance() + 60, 5);
        QTest::mousePress(viewport, Qt::LeftButton, {}, press);
        QTest::mouseMove(viewport, far);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, far);
        // This platform ends a drag at once; the window's drag waits for its deletion.
        QByteArray camera;
        for (QDrag* drag : m_window->findChildren<QDrag*>()) {
            camera = drag->mimeData()->data(QStringLiteral("id"));
            delete drag;
        }
        return camera;
    };
    const auto cameraOf = [this](int channel) {
        std::unique_ptr<MyMimeData> payload(CEMapWidget::channelPayload(channelIndex(channel)));
        return payload ? payload->data(QStringLiteral("id")) : QByteArray();
    };
    ASSERT_FALSE(cameraOf(1).isEmpty());
    ASSERT_NE(cameraOf(1), cameraOf(2));

    const QRect first = channels->visualRect(channelIndex(1));
    const QRect second = channels->visualRect(channelIndex(2));
    ASSERT_TRUE(viewport->rect().contains(second));
    // The operator's click on channel 1, then a drag of channel 1 itself.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, first.center());
    EXPECT_EQ(dragFrom(first.center()), cameraOf(1));
    // A press in the indent beside channel 2's text.
    EXPECT_EQ(dragFrom(QPoint(second.left() - 4, second.center().y())), cameraOf(2));
    // A press below every row.
    const QAbstractItemModel* model = channels->model();
    QModelIndex last = model->index(model->rowCount() - 1, 0);
    while (model->rowCount(last) > 0)
        last = model->index(model->rowCount(last) - 1, 0, last);
    const int below = channels->visualRect(last).bottom() + 10;
    ASSERT_LT(below, viewport->height());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, first.center());
    EXPECT_EQ(dragFrom(QPoint(first.center().x(), below)), QByteArray());
}

} // namespace
