// The TV-wall decoder window of the logged-in operator: its three states by their buttons, the
// scheme file after every write, the name dialog, the unsaved question, the context menus and
// a simulated decoder on the wall.
#include "TvWallTestSupport.h"

#include "ground/CAppPaths.h"
#include "shell/CFuncWidgetManager.h"
#include "tvwall/CDecCofingPanel.h"
#include "widgets/CDialogTitle.h"
#include "widgets/CDrawerBox.h"
#include "tvwall/CDecoderDisplayBox.h"
#include "tvwall/CDecoderItem.h"
#include "tvwall/CInputDialog.h"
#include "tvwall/CXmlDecoderPreProgramManager.h"
#include "tvwall/QTVWallScene.h"
#include "widgets/CMyFilterTreeView.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

namespace {

// Namespace-scope initialisation registers the environment, so it is in place before gtest starts
// running tests. Gtest takes ownership of the object, so nothing here may delete it; the variable
// exists only to make the call happen.
[[maybe_unused]] const auto* const g_decCofingPanelEnvironment =
    ::testing::AddGlobalTestEnvironment(new TvWallEnvironment);

// The path is worked out at each call from the folder of whoever is logged in at that moment, so
// it has no meaning without a login. With an empty folder it would become "/DecoderXml.xml" at the
// root, which is why SetUp checks the folder before it removes anything.
QString schemeFile()
{
    return CAppPaths::loggedInSettingsFolder() + QStringLiteral("/DecoderXml.xml");
}

QByteArray fileBytes()
{
    QFile file(schemeFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// WriteOnly truncates, so the bytes given become the whole file. The QFile is closed as it goes
// out of scope, so the content is on disk before a window opened next reads it. A failed ASSERT
// leaves only this helper; the calling test goes on.
void writeFile(const QByteArray& bytes)
{
    QFile file(schemeFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Hidden buttons are passed over, because a dialog or window may hold a button of the same text
// that the operator cannot press at the moment. The match is exact and case sensitive, the first
// hit wins, and null means that no such button is showing.
QPushButton* buttonWithText(QWidget* parent, const QString& text)
{
    for (QPushButton* button : parent->findChildren<QPushButton*>())
        if (button->text() == text && button->isVisible())
            return button;
    return nullptr;
}

// Gives each test a decoder window over an empty scheme file. Dialogs are modal and block the
// click that raises them, so their answers are queued in m_hand beforehand, and a test checks that
// pending() is 0 to prove that each expected dialog really came up.
class DecoderWindow : public ::testing::Test
{
protected:
    // Both the scheme file and its backup go, so that no scheme, id or .bak from an earlier test
    // is found. The toast is cleared as well, because tests read the last one and would otherwise
    // see a message from before. A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_FALSE(CAppPaths::loggedInSettingsFolder().isEmpty());
        QFile::remove(schemeFile());
        QFile::remove(schemeFile() + QStringLiteral(".bak"));
        clearToast();
    }
    void TearDown() override
    {
        // Answers still queued are dropped before the window is destroyed, so that none is left to
        // act on a popup that a later test brings up.
        m_hand.clear();
        m_window.reset();
    }
    CDecCofingPanel* open()
    {
        // The new panel is constructed before the assignment destroys the old one, so for a moment
        // both would exist. Tests that open a second window therefore call m_window.reset() first.
        // The pointer returned stays owned by m_window.
        m_window = std::make_unique<CDecCofingPanel>(CGlobalLogic::instance(), *CModelManager::instance()->trees());
        m_window->resize(1200, 700);
        m_window->show();
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        return m_window.get();
    }
    // Describes the window's state as one string: the texts of the visible buttons in the fixed
    // order new, modify, delete, save. "New Modify Delete" is a scheme shown, "save" alone is
    // editing, and "New" alone is no scheme at all. The window must be showing, since isVisible()
    // is false for every child of a hidden window.
    QString buttons() const
    {
        QStringList shown;
        for (QPushButton* button :
             {m_window->newButton(), m_window->modifyButton(), m_window->deleteButton(), m_window->saveButton()})
            if (button->isVisible())
                shown << button->text();
        return shown.join(QLatin1Char(' '));
    }
    // Reads the names from the combo box and not from the store, so the tests compare what the
    // operator sees, including the order.
    QStringList schemes() const
    {
        QStringList names;
        for (int i = 0; i < m_window->schemeBox()->count(); ++i)
            names << m_window->schemeBox()->itemText(i);
        return names;
    }
    // New with the name typed into the dialog (empty: the proposal as it is).
    void newScheme(const QString& name = QString())
    {
        // The answer has to be queued before the click: the click does not return until the modal
        // dialog is closed. The name is captured by value because the handler runs later than this
        // line.
        m_hand.then([name](QWidget* modal) {
            auto* dialog = qobject_cast<CInputDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            // The test is for null, not for empty. The default QString() is null and leaves the
            // proposal alone, while an empty literal would be put into the field as a name.
            if (!name.isNull())
                dialog->lineEdit()->setText(name);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
        QTest::mouseClick(m_window->newButton(), Qt::LeftButton);
    }
    // Only queues the answer; the caller must then do what raises the question, for example change
    // the scheme box. "Escape" is sent as a key, any other text is looked up as a visible button
    // of the question.
    void answerQuestion(const QString& button)
    {
        m_hand.then([button](QWidget* modal) {
            if (button == QLatin1String("Escape")) {
                QTest::keyClick(modal, Qt::Key_Escape);
                return;
            }
            QPushButton* pressed = buttonWithText(modal, button);
            ASSERT_NE(pressed, nullptr) << button.toStdString();
            QTest::mouseClick(pressed, Qt::LeftButton);
        });
    }

    // Members are destroyed in reverse order, so the window would go before the hand that answers
    // its dialogs, even without TearDown.
    ModalHand m_hand;
    std::unique_ptr<CDecCofingPanel> m_window;
};

// The steps build on each other: each starts with the window and file the step before it left
// behind, so they can be neither reordered nor run alone. Modal answers are queued inside the step
// that needs them.
TEST_F(DecoderWindow, ButtonsFollowTheStatesAndEveryWriteLandsInTheFile)
{
    open();
    EXPECT_EQ(buttons(), QStringLiteral("New"));
    EXPECT_TRUE(schemes().isEmpty());

    struct Step {
        const char* what;
        std::function<void()> act;
        QString buttons;
        QStringList schemes;
        QByteArray fileHas;
        QByteArray fileLacks;
    };
    const Step steps[] = {
        // clang-format off
        {"New with the proposed name", [&] { newScheme(); }, "save", {"New Scheme 1"}, "<none>", {}},
        {"save", [&] { QTest::mouseClick(m_window->saveButton(), Qt::LeftButton); }, "New Modify Delete", {"New Scheme 1"},
         "name=\"New Scheme 1\" used=\"1\"", {}},
        {"Modify", [&] { QTest::mouseClick(m_window->modifyButton(), Qt::LeftButton); }, "save", {"New Scheme 1"}, "New Scheme 1", {}},
        {"save again", [&] { QTest::mouseClick(m_window->saveButton(), Qt::LeftButton); }, "New Modify Delete", {"New Scheme 1"},
         "index=\"2\"", {}},
        {"a second New", [&] { newScheme(QStringLiteral("Hall")); }, "save", {"New Scheme 1", "Hall"}, "New Scheme 1", "Hall"},
        {"switching keeps the unsaved one on Cancel", [&] {
             // The answer is queued first, because changing the index raises the question before
             // setCurrentIndex returns. After Cancel the scheme Hall is still in the box but not
             // in the file, which is what the step's last columns check.
             answerQuestion(QStringLiteral("Cancel"));
             m_window->schemeBox()->setCurrentIndex(0);
         }, "New Modify Delete", {"New Scheme 1", "Hall"}, "New Scheme 1", "Hall"},
        {"switching back, then save writes it", [&] {
             // Hall comes back in the viewing state, so Modify has to be pressed before save can
             // be used. Saving it moves the used mark: Hall gets used="1", and New Scheme 1 must
             // no longer carry it.
             m_window->schemeBox()->setCurrentIndex(1);
             QTest::mouseClick(m_window->modifyButton(), Qt::LeftButton);
             QTest::mouseClick(m_window->saveButton(), Qt::LeftButton);
         }, "New Modify Delete", {"New Scheme 1", "Hall"}, "name=\"Hall\" used=\"1\"", "name=\"New Scheme 1\" used=\"1\""},
        {"Delete shows the neighbour", [&] { QTest::mouseClick(m_window->deleteButton(), Qt::LeftButton); }, "New Modify Delete",
         {"New Scheme 1"}, "name=\"New Scheme 1\" used=\"1\"", "Hall"},
        {"deleting the last leaves New", [&] { QTest::mouseClick(m_window->deleteButton(), Qt::LeftButton); }, "New", {}, "GLOBAL",
         "PROGRAM "},
        // clang-format on
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // A count above 0 would mean that a step queued an answer to a dialog that never appeared;
        // left in the queue, it would be given to the wrong dialog in a later step.
        EXPECT_EQ(m_hand.pending(), 0);
        EXPECT_EQ(buttons(), step.buttons);
        EXPECT_EQ(schemes(), step.schemes);
        EXPECT_TRUE(fileBytes().contains(step.fileHas)) << fileBytes().toStdString();
        // Every byte array contains the empty one, so without this check the steps that leave
        // fileLacks empty would fail.
        if (!step.fileLacks.isEmpty()) {
            EXPECT_FALSE(fileBytes().contains(step.fileLacks)) << fileBytes().toStdString();
        }
    }
    // The next proposal skips the names that are taken, and ids are never handed out twice.
    newScheme();
    // Both schemes are deleted by now, so the name New Scheme 1 is free and is proposed again. Ids
    // 1 and 2 were given to the two deleted schemes, and the new one gets 3 although nothing else
    // is in the list.
    EXPECT_EQ(schemes(), QStringList({"New Scheme 1"}));
    EXPECT_EQ(m_window->currentPreProgram()->id, 3);
}

TEST_F(DecoderWindow, SaveTheFileDoesNotTakeIsReportedAndTheSchemeKept)
{
    open();
    newScheme(QStringLiteral("Hall"));
    // Something else stands where the file goes (as a full disk would refuse it).
    ASSERT_TRUE(QDir().mkpath(schemeFile() + QStringLiteral("/taken")));
    // Runs on each way out of the test, including a failed ASSERT. A directory left at this path
    // would stay for the following tests, because QFile::remove in SetUp does not delete
    // directories.
    const auto cleanup = qScopeGuard([] { QDir(schemeFile()).removeRecursively(); });
    QTest::mouseClick(m_window->saveButton(), Qt::LeftButton);
    EXPECT_EQ(lastToast(), QStringLiteral("The scheme file cannot be saved!"));
    EXPECT_EQ(schemes(), QStringList({"Hall"}));

    // Once the file can be written again, the next save keeps the scheme without a word.
    QDir(schemeFile()).removeRecursively();
    // Without this the toast of the failed save would still be the last one, and the check for
    // silence after the second save would fail.
    clearToast();
    QTest::mouseClick(m_window->modifyButton(), Qt::LeftButton);
    QTest::mouseClick(m_window->saveButton(), Qt::LeftButton);
    EXPECT_EQ(lastToast(), QString());
    EXPECT_TRUE(fileBytes().contains("name=\"Hall\" used=\"1\"")) << fileBytes().toStdString();
}

TEST_F(DecoderWindow, UnsavedQuestionOkSavesCancelAndEscapeDoNot)
{
    // All three answers leave the window on First and in the viewing state; they differ only in
    // whether Second reaches the file. Escape must count as Cancel.
    const struct {
        const char* answer;
        bool saved;
    } cases[] = {{"OK", true}, {"Cancel", false}, {"Escape", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // SetUp runs once for the whole test, so each round removes the file itself. Otherwise the
        // next window would load First from the round before, and the name dialog would refuse it
        // as taken.
        QFile::remove(schemeFile());
        open();
        newScheme(QStringLiteral("First"));
        QTest::mouseClick(m_window->saveButton(), Qt::LeftButton);
        newScheme(QStringLiteral("Second"));
        EXPECT_TRUE(m_window->isUnsaved());
        answerQuestion(QString::fromLatin1(c.answer));
        m_window->schemeBox()->setCurrentIndex(0);
        EXPECT_EQ(m_hand.pending(), 0);
        EXPECT_FALSE(m_window->isUnsaved());
        EXPECT_EQ(fileBytes().contains("Second"), c.saved);
        EXPECT_EQ(buttons(), QStringLiteral("New Modify Delete"));
        EXPECT_EQ(m_window->currentPreProgram()->name, QStringLiteral("First"));
        // Second stays in the store in memory whichever answer is given. Refusing to save keeps it
        // out of the file but does not discard it.
        EXPECT_NE(m_window->store()->findPreProgramByName(QStringLiteral("Second")), nullptr);
        // Destroys this round's window before the next round removes the file and opens another.
        m_window.reset();
    }
}

TEST_F(DecoderWindow, NameDialogRefusesEmptyAndTakenNamesAndDropsTypedFileCharacters)
{
    open();
    newScheme(QStringLiteral("Alpha"));
    // One way of editing the dialog and what must follow from it. An empty warning means that OK
    // closes the dialog at once; otherwise the dialog has to survive the warning and is then
    // cancelled. text is the value returned in either case.
    struct Case {
        const char* what;
        std::function<void(CInputDialog*)> edit;
        QString warning; // empty: accepted at once
        bool accepted;
        QString text;
    } cases[] = {
        {"empty", [](CInputDialog* d) { d->lineEdit()->clear(); }, "Scheme name can't be empty", false, ""},
        {"taken", [](CInputDialog* d) { d->lineEdit()->setText(QStringLiteral("Alpha")); }, "Scheme name has existing",
         false, "Alpha"},
        {"other case", [](CInputDialog* d) { d->lineEdit()->setText(QStringLiteral("alpha")); }, "", true, "alpha"},
        {"one space", [](CInputDialog* d) { d->lineEdit()->setText(QStringLiteral(" ")); }, "", true, " "},
        {"typed file characters",
         [](CInputDialog* d) {
             d->lineEdit()->clear();
             QTest::keyClicks(d->lineEdit(), QStringLiteral("a/b:c*d?e\"f<g>h|i\\j"));
         },
         "", true, "abcdefghij"},
        {"pasted",
         [](CInputDialog* d) {
             // Pasting goes round the filter for typed keys, so "x/y:z" is accepted with its slash
             // and colon. Code that makes a file name from a scheme name cannot count on these
             // characters being absent.
             d->lineEdit()->clear();
             QApplication::clipboard()->setText(QStringLiteral("x/y:z"));
             QTest::keyClick(d->lineEdit(), Qt::Key_V, Qt::ControlModifier);
         },
         "", true, "x/y:z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString warned;
        // Capturing by reference is fine here: getText below runs the dialog to its end before it
        // returns, so c and warned outlive the handler.
        m_hand.then([&](QWidget* modal) {
            auto* dialog = qobject_cast<CInputDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            c.edit(dialog);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
        // A refused name takes three answers in this order: OK in the dialog, then the message box
        // that appears over it, then the same dialog again, which must still be open and is left
        // with Cancel.
        if (!c.warning.isEmpty()) {
            m_hand.then([&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                ASSERT_NE(box, nullptr);
                warned = box->text();
                box->accept();
            });
            m_hand.then([](QWidget* modal) {
                auto* dialog = qobject_cast<CInputDialog*>(modal);
                ASSERT_NE(dialog, nullptr);
                EXPECT_TRUE(dialog->isVisible()) << "still open after the warning";
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            });
        }
        // Set to the opposite of the expected result, so the check below passes only if getText
        // really writes the flag. For an accepted name it starts as false, for a refused one as
        // true.
        bool ok = !c.accepted;
        const QString text =
            CInputDialog::getText(m_window.get(), QStringLiteral("New Scheme"), QStringLiteral("Scheme Name:"),
                                  QLineEdit::Normal, QStringLiteral("proposal"), &ok);
        EXPECT_EQ(m_hand.pending(), 0);
        EXPECT_EQ(warned, c.warning);
        EXPECT_EQ(ok, c.accepted);
        EXPECT_EQ(text, c.text) << "the text comes back also on Cancel";
    }
    // Without an owner any non-empty name goes.
    m_hand.then([](QWidget* modal) {
        auto* dialog = qobject_cast<CInputDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("T"));
        EXPECT_EQ(dialog->promptLabel()->text(), QStringLiteral("P"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    // With a null parent there is no scheme list to compare with, so "Alpha" is accepted although
    // the open window already has a scheme of that name.
    bool ok = false;
    EXPECT_EQ(CInputDialog::getText(nullptr, QStringLiteral("T"), QStringLiteral("P"), QLineEdit::Normal,
                                    QStringLiteral("Alpha"), &ok),
              QStringLiteral("Alpha"));
    EXPECT_TRUE(ok);
}

TEST_F(DecoderWindow, UsedFlagsChooseTheSchemeShownAtStart)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PPRPROGRAM>";
    // A and C are both marked as used. The last marked one wins, so the window opens on C at index
    // 2, and the mark of A is cleared in the store. Only A has a decoder, which makes the wall's
    // item count show which scheme is on it: 0 for C, 1 for A.
    writeFile(
        head
        + "<PROGRAM id=\"1\" name=\"A\" used=\"1\"><WND devID=\"900\" name=\"X\" left=\"10\" top=\"10\" right=\"109\" bottom=\"89\"/></PROGRAM>"
          "<PROGRAM id=\"2\" name=\"B\" used=\"0\"/><PROGRAM id=\"3\" name=\"C\" used=\"1\"/><GLOBAL index=\"4\"/></PPRPROGRAM>");
    open();
    EXPECT_EQ(schemes(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(m_window->schemeBox()->currentIndex(), 2);
    EXPECT_EQ(m_window->currentPreProgram()->name, QStringLiteral("C"));
    EXPECT_FALSE(m_window->store()->findPreProgramById(1)->used);
    EXPECT_EQ(buttons(), QStringLiteral("New Modify Delete"));
    EXPECT_EQ(m_window->wallScene()->itemCount(), 0);
    m_window->schemeBox()->setCurrentIndex(0);
    EXPECT_EQ(m_window->wallScene()->itemCount(), 1);
    EXPECT_FALSE(m_window->wallScene()->editStatus());
    // The window goes before the file is replaced, so the second half starts from the new file
    // alone.
    m_window.reset();

    // No scheme in use: the first name shows, nothing is current and Delete does nothing.
    writeFile(
        head
        + "<PROGRAM id=\"1\" name=\"A\" used=\"0\"/><PROGRAM id=\"2\" name=\"B\" used=\"0\"/><GLOBAL index=\"3\"/></PPRPROGRAM>");
    // Taken before the window opens, so the comparison at the end covers opening it as well as the
    // press on Delete: neither may change the file.
    const QByteArray before = fileBytes();
    open();
    EXPECT_EQ(m_window->schemeBox()->currentText(), QStringLiteral("A"));
    EXPECT_EQ(m_window->currentPreProgram(), nullptr);
    QTest::mouseClick(m_window->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(schemes(), QStringList({"A", "B"}));
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(DecoderWindow, DamagedFileIsKeptAsBackupWithOneNotice)
{
    // The text breaks off inside the second PROGRAM element. Although the element of A is
    // complete, the file counts as unreadable as a whole: the list must be empty and not show A
    // alone.
    const QByteArray damaged =
        "<?xml version=\"1.0\"?><PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"1\"/><PROGRAM id=\"2\" name=\"B\"";
    writeFile(damaged);
    open();
    EXPECT_TRUE(schemes().isEmpty());
    newScheme(QStringLiteral("Fresh"));
    QTest::mouseClick(m_window->saveButton(), Qt::LeftButton);
    QFile backup(schemeFile() + QStringLiteral(".bak"));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), damaged);
    EXPECT_TRUE(lastToast().contains(QStringLiteral("DecoderXml.xml.bak"))) << lastToast().toStdString();
    // The notice is cleared so that the second save can show that it brings none. The backup is
    // announced once, not at each later save.
    clearToast();
    QTest::mouseClick(m_window->modifyButton(), Qt::LeftButton);
    QTest::mouseClick(m_window->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(lastToast().isEmpty());
}

TEST_F(DecoderWindow, FunctionThirtySixIsOneWindow)
{
    // The widget is asked for twice and must be the same object, so the function has one window
    // however often it is opened. It has no parent.
    QWidget* first = CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncDecoder);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(qobject_cast<CDecCofingPanel*>(first), nullptr);
    EXPECT_EQ(CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncDecoder), first);
    EXPECT_EQ(first->parent(), nullptr);
}

// One simulated decoder is started for the whole suite and shared by its tests, while the window
// is made anew for each. Every test begins in the editing state with an empty scheme named Wall,
// which is what lets it drop a decoder at once.
class DecoderWindowWithDecoder : public DecoderWindow
{
protected:
    static void SetUpTestSuite() { startDecoder("127.0.0.51", "Wall Decoder", 4, 8); }
    // The simulated decoder of the suite, in the device list under `name`.
    static void startDecoder(const char* address, const char* name, int analog, int digital)
    {
        // Without a built simulator nothing is started and s_decoder stays 0, so the suite's
        // teardown has no device to remove.
        if (!CDeviceSimulator::Built())
            return;
        s_sim = new CDeviceSimulator;
        // The simulator must be running before the device is added, because its port is asked for
        // only then.
        ASSERT_TRUE(s_sim->Start(simOptions(address, 3, analog, digital))) << s_sim->Output().toStdString();
        s_decoder = addDevice(QString::fromLatin1(name), address, s_sim->Port());
    }
    static void TearDownTestSuite()
    {
        // The device is taken off the client's list while its simulator still runs; only then is
        // the simulator deleted.
        if (s_decoder > 0)
            CGlobalLogic::instance()->removeDevice(s_decoder);
        delete s_sim;
    }
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        ASSERT_GT(s_decoder, 0);
        // The base class clears the scheme file first and the window is opened after that, since
        // the window reads the file as it opens. In the other order it could show schemes of an
        // earlier test.
        DecoderWindow::SetUp();
        open();
        newScheme(QStringLiteral("Wall"));
        ASSERT_TRUE(m_window->isEditing());
    }
    // The decoder tree's own drag data of the simulated decoder, dropped on the wall.
    void dropDecoder(QPoint at)
    {
        QStandardItem* item = CModelManager::instance()->trees()->findDeviceItem(ModelNo::DecoderTree, s_decoder);
        ASSERT_NE(item, nullptr);
        // The caller owns what mimeData returns, and the drag events hold only a bare pointer to
        // it. The unique_ptr keeps it alive until the last sendEvent, which delivers at once, has
        // returned.
        std::unique_ptr<QMimeData> mime(
            CModelManager::instance()->model(ModelNo::DecoderTree)->mimeData({item->index()}));
        // The events go to the viewport, because a scroll area such as QGraphicsView gets its
        // mouse and drag events there. The full sequence enter, move, drop is sent, as in a real
        // drag.
        QWidget* viewport = m_window->wallView()->viewport();
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
    }
    // Gives the centre of the decoder's item in viewport coordinates, the ones the mouse helpers
    // expect. The item pointer is not checked, so the decoder must be on the wall when this is
    // called.
    QPoint onItem() const
    {
        CDecoderItem* item = m_window->wallScene()->item(s_decoder);
        return m_window->wallView()->mapFromScene(item->sceneBoundingRect().center());
    }
    void rightClick(QWidget* target, QPoint at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        // Sent at once, before the release is built. The buttons argument is the state after the
        // event: the right button is down for the press and no button is down for the release.
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }
    // The entries of the next menu, closed with the entry `choose` (or none).
    void expectMenu(QStringList* entries, const QString& choose = QString())
    {
        // The handler writes through the pointer when the menu opens, so the list must still exist
        // then. Entries are appended, which is why the tests clear the list before they use it
        // again.
        m_hand.then([entries, choose](QWidget* popup) {
            auto* menu = qobject_cast<QMenu*>(popup);
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions())
                *entries << action->text();
            for (QAction* action : menu->actions())
                if (action->text() == choose) {
                    // The entry is made active and confirmed with Return, as from the keyboard,
                    // which also closes the menu. Without a match the menu is closed below,
                    // because an open popup would hold up the test.
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            menu->close();
        });
    }

    // Shared with the derived fixtures. That works because gtest finishes one suite, including its
    // teardown, before it sets up the next, so one decoder at a time is in use.
    static inline CDeviceSimulator* s_sim = nullptr;
    static inline int s_decoder = 0;
};

TEST_F(DecoderWindowWithDecoder, DroppedDecoderIsSavedAndDeletedWithItsScheme)
{
    dropDecoder(QPoint(200, 150));
    ASSERT_EQ(m_window->wallScene()->itemCount(), 1);
    QTest::mouseClick(m_window->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(fileBytes().contains(QStringLiteral("<WND devID=\"%1\" name=\"Wall Decoder\"").arg(s_decoder).toUtf8()))
        << fileBytes().toStdString();
    // Deleting the scheme on the wall while editing: the wall lets go of it first.
    QTest::mouseClick(m_window->modifyButton(), Qt::LeftButton);
    // The same decoder is dropped a second time, now elsewhere, so that the scheme has an unsaved
    // change when Delete is pressed.
    dropDecoder(QPoint(600, 400));
    QTest::mouseClick(m_window->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(m_window->wallScene()->itemCount(), 0);
    // The wall keeps a pointer to the scheme it shows. It must be null after the deletion, or it
    // would refer to a scheme that no longer exists.
    EXPECT_EQ(m_window->wallScene()->preProgram(), nullptr);
    EXPECT_EQ(buttons(), QStringLiteral("New"));
    EXPECT_FALSE(fileBytes().contains("WND"));
    // With no scheme on the wall there is nothing to record the decoder in, so the drop has to be
    // ignored.
    dropDecoder(QPoint(200, 150));
    EXPECT_EQ(m_window->wallScene()->itemCount(), 0);
}

TEST_F(DecoderWindowWithDecoder, MenusOfTheWallAndTheDecoderTree)
{
    dropDecoder(QPoint(200, 150));
    QStringList entries;
    expectMenu(&entries);
    rightClick(m_window->wallView()->viewport(), onItem());
    // Two things are waited for: the queued answer has been used, so the menu did open, and
    // menuDecoder() is back at -1, so the window has finished with the menu.
    ASSERT_TRUE(waitUntil([&] { return m_hand.pending() == 0 && m_window->menuDecoder() == -1; }, kBudgetMs));
    EXPECT_EQ(entries, QStringList({"Preview", "Delete"})) << "while editing";
    EXPECT_EQ(m_window->menuDecoder(), -1);

    QTest::mouseClick(m_window->saveButton(), Qt::LeftButton);
    entries.clear();
    expectMenu(&entries);
    rightClick(m_window->wallView()->viewport(), onItem());
    ASSERT_TRUE(waitUntil([&] { return m_hand.pending() == 0 && m_window->menuDecoder() == -1; }, kBudgetMs));
    EXPECT_EQ(entries, QStringList({"Preview"}));

    QTest::mouseClick(m_window->modifyButton(), Qt::LeftButton);
    entries.clear();
    expectMenu(&entries, QStringLiteral("Delete"));
    rightClick(m_window->wallView()->viewport(), onItem());
    // Delete in the menu must clear both sides: the item on the wall and the entry in the current
    // scheme's windows. If the entry stayed, the next save would write the decoder again.
    ASSERT_TRUE(waitUntil([&] { return m_window->wallScene()->itemCount() == 0; }, kBudgetMs));
    EXPECT_TRUE(m_window->currentPreProgram()->windows.empty());

    // The decoder tree: a decoder row offers Preview only; a group row offers nothing.
    CMyFilterTreeView* tree = m_window->decoderTree();
    // Rows in a collapsed group have an empty visualRect, so a click at its centre would miss the
    // decoder row.
    tree->expandAll();
    QModelIndex decoderRow;
    QModelIndex groupRow = tree->model()->index(0, 0);
    // Looks only at the direct children of the first top-level row, and stops as soon as the
    // decoder is found.
    for (int row = 0; row < tree->model()->rowCount(groupRow) && !decoderRow.isValid(); ++row)
        if (tree->model()->index(row, 0, groupRow).data(ItemRole::Id).toInt() == s_decoder)
            decoderRow = tree->model()->index(row, 0, groupRow);
    ASSERT_TRUE(decoderRow.isValid());
    entries.clear();
    expectMenu(&entries, QStringLiteral("Preview"));
    rightClick(tree->viewport(), tree->visualRect(decoderRow).center());
    EXPECT_EQ(entries, QStringList({"Preview"}));
    ASSERT_NE(m_window->displayBox(), nullptr);
    m_window->displayBox()->waitForWorker();
    EXPECT_TRUE(m_window->displayBox()->isVisible());
    EXPECT_EQ(m_window->displayBox()->decoder(), s_decoder);

    m_hand.clear();
    entries.clear();
    expectMenu(&entries);
    rightClick(tree->viewport(), tree->visualRect(groupRow).center());
    // An answer was queued on purpose and must still be waiting: that is the proof that no menu
    // came. It is cleared afterwards so that it cannot catch another popup.
    EXPECT_EQ(m_hand.pending(), 1) << "no menu on a group row";
    m_hand.clear();

    // Hiding the window hides the box; showing it again does not bring the box back.
    m_window->hide();
    EXPECT_FALSE(m_window->displayBox()->isVisible());
    m_window->show();
    EXPECT_FALSE(m_window->displayBox()->isVisible());
}

TEST_F(DecoderWindowWithDecoder, OutputBoxIsAToolWindowOfItsWindowAndLiesOnTheScreen)
{
    // The decoder window near the screen's bottom right corner: the box, made at its wall's
    // top left, would hang off the screen.
    const QRect screen = m_window->screen()->availableGeometry();
    // Leaves only a 400 by 300 corner of the window on the screen. With an available area of 1920
    // by 1080 from 0,0, right() is 1919 and bottom() 1079, so the window goes to 1519,779.
    m_window->move(screen.right() - 400, screen.bottom() - 300);
    m_window->onShowDecoderDisplay(s_decoder);
    CDecoderDisplayBox* box = m_window->displayBox();
    ASSERT_NE(box, nullptr);
    box->waitForWorker();
    ASSERT_TRUE(box->isVisible());
    EXPECT_TRUE(screen.contains(box->frameGeometry())) << box->x() << "," << box->y();
    ASSERT_NE(box->windowHandle(), nullptr);
    EXPECT_EQ(box->windowHandle()->transientParent(), m_window->windowHandle());
    ASSERT_TRUE(QTest::qWaitForWindowActive(box));

    // The operator works in the decoder window, then opens the box again: it comes to the front.
    m_window->activateWindow();
    // The box is already active from its first opening. Unless the decoder window has really taken
    // the focus back, the last check would pass without the second call doing anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    m_window->onShowDecoderDisplay(s_decoder);
    box->waitForWorker();
    EXPECT_TRUE(QTest::qWaitForWindowActive(box));
}

// A decoder window as wide as the screen: the box, as wide as it would like, would hang off the
// screen's right edge and be pushed left over the camera tree. It opens over the wall instead,
// so a camera can be dragged from the tree onto it at once.
TEST_F(DecoderWindowWithDecoder, OutputBoxOpensOverTheWallBesideTheCameraTree)
{
    const QRect screen = m_window->screen()->availableGeometry();
    // The size is capped at 1080 by 700: a screen of 1920 by 1080 gives exactly that, while one
    // 1024 wide gives a window of the full 1024.
    m_window->setGeometry(screen.left(), screen.top(), std::min(screen.width(), 1080), std::min(screen.height(), 700));
    // A window system may apply a new geometry later than the call, and the box is placed from the
    // window's position, so the width is waited for and the remaining events are handled before
    // the box is opened.
    ASSERT_TRUE(waitUntil([&] { return m_window->width() == std::min(screen.width(), 1080); }, kBudgetMs));
    QCoreApplication::processEvents();
    m_window->onShowDecoderDisplay(s_decoder);
    CDecoderDisplayBox* box = m_window->displayBox();
    ASSERT_NE(box, nullptr);
    box->waitForWorker();
    ASSERT_TRUE(box->isVisible());
    // The drawer's rectangle is mapped to screen coordinates, because frameGeometry() of a
    // top-level window is in those; compared with the drawer's own coordinates the check would
    // mean nothing.
    const QRect tree(m_window->drawer()->mapToGlobal(QPoint(0, 0)), m_window->drawer()->size());
    EXPECT_FALSE(box->frameGeometry().intersects(tree))
        << "box " << box->x() << "," << box->width() << " tree " << tree.x() << "," << tree.width();
    EXPECT_TRUE(screen.contains(box->frameGeometry()));
}

TEST_F(DecoderWindowWithDecoder, StoredSchemeReopensWithEachDecodersState)
{
    // A scheme saved with the connected decoder and one since taken off the device list; the
    // window opened again (as after a restart) shows each as it is now.
    const int removed = s_decoder + 1000;
    m_window.reset();
    const QByteArray record =
        QStringLiteral("<WND devID=\"%1\" name=\"Here\" left=\"10\" top=\"10\" right=\"109\" bottom=\"89\"/>"
                       "<WND devID=\"%2\" name=\"Gone\" left=\"300\" top=\"10\" right=\"399\" bottom=\"89\"/>")
            .arg(s_decoder)
            .arg(removed)
            .toUtf8();
    writeFile("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PPRPROGRAM><PROGRAM id=\"1\" name=\"Hall\" used=\"1\">"
              + record + "</PROGRAM><GLOBAL index=\"2\"/></PPRPROGRAM>");
    open();
    ASSERT_EQ(m_window->wallScene()->itemCount(), 2);
    EXPECT_EQ(m_window->wallScene()->item(s_decoder)->color(), CDecoderItem::kConnectedColor);
    EXPECT_EQ(m_window->wallScene()->item(removed)->color(), CDecoderItem::kDisconnectedColor);
    // Chosen again in the scheme box, the wall is built anew the same way.
    m_window->schemeBox()->setCurrentIndex(-1);
    m_window->schemeBox()->setCurrentIndex(0);
    ASSERT_EQ(m_window->wallScene()->itemCount(), 2);
    EXPECT_EQ(m_window->wallScene()->item(removed)->color(), CDecoderItem::kDisconnectedColor);
}

TEST_F(DecoderWindowWithDecoder, WallColoursFollowTheDecodersConnection)
{
    dropDecoder(QPoint(200, 150));
    // The same item is watched through the loss and the return of the connection, so its colour
    // has to change in place; a wall that replaced its items would leave this pointer dangling.
    CDecoderItem* item = m_window->wallScene()->item(s_decoder);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->color(), CDecoderItem::kConnectedColor);
    // Logins are refused until the lost connection has been seen: a quick relogin could
    // otherwise turn the item back before the test looked. The refusal is one the client
    // retries (the device offline); a locked account would end the retries for good.
    ASSERT_EQ(s_sim->Control(QStringLiteral("refuse -11307")), QStringLiteral("ok"));
    ASSERT_EQ(s_sim->Control(QStringLiteral("drop")), QStringLiteral("ok"));
    EXPECT_TRUE(waitUntil([&] { return item->color() == CDecoderItem::kDisconnectedColor; }, kBudgetMs));
    ASSERT_EQ(s_sim->Control(QStringLiteral("refuse 0")), QStringLiteral("ok"));
    // The return depends on the client's own retries, so this wait has a limit of its own: 60000
    // ms, one minute.
    EXPECT_TRUE(waitUntil([&] { return item->color() == CDecoderItem::kConnectedColor; }, 60000))
        << "back after the relogin";
}

// A decoder of 40 channels (one analog, 39 digital) fills a split of 64 windows, more than the
// 36 the output box starts with.
class DecoderWindowWithLargeDecoder : public DecoderWindowWithDecoder
{
protected:
    // Hides the base class's function and starts its own decoder instead of the one with 4 and 8
    // channels. Gtest calls only this one, so the smaller decoder is not started for this suite.
    static void SetUpTestSuite() { startDecoder("127.0.0.56", "Large Decoder", 1, 39); }
    // Sets one value in the simulated decoder's configuration directly, without going through the
    // client. The output box sees it only when it reads the configuration, so the values are put
    // before the box is opened.
    void put(const QString& key, const QString& value)
    {
        ASSERT_EQ(s_sim->Control(QStringLiteral("config put 31061 -1 %1 %2").arg(key, value)), QStringLiteral("ok"));
    }
};

TEST_F(DecoderWindowWithLargeDecoder, FirstOpenedBoxLabelsAllSixtyFourWindows)
{
    // The simulator is shared by the suite, so its configuration is first brought back to a known
    // state; the labels expected below rest on it.
    ASSERT_EQ(s_sim->Control(QStringLiteral("config reset")), QStringLiteral("ok"));
    // Digital channel 36 pulls a source, the last one (38) is enabled without one.
    put(QStringLiteral("channels.36.enable"), QStringLiteral("1"));
    put(QStringLiteral("channels.36.singleConfigNo"), QStringLiteral("2"));
    put(QStringLiteral("channels.36.remoteConfigs.1.address"), QStringLiteral("10.1.2.3"));
    put(QStringLiteral("channels.36.remoteConfigs.1.remoteChannel"), QStringLiteral("4"));
    put(QStringLiteral("channels.38.enable"), QStringLiteral("1"));
    // The one analog channel comes first, so digital channel n is window n + 1: channel 36 is
    // window 37 and channel 38 is window 39. Windows 40 to 63 have no channel and read like a
    // disabled one. The remote channel is stored from zero and shown from one, so 4 appears as 5;
    // singleConfigNo counts from one, so 2 means remoteConfigs.1.
    QStringList expected(64, QStringLiteral("UnEnable"));
    expected[0] = QStringLiteral("Analog Channel");
    expected[37] = QStringLiteral("10.1.2.3:5");
    expected[39] = QStringLiteral("Not Configured");

    // The first output box of this window, opened by a double click on the decoder on the wall;
    // then closed and opened again.
    dropDecoder(QPoint(200, 150));
    // The first round makes the box and has to enlarge its grid from 36 to 64 windows before
    // labelling them; the second shows that closing and reopening loses neither windows nor
    // labels.
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        QTest::mouseDClick(m_window->wallView()->viewport(), Qt::LeftButton, Qt::NoModifier, onItem());
        CDecoderDisplayBox* box = m_window->displayBox();
        ASSERT_NE(box, nullptr);
        box->waitForWorker();
        ASSERT_TRUE(box->isVisible());
        EXPECT_EQ(box->outputWindows()->shownCount(), 64);
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(box->windowLabel(i).toStdString(), expected[i].toStdString()) << "window " << i;
        box->titleBar()->onClose();
        EXPECT_FALSE(box->isVisible());
    }
}

// The decoder on the wall and a camera of every vendor in the list, each a simulated camera on
// an address of its own answering in its vendor's protocol. The decoder pulls its sources in
// the maker's protocol: only the maker's camera can be given to it; every other is refused,
// with its protocol and the decoder named, before anything reaches the decoder.
class DecoderWindowWithCameras : public DecoderWindowWithDecoder
{
protected:
    struct Camera {
        const char* name;
        const char* address;
        Pelk_VendorType vendor;
        const char* portOption; // the simulator's port of that vendor; none for the maker's
    };
    // The order matters: the test's cases refer to these rows by index, the suite's ports and
    // device ids are stored in the same order, and row 0 has to be the one camera that the decoder
    // accepts.
    static constexpr Camera kCameras[] = {
        {"ZeltCam", "127.0.0.52", PELK_VENDOR_MAKER, nullptr},
        {"HcCam", "127.0.0.53", PELK_VENDOR_HCNET, "--hcnet-port"},
        {"DhCam", "127.0.0.54", PELK_VENDOR_DHNET, "--dhnet-port"},
        {"OnvifCam", "127.0.0.55", PELK_VENDOR_ONVIF, "--onvif-port"},
    };
    static void SetUpTestSuite()
    {
        // Called explicitly, since this function hides the base one and gtest would not run both.
        // It must come first because the decoder is needed by every test here.
        DecoderWindowWithDecoder::SetUpTestSuite();
        if (!CDeviceSimulator::Built())
            return;
        for (const Camera& camera : kCameras) {
            s_cameraSims.push_back(std::make_unique<CDeviceSimulator>());
            CDeviceSimulator::Options options = simOptions(camera.address, 2, 1, 0);
            // A camera of another vendor is reached at the port the simulator opens for that
            // vendor's protocol, so the option is set before Start and its port asked for
            // afterwards. The row without an option uses the simulator's ordinary port.
            if (camera.portOption)
                options.portOptions = {QString::fromLatin1(camera.portOption)};
            ASSERT_TRUE(s_cameraSims.back()->Start(options)) << s_cameraSims.back()->Output().toStdString();
            s_cameraPorts.push_back(camera.portOption
                                        ? s_cameraSims.back()->OptionPort(QString::fromLatin1(camera.portOption))
                                        : s_cameraSims.back()->Port());
            s_cameras.push_back(
                addDevice(QString::fromLatin1(camera.name), camera.address, s_cameraPorts.back(), true, camera.vendor));
        }
    }
    static void TearDownTestSuite()
    {
        // The devices are removed while their simulators still run, and the decoder is taken down
        // last. Ids not above 0 stand for cameras that could not be added, so there is nothing to
        // remove for them.
        for (int id : s_cameras)
            if (id > 0)
                CGlobalLogic::instance()->removeDevice(id);
        s_cameras.clear();
        s_cameraPorts.clear();
        s_cameraSims.clear();
        DecoderWindowWithDecoder::TearDownTestSuite();
    }
    // What the camera tree drags for a device's row.
    QMimeData* cameraDrag(int device) const
    {
        QAbstractItemModel* model = m_window->cameraTree()->model();
        // A depth-first search over the whole tree; it is a std::function because a lambda cannot
        // call itself by name otherwise. The kind is compared as well as the id, so a node of
        // another kind with the same number is not taken for the device. A device that is not in
        // the tree gives nullptr.
        std::function<QModelIndex(const QModelIndex&)> find = [&](const QModelIndex& parent) -> QModelIndex {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (index.data(ItemRole::Kind).toInt() == NodeKind::Device
                    && index.data(ItemRole::Id).toInt() == device)
                    return index;
                if (const QModelIndex below = find(index); below.isValid())
                    return below;
            }
            return {};
        };
        const QModelIndex index = find(QModelIndex());
        return index.isValid() ? model->mimeData({index}) : nullptr;
    }
    // Skips the first three characters of the reply and reads the rest as a number, so a reply of
    // "ok 5" would give 5. Text that is no number gives 0.
    int writes() const { return s_sim->Control(QStringLiteral("config writes 31061")).mid(3).toInt(); }
    // The decoder's own list of the sources it pulls.
    QString pulls() const { return s_sim->Control(QStringLiteral("decoder")); }

    // Parallel to kCameras: entry i of each vector belongs to row i. The ids are stored even when
    // adding fails, which keeps the vectors aligned.
    static inline std::vector<std::unique_ptr<CDeviceSimulator>> s_cameraSims;
    static inline std::vector<int> s_cameraPorts;
    static inline std::vector<int> s_cameras;
};

TEST_F(DecoderWindowWithCameras, OnlyCamerasTheDecoderCanPullAreAssignedTheOthersAreRefusedWithTheReason)
{
    // Checked before any indexing: a setup that broke off early leaves fewer ids than rows in
    // kCameras.
    ASSERT_EQ(s_cameras.size(), std::size(kCameras));
    for (int id : s_cameras)
        ASSERT_GT(id, 0);
    ASSERT_EQ(s_sim->Control(QStringLiteral("config reset")), QStringLiteral("ok"));
    // The operator puts the decoder on the wall and opens its output windows with a double click.
    dropDecoder(QPoint(200, 150));
    QTest::mouseDClick(m_window->wallView()->viewport(), Qt::LeftButton, Qt::NoModifier, onItem());
    CDecoderDisplayBox* box = m_window->displayBox();
    ASSERT_NE(box, nullptr);
    box->waitForWorker();
    ASSERT_TRUE(box->isVisible());
    ASSERT_EQ(box->decoder(), s_decoder);
    // Taken only after the box's worker has finished, so whatever opening the box may write is not
    // counted against the drops.
    const int writesBefore = writes();

    struct Case {
        int camera; // in kCameras
        bool accepted;
        QString refusal;
    } cases[] = {
        {0, true, QString()},
        {1, false, "Decoder Wall Decoder cannot show HcCam (HK protocol): it pulls only from Zelt devices."},
        {2, false, "Decoder Wall Decoder cannot show DhCam (DH protocol): it pulls only from Zelt devices."},
        {3, false, "Decoder Wall Decoder cannot show OnvifCam (Onvif protocol): it pulls only from Zelt devices."},
    };
    // Together with writesBefore this is the number of writes expected so far: one more after the
    // first case, and still one more after the three refused ones.
    int accepted = 0;
    for (const Case& c : cases) {
        const Camera& camera = kCameras[c.camera];
        SCOPED_TRACE(camera.name);
        // Each onto a digital channel of its own (the decoder's first four windows are analog).
        const int window = 4 + c.camera;
        // The label is remembered because a refusal must leave the window as it was, whatever it
        // showed before.
        const QString labelBefore = box->windowLabel(window);
        clearToast();
        QMimeData* mime = cameraDrag(s_cameras[static_cast<size_t>(c.camera)]);
        ASSERT_NE(mime, nullptr);
        ASSERT_TRUE(dropOnOutputWindow(box, window, mime));
        if (c.accepted) {
            ++accepted;
            EXPECT_TRUE(lastToast().isEmpty()) << lastToast().toStdString();
            EXPECT_EQ(box->windowLabel(window).toStdString(), camera.name);
        } else {
            EXPECT_EQ(lastToast().toStdString(), c.refusal.toStdString());
            EXPECT_EQ(box->windowLabel(window).toStdString(), labelBefore.toStdString()) << "nothing shown as assigned";
        }
        EXPECT_EQ(writes(), writesBefore + accepted) << "a refused camera is never written to the decoder";
    }

    // The decoder pulls the maker's camera and nothing else: no login at another vendor's port.
    const QString makers = QStringLiteral("127.0.0.52:%1 0 login=1 frames=").arg(s_cameraPorts[0]);
    EXPECT_TRUE(waitUntil([&] { return pulls().contains(makers); }, kBudgetMs)) << pulls().toStdString();
    // Starts at 1 to leave out the accepted camera. The colon after the address makes the match
    // cover the complete address.
    for (size_t i = 1; i < std::size(kCameras); ++i)
        EXPECT_FALSE(pulls().contains(QStringLiteral("%1:").arg(QString::fromLatin1(kCameras[i].address))))
            << pulls().toStdString();
}

} // namespace
