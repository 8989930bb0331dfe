// What the main-window tests share: stand-in function windows (a drop page with its function
// id as object name) registered with a fresh function-window manager, and a shown main window.
#pragma once

#include "widgets/CButtonPanel.h"
#include "widgets/CDropWidget.h"
#include "widgets/CFunToolButton.h"
#include "shell/CFuncWidgetManager.h"
#include "shell/CHomeWidget.h"
#include "shell/CMainTabBar.h"
#include "shell/COrvaneMainWidget.h"
#include "widgets/FancyMessageBox.h"

#include <QStackedLayout>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

inline void registerStandInWindows()
{
    CFuncWidgetManager* manager = CFuncWidgetManager::instance();
    for (int id : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 35, 36, 37, 39}) {
        manager->setWindowFactory(id, [](int functionId) -> QWidget* {
            auto* page = new CDropWidget;
            page->setObjectName(QStringLiteral("page-%1").arg(functionId));
            return page;
        });
    }
}

// The name of the page a window shows.
inline QString currentPage(const COrvaneMainWidget& window)
{
    QWidget* page = window.pageStack()->currentWidget();
    return page ? page->objectName() : QString();
}

inline QString toastText()
{
    FancyMessageBox* toast = FancyMessageBox::instance();
    return toast ? toast->text() : QString();
}

// Presses and releases a home-page button as the operator does.
inline void clickHomeButton(COrvaneMainWidget& window, int id)
{
    for (int panel = 0; panel < CHomeWidget::kPanelCount; ++panel) {
        if (CFunToolButton* button = window.homeWidget()->panel(panel)->button(id)) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no home-page button " << id;
}

class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CFuncWidgetManager::destroyInstance();
        registerStandInWindows();
        m_window = makeWindow(0);
    }
    void TearDown() override
    {
        m_window.reset();
        CFuncWidgetManager::destroyInstance();
    }

    static std::unique_ptr<COrvaneMainWidget> makeWindow(int detached, int width = 1080)
    {
        auto window = std::make_unique<COrvaneMainWidget>(nullptr, Qt::FramelessWindowHint, detached);
        window->resize(width, 720);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    CMainTabBar* bar() const { return m_window->tabBar(); }

    std::unique_ptr<COrvaneMainWidget> m_window;
};
