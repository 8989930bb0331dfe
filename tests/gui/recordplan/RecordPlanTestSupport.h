// What the record-plan and local-settings tests share: a logged-in operator over the real
// library in a throw-away base folder, volumes the tests make up (each a real temporary folder,
// so the library can record into it), the toast's text and the per-user file.
#pragma once

#include <QFrame>

#include "../liveview/AnswerBox.h"
#include "../shell/OperatorEnvironment.h"

#include "recordplan/CStorageVolumes.h"
#include "ground/CAppPaths.h"
#include "widgets/FancyMessageBox.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <vector>

inline QString toastText()
{
    FancyMessageBox* toast = FancyMessageBox::instance();
    return toast ? toast->text() : QString();
}

inline void clearToast()
{
    if (FancyMessageBox* toast = FancyMessageBox::instance())
        toast->setText(QString());
}

inline QString userConfigFile()
{
    return CAppPaths::loggedInSettingsFolder() + QStringLiteral("/config.ini");
}

constexpr qint64 kGiB = qint64(1) << 30;

// Volumes offered instead of the machine's: real folders with made-up sizes.
class FakeVolumes
{
public:
    FakeVolumes()
    {
        CStorageVolumes::setSource([this] { return m_volumes; });
    }
    ~FakeVolumes() { CStorageVolumes::setSource({}); }
    FakeVolumes(const FakeVolumes&) = delete;
    FakeVolumes& operator=(const FakeVolumes&) = delete;

    // A new folder offered as a volume; returns its root.
    QString add(qint64 totalBytes, qint64 freeBytes)
    {
        m_dirs.push_back(std::make_unique<QTemporaryDir>());
        CStorageVolume volume;
        volume.root = m_dirs.back()->path();
        volume.totalBytes = totalBytes;
        volume.freeBytes = freeBytes;
        m_volumes.append(volume);
        return volume.root;
    }
    // A volume of any root, folder or not.
    void addRoot(const QString& root, qint64 totalBytes, qint64 freeBytes)
    {
        CStorageVolume volume;
        volume.root = root;
        volume.totalBytes = totalBytes;
        volume.freeBytes = freeBytes;
        m_volumes.append(volume);
    }
    // A disk the machine has but does not offer, for the reason given.
    void addRefused(const QString& root, CStorageVolume::Refusal refusal)
    {
        CStorageVolume volume;
        volume.root = root;
        volume.refusal = refusal;
        m_volumes.append(volume);
    }

private:
    QList<CStorageVolume> m_volumes;
    std::vector<std::unique_ptr<QTemporaryDir>> m_dirs;
};

// The toast goes before the facade and the library.
class RecordPlanEnvironment : public OperatorEnvironment
{
public:
    void TearDown() override
    {
        FancyMessageBox::release();
        OperatorEnvironment::TearDown();
    }
};

// The child of `parent` of type T whose text is `text`.
template <typename T>
T* childWithText(QWidget* parent, const QString& text)
{
    for (T* child : parent->findChildren<T*>())
        if (child->text() == text)
            return child;
    ADD_FAILURE() << "no child with the text " << text.toStdString();
    return nullptr;
}

template <typename T>
void clickText(QWidget* parent, const QString& text)
{
    if (T* child = childWithText<T>(parent, text))
        QTest::mouseClick(child, Qt::LeftButton);
}

// Clicks a check box or radio button on its indicator, which a wide box does not have at its
// centre.
inline void tick(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}
