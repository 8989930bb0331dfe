// The filtered device tree over a small group/device/channel model.
#include "widgets/CMyFilterProxyModel.h"
#include "widgets/CMyFilterTreeView.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QStandardItem* checkable(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setCheckable(true);
    item->setCheckState(Qt::Unchecked);
    return item;
}

// Group "Office 1.2" with device "Cam 1.2" (channels "CH1", "CH2"), group "Yard" with devices
// "Camera 1x2" and "Cam 1.2 yard".
void fill(QStandardItemModel& model)
{
    QStandardItem* office = checkable(QStringLiteral("Office 1.2"));
    QStandardItem* camera = checkable(QStringLiteral("Cam 1.2"));
    camera->appendRow(checkable(QStringLiteral("CH1")));
    camera->appendRow(checkable(QStringLiteral("CH2")));
    office->appendRow(camera);
    QStandardItem* yard = checkable(QStringLiteral("Yard"));
    yard->appendRow(checkable(QStringLiteral("Camera 1x2")));
    yard->appendRow(checkable(QStringLiteral("Cam 1.2 yard")));
    model.appendRow(office);
    model.appendRow(yard);
}

// Every shown row's text, depth first, indented by level.
QStringList shownRows(const QAbstractItemModel* model, const QModelIndex& parent = QModelIndex(), int level = 0)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        rows << QString(level * 2, QLatin1Char(' ')) + index.data().toString();
        rows << shownRows(model, index, level + 1);
    }
    return rows;
}

} // namespace

TEST(FilterTreeView, PatternsMatchDotsLiterallyIgnoreCaseAndAreNotRecursive)
{
    QStandardItemModel model;
    fill(model);
    CMyFilterTreeView view;
    view.setModel(&model);
    EXPECT_EQ(view.model(), view.proxy());
    EXPECT_EQ(view.proxy()->sourceModel(), &model);

    struct Case {
        const char* pattern;
        QStringList rows;
    };
    const Case cases[] = {
        {"", {"Office 1.2", "  Cam 1.2", "    CH1", "    CH2", "Yard", "  Camera 1x2", "  Cam 1.2 yard"}},
        // A group that does not match hides its devices, even the matching "Cam 1.2 yard".
        {"1.2", {"Office 1.2", "  Cam 1.2"}},
        {"1x2", {}},
        {"OFFICE", {"Office 1.2"}},
        {"^(office|yard)$|^yard", {"Yard"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        view.searchActived(QString::fromLatin1(c.pattern));
        EXPECT_EQ(shownRows(view.model()), c.rows);
    }

    // "cam" over a flat list: ignores case, keeps Camera and Cam, drops 1x2-only rows.
    QStandardItemModel flat;
    for (const char* name : {"Camera", "Door 1x2", "Cam 1.2", "NVR"})
        flat.appendRow(new QStandardItem(QString::fromLatin1(name)));
    view.setModel(&flat);
    view.patternChanged(QStringLiteral("cam"));
    EXPECT_EQ(shownRows(view.model()), (QStringList{"Camera", "Cam 1.2"}));
    view.patternChanged(QStringLiteral("1.2"));
    EXPECT_EQ(shownRows(view.model()), (QStringList{"Cam 1.2"}));

    view.setRejectAll(true);
    EXPECT_TRUE(shownRows(view.model()).isEmpty());
    view.patternChanged(QString());
    EXPECT_TRUE(shownRows(view.model()).isEmpty());
    view.setRejectAll(false);
    EXPECT_EQ(shownRows(view.model()).size(), 4);
}

TEST(FilterTreeView, SearchExpandsTheTopLevelAndTheCheckStripToggles)
{
    QStandardItemModel model;
    fill(model);
    CMyFilterTreeView view;
    view.setModel(&model);
    view.resize(300, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    view.searchActived(QString());
    const QModelIndex office = view.model()->index(0, 0);
    const QModelIndex camera = view.model()->index(0, 0, office);
    EXPECT_TRUE(view.isExpanded(office));
    EXPECT_FALSE(view.isExpanded(camera)); // only the top level

    QSignalSpy checks(&view, &CMyFilterTreeView::checkChanged);
    QSignalSpy lefts(&view, &CMyFilterTreeView::leftClicked);
    QSignalSpy rights(&view, &CMyFilterTreeView::rightClicked);
    const QRect cameraRow = view.visualRect(camera);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(cameraRow.left() + 5, cameraRow.center().y()));
    ASSERT_EQ(checks.count(), 1);
    EXPECT_EQ(model.item(0)->child(0)->checkState(), Qt::Checked);
    // A press on the check box does not make the row current, so no click is reported.
    EXPECT_EQ(lefts.count(), 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(cameraRow.left() + 5, cameraRow.center().y()));
    EXPECT_EQ(model.item(0)->child(0)->checkState(), Qt::Unchecked);

    // Beyond the strip a click selects and reports without toggling.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(cameraRow.left() + 40, cameraRow.center().y()));
    EXPECT_EQ(checks.count(), 2);
    EXPECT_EQ(model.item(0)->child(0)->checkState(), Qt::Unchecked);
    ASSERT_EQ(lefts.count(), 1);
    EXPECT_EQ(lefts.first().first().value<QModelIndex>(), camera);
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier,
                      QPoint(cameraRow.left() + 40, cameraRow.center().y()));
    EXPECT_EQ(rights.count(), 1);
    EXPECT_EQ(rights.first().first().value<QModelIndex>(), camera);
}
