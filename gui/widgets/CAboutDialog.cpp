/*
 * Builds the about window in code and fills it from a version record. The constructor lays out the
 * logo and the tag-and-value rows and gives the labels object names; fill then finds them by those
 * names, sets their contents and hides the pairs without a value. The labels must therefore exist
 * before fill runs, and a name changed in one place must change in the other. The final width is
 * settled last, when the visible rows are known.
 */
#include "widgets/CAboutDialog.h"

#include "ground/CAppPaths.h"
#include "ground/CAppVersionInfo.h"
#include "ground/CSkin.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>

#include <algorithm>

namespace {

// The least width; fill goes beyond it when the layout needs more.
constexpr int kAboutWidth = 316;
// The longest home-page link shown whole; a longer one is cut at the end.
constexpr int kLinkWidth = 300;
constexpr int kAboutHeight = 279;

// Switches a tag and its value together, so that no caption stands without a value. A name that
// matches no label is passed over.
void ShowPair(QDialog* dialog, const char* tagName, const char* valueName, bool shown)
{
    for (const char* name : {tagName, valueName}) {
        if (auto* label = dialog->findChild<QLabel*>(QLatin1String(name)))
            label->setVisible(shown);
    }
}

} // namespace

CAboutDialog::CAboutDialog(QWidget* parent)
    : CAboutDialog(CAppVersionInfo::readVersionFile(CAppPaths::programFile(QStringLiteral("version.txt"))), parent)
{
}

CAboutDialog::CAboutDialog(const sVersionInfo& version, QWidget* parent) : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CAboutDialog"));
    resize(kAboutWidth, kAboutHeight);
    setFixedSize(kAboutWidth, kAboutHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // The grid is installed on the dialog before the first addRow, which fetches it through
    // layout().
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);

    auto* logoRow = new QHBoxLayout();
    logoRow->setObjectName(QStringLiteral("horizontalLayout"));
    logoRow->setSpacing(6);
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("labelLogo"));
    logo->setMinimumHeight(80);
    logo->setAlignment(Qt::AlignCenter);
    logoRow->addWidget(logo);
    grid->addLayout(logoRow, 0, 1, 1, 2);

    // The expanding spacers in columns 0 and 3 share the spare width, which keeps the tags and
    // values in the middle.
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    addRow(1, QStringLiteral("label"), tr("Name:"), QStringLiteral("labelName"));
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3);
    addRow(2, QStringLiteral("labelVersionTag"), tr("Version:"), QStringLiteral("labelVersion"));
    addRow(3, QStringLiteral("labelReleaseDateTag"), tr("Release Date:"), QStringLiteral("labelReleaseDate"));
    addRow(4, QStringLiteral("labelEmailTag"), tr("Email:"), QStringLiteral("labelEmail"));
    addRow(5, QStringLiteral("labelHomePageTag"), tr("HomePage:"), QStringLiteral("labelHomePage"));

    fill(version);
}

QLabel* CAboutDialog::addRow(int row, const QString& tagName, const QString& tag, const QString& valueName)
{
    // The cast holds because the constructor made a QGridLayout the dialog's layout.
    auto* grid = static_cast<QGridLayout*>(layout());
    auto* tagLabel = new QLabel(tag, this);
    tagLabel->setObjectName(tagName);
    auto* value = new QLabel(this);
    value->setObjectName(valueName);
    value->setAlignment(Qt::AlignCenter);
    grid->addWidget(tagLabel, row, 1);
    grid->addWidget(value, row, 2);
    return value;
}

void CAboutDialog::fill(const sVersionInfo& version)
{
    // Changing the flags hides a window that is already shown, so this belongs before the first
    // show.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    findChild<QLabel*>(QStringLiteral("labelName"))->setText(version.appName);
    setWindowTitle(QCoreApplication::applicationName());

    // A missing logo leaves the logo area empty.
    findChild<QLabel*>(QStringLiteral("labelLogo"))
        ->setPixmap(QPixmap(getSkinPath() + QStringLiteral("/icons/orvane.png")));

    // An invalid date gives an empty string, which hides the release date row further down.
    const QString releaseDate = version.releaseDate.toString(QStringLiteral("yyyyMMdd"));
    findChild<QLabel*>(QStringLiteral("labelVersion"))->setText(version.version);
    findChild<QLabel*>(QStringLiteral("labelReleaseDate"))->setText(releaseDate);
    auto* email = findChild<QLabel*>(QStringLiteral("labelEmail"));
    email->setText(version.email);
    email->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* homePage = findChild<QLabel*>(QStringLiteral("labelHomePage"));
    homePage->setTextFormat(Qt::RichText);
    // A long address is cut at the end (the whole of it stays the link and the tip), and the link
    // takes the skin's link colour: the palette's dark blue is unreadable on a dark skin.
    const QString shown = homePage->fontMetrics().elidedText(version.homePage, Qt::ElideRight, kLinkWidth);
    const QColor linkColour = CSkin::global().namedColor(QStringLiteral("#LinkText"), QColor(0x5A, 0xB4, 0xFF));
    // The three-argument arg fills the markers in one pass, so a percent-encoded address, with
    // "%20" in it for example, is not mistaken for a marker. Both texts are escaped because a
    // quote or an ampersand would otherwise break the markup.
    homePage->setText(QStringLiteral("<a href=\"%1\" style=\"color: %3\">%2</a>")
                          .arg(version.homePage.toHtmlEscaped(), shown.toHtmlEscaped(), linkColour.name()));
    homePage->setToolTip(version.homePage);
    homePage->setOpenExternalLinks(true);

    ShowPair(this, "labelVersionTag", "labelVersion", !version.version.isEmpty());
    ShowPair(this, "labelReleaseDateTag", "labelReleaseDate", !releaseDate.isEmpty());
    ShowPair(this, "labelEmailTag", "labelEmail", !version.email.isEmpty());
    ShowPair(this, "labelHomePageTag", "labelHomePage", !version.homePage.isEmpty());

    // A long tag (as translations have) or value widens the window instead of being cut.
    ensurePolished(); // the skin's padding counts
    // Hidden rows do not count in the layout's minimum. A layout that needs 350 pixels makes the
    // window 350 wide; one that needs 280 leaves it at 316.
    setFixedSize(std::max(kAboutWidth, layout()->minimumSize().width()), kAboutHeight);
}
