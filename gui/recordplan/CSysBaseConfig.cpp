/*
 * Loads the stored settings into form widgets and writes them back on Apply. The constructor
 * builds the widgets, fills the lists and then connects the slots, so the rules between the boxes
 * already run when showEvent loads the values. Start at login needs both the remembered password
 * and auto login, and three slots keep it so. onApply checks the capture interval before it stores
 * a value, then gathers failures from the settings, the autostart entry and the library to choose
 * its messages. A changed language is stored last and followed by the restart question.
 */
#include "recordplan/CSysBaseConfig.h"
#include "recordplan/NamedLabel.h"

#include "widgets/DesktopSeams.h"
#include "recordplan/CAutoStartEntry.h"
#include "ground/CAppPaths.h"
#include "ground/CAppSettings.h"
#include "ground/CAutoCapture.h"
#include "ground/IRecordPlanLogic.h"
#include "ground/CLanguages.h"
#include "ground/CAppControl.h"
#include "ground/IAppControl.h"
#include "ground/CSqlLogManager.h"
#include "ground/FieldText.h"
#include "ground/PasswordHex.h"
#include "widgets/CMessageBox.h"
#include "widgets/FancyMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>

namespace {

// The order must match the items the constructor adds to the combo box, because only the position
// links an item to its number: "60days" is item 1 and stands for kLogDays[1], 60.
constexpr int kLogDays[3] = {30, 60, 90};
// Tied by position to the items of the alarm combo box in the same way, so a new step needs a
// change in both places and in the array size of the two helpers below.
constexpr int kAlarmRows[3] = {30000, 60000, 90000};
// stateChanged delivers a plain int, so the slots compare with an int instead of the enum.
constexpr int kChecked = Qt::Checked;

// Turns a stored number into a combo box position. A number that is not in the table selects the
// first item: 60 days gives 1, but a stored 45 gives 0 and is shown as 30 days.
int IndexOf(const int (&values)[3], int value)
{
    for (int i = 0; i < 3; ++i)
        if (values[i] == value)
            return i;
    return 0;
}

// The way back from IndexOf. A combo box without a selection reports -1, which falls to the first
// entry like any other position outside the table; 2 gives 90 for the log days.
int ValueAt(const int (&values)[3], int index)
{
    return values[index >= 1 && index <= 2 ? index : 0];
}

// The object name is the same for every button made here, so a single style sheet rule can match
// them all. The parent owns the button.
QToolButton* CommonButton(const QString& text, QWidget* parent, int width, int height)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setMinimumSize(width, height);
    button->setObjectName(QStringLiteral("CommonToolButton"));
    return button;
}

} // namespace

CSysBaseConfig::CSysBaseConfig(IRecordPlanLogic* logic, QWidget* parent) : QWidget(parent), m_logic(logic)
{
    // Language names that are file names only: listed here so they reach the translators.
    (void)tr("SimpChinese");
    (void)tr("Russian");
    (void)tr("TradChinese");
    (void)tr("Portugues(Br)");
    // Must come first: the lines below use widgets that are still null until the form is built.
    buildForm();
    m_comboBoxLogRetentionTime->addItems({tr("30days"), tr("60days"), tr("90days")});
    m_comboBoxAlarmInfoNum->addItems({tr("30000"), tr("60000"), tr("90000")});
    fillLanguages();
    // The validator keeps letters out but lets an unfinished number such as "5" stand in the
    // field, so onApply has to check the range again. The line edit owns the validator.
    m_lineEditAutoCapture->setValidator(
        new QIntValidator(kMinCaptureSeconds, kMaxCaptureSeconds, m_lineEditAutoCapture));

    connect(m_toolButtonApply, &QToolButton::clicked, this, &CSysBaseConfig::onApply);
    connect(m_toolButtonDefault, &QToolButton::clicked, this, &CSysBaseConfig::onSettingDefault);
    connect(m_toolButtonBrowse, &QToolButton::clicked, this, &CSysBaseConfig::onOpenFilePath);
    connect(m_toolButtonDownloadBrowse, &QToolButton::clicked, this, &CSysBaseConfig::onOpenDownloadFilePath);
    connect(m_checkBoxRememberPassword, &QCheckBox::stateChanged, this,
            &CSysBaseConfig::onCheckRememberPswStateChanged);
    connect(m_checkBoxAutoLogin, &QCheckBox::stateChanged, this, &CSysBaseConfig::onCheckAutoLoginStateChanged);
    connect(m_checkBoxAutoStartApp, &QCheckBox::stateChanged, this, &CSysBaseConfig::onCheckAutoStartAppStateChanged);
    connect(m_checkBoxAutoCapture, &QCheckBox::stateChanged, this, &CSysBaseConfig::onAutoCaptureStateChanged);
    connect(this, &CSysBaseConfig::sig_autoCapture, CAutoCapture::instance(), &CAutoCapture::onAutoCapture);

    // The wizard belongs to local accounts.
    if (CAppSettings::getLoginInfo().type != 0)
        m_checkBoxShowWizard->hide();
}

// Lays the page out on one grid: rows 0 to 10 hold the settings, row 11 takes the spare height and
// row 12 the buttons. It sets no stored values; showEvent does that.
void CSysBaseConfig::buildForm()
{
    setObjectName(QStringLiteral("CSysBaseConfig"));
    setWindowTitle(QStringLiteral("CSysBaseConfig"));
    resize(807, 455);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);

    QLabel* logLabel = namedLabel(tr("Log Saved Time"), "labelLogRetentionTime", this);
    logLabel->setMinimumWidth(120);
    grid->addWidget(logLabel, 0, 0, 1, 2);
    m_comboBoxLogRetentionTime = new QComboBox(this);
    m_comboBoxLogRetentionTime->setObjectName(QStringLiteral("comboBoxLogRetentionTime"));
    m_comboBoxLogRetentionTime->setFixedWidth(120);
    grid->addWidget(m_comboBoxLogRetentionTime, 0, 2, 1, 4);
    grid->addWidget(namedLabel(tr("Alarm information number"), "labelAlarmInfoNum", this), 0, 7);
    m_comboBoxAlarmInfoNum = new QComboBox(this);
    m_comboBoxAlarmInfoNum->setObjectName(QStringLiteral("comboBoxAlarmInfoNum"));
    grid->addWidget(m_comboBoxAlarmInfoNum, 0, 8);

    QLabel* languageLabel = namedLabel(tr("Language"), "label_2", this);
    languageLabel->setMinimumWidth(120);
    grid->addWidget(languageLabel, 1, 0, 1, 2);
    m_comboBoxLanguage = new QComboBox(this);
    m_comboBoxLanguage->setObjectName(QStringLiteral("comboBoxLanguage"));
    m_comboBoxLanguage->setFixedWidth(120);
    grid->addWidget(m_comboBoxLanguage, 1, 2, 1, 4);

    QLabel* pictureLabel = namedLabel(tr("Picture Path"), "label_3", this);
    pictureLabel->setMinimumWidth(120);
    grid->addWidget(pictureLabel, 2, 0, 1, 2);
    m_lineEditPicturePath = new QLineEdit(this);
    m_lineEditPicturePath->setObjectName(QStringLiteral("lineEditPicturePath"));
    m_lineEditPicturePath->setMinimumWidth(400);
    // Disabled, so the operator changes the path through Browse or Default and cannot type one
    // past the length check in chooseFolder.
    m_lineEditPicturePath->setEnabled(false);
    m_lineEditPicturePath->setContextMenuPolicy(Qt::NoContextMenu);
    grid->addWidget(m_lineEditPicturePath, 2, 2, 1, 7);
    m_toolButtonBrowse = CommonButton(tr("Browse"), this, 80, 25);
    grid->addWidget(m_toolButtonBrowse, 2, 9);

    grid->addWidget(namedLabel(tr("Download Path"), "labelDownloadPath", this), 3, 0);
    m_lineEditDownloadPath = new QLineEdit(this);
    m_lineEditDownloadPath->setObjectName(QStringLiteral("lineEditDownloadPath"));
    m_lineEditDownloadPath->setEnabled(false);
    grid->addWidget(m_lineEditDownloadPath, 3, 2, 1, 7);
    m_toolButtonDownloadBrowse = CommonButton(tr("Browse"), this, 80, 25);
    grid->addWidget(m_toolButtonDownloadBrowse, 3, 9);

    m_checkBoxAutoCapture = new QCheckBox(tr("Auto capture"), this);
    m_checkBoxAutoCapture->setObjectName(QStringLiteral("checkBoxAutoCapture"));
    grid->addWidget(m_checkBoxAutoCapture, 4, 0);
    m_lineEditAutoCapture = new QLineEdit(this);
    m_lineEditAutoCapture->setObjectName(QStringLiteral("lineEditAutoCapture"));
    m_lineEditAutoCapture->setMaximumSize(70, 20);
    grid->addWidget(m_lineEditAutoCapture, 4, 2, 1, 2);
    grid->addWidget(namedLabel(tr("second"), "labelCaptureTime", this), 4, 4);

    // Adds a check box at column 0 of a row. The span lets a long text run across the narrow
    // columns of the rows above without widening the first one; 7 covers columns 0 to 6.
    const auto box = [this, grid](const QString& text, const char* name, int row, int span) {
        auto* check = new QCheckBox(text, this);
        check->setObjectName(QLatin1String(name));
        grid->addWidget(check, row, 0, 1, span);
        return check;
    };
    m_checkBoxRememberPassword = box(tr("Remember login password"), "checkBoxRememberPassword", 5, 3);
    m_checkBoxAutoLogin = box(tr("Auto login"), "checkBoxAutoLogin", 6, 1);
    m_checkBoxAutoStartApp = box(tr("Auto start application"), "checkBoxAutoStartApp", 7, 3);
    m_checkBoxAutoSelectStream =
        box(tr("Auto Switching between Sub Stream and Main Stream"), "checkBoxAutoSelectStream", 8, 7);
    m_checkBoxResumeLastPreviewStatus =
        box(tr("Resume the last preview status"), "checkBoxResumeLastPreviewStatus", 9, 4);
    m_checkBoxShowWizard = box(tr("Show Start Up Wizard"), "checkBoxShowWizard", 10, 3);
    grid->setColumnStretch(10, 1);
    // The empty row grows with the window, which keeps the settings together at the top and the
    // buttons at the bottom.
    grid->setRowStretch(11, 1);

    auto* buttons = new QGridLayout;
    buttons->setObjectName(QStringLiteral("gridLayout"));
    buttons->setSpacing(6);
    m_toolButtonApply = CommonButton(tr("Apply"), this, 80, 35);
    m_toolButtonDefault = CommonButton(tr("Default"), this, 80, 35);
    // Columns 0 and 3 stretch equally, so the two buttons between them stay centred.
    buttons->setColumnStretch(0, 1);
    buttons->addWidget(m_toolButtonApply, 0, 1);
    buttons->addWidget(m_toolButtonDefault, 0, 2);
    buttons->setColumnStretch(3, 1);
    grid->addLayout(buttons, 12, 0, 1, 11);
}

void CSysBaseConfig::fillLanguages()
{
    // A translation named after a locale ("de_DE") shows its language's own name ("Deutsch"), as
    // an operator looks for it; another name is shown as its translation gives it.
    for (const QString& base : CLanguages::translations(CAppPaths::programFolder())) {
        // A name that is no locale, such as "Russian", yields the C locale and so an empty name
        // here; it is then looked up among the texts the constructor lists for the translators. A
        // native name often starts in lower case, hence the capital: "français" becomes
        // "Français".
        const QLocale locale(base);
        QString name = locale.language() != QLocale::C ? locale.nativeLanguageName() : QString();
        if (name.isEmpty())
            name = tr(base.toUtf8().constData());
        else
            name[0] = name[0].toUpper();
        // The visible name is for the operator only. The item data keeps the translation's own
        // name, which languageIndex matches and onApply stores.
        m_comboBoxLanguage->addItem(name, base);
    }
    // English is added by hand after the translations, which gives languageIndex an item to fall
    // back on.
    m_comboBoxLanguage->addItem(tr("English"), CLanguages::english());
}

int CSysBaseConfig::languageIndex(const QString& stored) const
{
    // The start-up loads its translation by the same rule, so the item shown is what runs.
    QStringList items;
    for (int i = 0; i < m_comboBoxLanguage->count(); ++i)
        items << m_comboBoxLanguage->itemData(i).toString();
    // The match works on the item data, not on the visible names, and an empty answer means that
    // no item fits.
    const QString found = CLanguages::match(stored, items);
    return m_comboBoxLanguage->findData(found.isEmpty() ? CLanguages::english() : found);
}

// Asks the library on each call instead of keeping the name, so the default folders follow the
// account that is logged in now.
QString CSysBaseConfig::userName() const
{
    Pelk_UserInfo user;
    if (m_logic)
        m_logic->getLoginedUser(&user);
    return FieldText::read(user.Name);
}

// Overwrites the whole form with the stored values, so edits that were not applied are gone after
// the page is shown again.
void CSysBaseConfig::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const int language = languageIndex(CAppSettings::getLanguage());
    // findData gives -1 for a missing item, and setting that would clear the selection.
    if (language >= 0)
        m_comboBoxLanguage->setCurrentIndex(language);
    m_comboBoxLogRetentionTime->setCurrentIndex(IndexOf(kLogDays, CAppSettings::getLogSavingDays()));
    m_comboBoxAlarmInfoNum->setCurrentIndex(IndexOf(kAlarmRows, CAppSettings::getMaxAlarmInfoNum()));
    // Checking this box makes its slot check the other two. If the entry is installed but auto
    // login is stored as off, all three are on for a moment, then loading auto login unchecks it
    // and its slot clears this box again.
    m_checkBoxAutoStartApp->setChecked(CAutoStartEntry::isInstalled());
    if (m_logic) {
        m_lineEditPicturePath->setText(m_logic->getCapturePath());
        m_lineEditDownloadPath->setText(m_logic->getDownloadPath());
    }
    m_checkBoxAutoSelectStream->setChecked(CAppSettings::getAutoStream());
    m_checkBoxResumeLastPreviewStatus->setChecked(CAppSettings::getResumePreview());
    // Loaded after the autostart box, so their rules act on the loaded values.
    m_checkBoxShowWizard->setChecked(CAppSettings::getShowWizard());
    m_checkBoxAutoLogin->setChecked(CAppSettings::getAutoLogin());
    m_checkBoxRememberPassword->setChecked(CAppSettings::getSavePassword());
    m_checkBoxAutoCapture->setChecked(CAppSettings::getAutoCapture());
    // Set directly because stateChanged is not sent when the loaded value equals the current one:
    // a new page with capture off would otherwise keep the interval field enabled.
    m_lineEditAutoCapture->setEnabled(m_checkBoxAutoCapture->isChecked());
    m_lineEditAutoCapture->setText(QString::number(CAppSettings::getAutoCaptureTime()));
}

// Without a remembered password neither automatic step can work, so both are cleared. The nested
// slots end by themselves, since setChecked sends no signal when nothing changes.
void CSysBaseConfig::onCheckRememberPswStateChanged(int state)
{
    if (state == kChecked)
        return;
    m_checkBoxAutoStartApp->setChecked(false);
    m_checkBoxAutoLogin->setChecked(false);
}

// Starting at login relies on auto login, so it goes off too, while the remembered password may
// stay.
void CSysBaseConfig::onCheckAutoLoginStateChanged(int state)
{
    if (state != kChecked)
        m_checkBoxAutoStartApp->setChecked(false);
}

// Pulls in the two settings it depends on. Unchecking it leaves them alone, as both are useful
// without it.
void CSysBaseConfig::onCheckAutoStartAppStateChanged(int state)
{
    if (state != kChecked)
        return;
    m_checkBoxRememberPassword->setChecked(true);
    m_checkBoxAutoLogin->setChecked(true);
}

void CSysBaseConfig::onAutoCaptureStateChanged(int state)
{
    m_lineEditAutoCapture->setEnabled(state == kChecked);
}

// Changes only the text of the field; the folder reaches the library in onApply. An empty answer
// from the dialog keeps the old path.
void CSysBaseConfig::chooseFolder(QLineEdit* field, const QString& tooLong)
{
    const QString start = field->text().isEmpty() ? QStringLiteral("/home") : field->text();
    const QString folder = DesktopSeams::getExistingDirectory(this, tr("Open Directory"), start);
    if (folder.isEmpty())
        return;
    // Counted in UTF-8 bytes, not characters: 60 Chinese characters take 180 bytes and are
    // refused, while 170 plain letters just fit.
    if (folder.toUtf8().size() > kMaxPathBytes) {
        FancyMessageBox::showMessage(tooLong);
        return;
    }
    field->setText(folder);
}

void CSysBaseConfig::onOpenFilePath()
{
    chooseFolder(m_lineEditPicturePath, tr("Picture path is too long, please reset the picture path"));
}

void CSysBaseConfig::onOpenDownloadFilePath()
{
    chooseFolder(m_lineEditDownloadPath, tr("Download path is too long, please reset the download path"));
}

// Stores the whole form, not only what changed. Each part that fails is reported and the later
// ones are still tried, so one bad path does not cost the other settings.
void CSysBaseConfig::onApply()
{
    Pelk_UserInfo user;
    if (m_logic)
        m_logic->getLoginedUser(&user);
    const bool capture = m_checkBoxAutoCapture->isChecked();
    bool numeric = false;
    // Empty text leaves numeric false, so it gets the message for too short an interval; 7000 gets
    // the one for too long.
    const int interval = m_lineEditAutoCapture->text().trimmed().toInt(&numeric);
    const bool intervalValid = numeric && interval >= kMinCaptureSeconds && interval <= kMaxCaptureSeconds;
    // The interval counts only while capture is on: a stale value must not block the rest.
    if (capture && !intervalValid) {
        FancyMessageBox::showMessage(numeric && interval > kMaxCaptureSeconds
                                         ? tr("Auto capture time interval must be at most 6000 seconds")
                                         : tr("Auto capture time interval must be more than 30 seconds"));
        return;
    }

    // Both error marks are cleared before the first write, so the check further down sees only
    // failures of this run.
    CAppSettings::clearGlobalWriteError();
    CAppSettings::clearUserWriteError();
    bool failed = false;
    bool autoStartFailed = false;
    CAppSettings::setAutoCapture(capture);
    // With capture off and "5" in the field, the old interval stays in the store.
    if (intervalValid)
        CAppSettings::setAutoCaptureTime(interval);
    // Sends the interval read back from the store rather than the field, which may hold a number
    // that was not accepted.
    emit sig_autoCapture(capture, CAppSettings::getAutoCaptureTime());

    const int days = ValueAt(kLogDays, m_comboBoxLogRetentionTime->currentIndex());
    CAppSettings::setLogSavingDays(days);
    // The new limit is also handed to the log manager, if there is one, so that it need not wait
    // for a restart.
    if (CSqlLogManager* logs = CSqlLogManager::instance())
        logs->setKeepDays(days);
    // The alarm list model reads the limit kept by the settings store.
    CAppSettings::setMaxAlarmInfoNum(ValueAt(kAlarmRows, m_comboBoxAlarmInfoNum->currentIndex()));
    CAppSettings::setResumePreview(m_checkBoxResumeLastPreviewStatus->isChecked());

    const bool autoStart = m_checkBoxAutoStartApp->isChecked();
    if (!(autoStart ? CAutoStartEntry::install() : CAutoStartEntry::remove()))
        autoStartFailed = true;

    if (m_logic) {
        QString picture = m_lineEditPicturePath->text();
        QString download = m_lineEditDownloadPath->text();
        picture.replace(QLatin1Char('\\'), QLatin1Char('/'));
        download.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (m_logic->setCapturePath(picture) != 1 || m_logic->setDownloadPath(download) != 1) {
            failed = true;
            FancyMessageBox::showMessage(tr("Failed to save the picture or download path!"));
        }
    }
    CAppSettings::setAutoStream(m_checkBoxAutoSelectStream->isChecked());
    CAppSettings::setShowWizard(m_checkBoxShowWizard->isChecked());
    CAppSettings::setAutoLogin(m_checkBoxAutoLogin->isChecked());
    CAppSettings::setSavePassword(m_checkBoxRememberPassword->isChecked());
    if (m_checkBoxRememberPassword->isChecked()) {
        char hex[256] = {};
        const QString name = FieldText::read(user.Name);
        const QByteArray password = FieldText::read(user.Password).toUtf8(); // a full field has no terminator
        if (encryptPasswordHex(password.constData(), hex, sizeof hex) == 1)
            CAppSettings::setLoginInfo(name, QString::fromLatin1(hex), user.accountKind);
    } else {
        // A password nobody wants remembered is not left in the file.
        CAppSettings::forgetPassword();
    }
    // Has to follow the setters above, as they return nothing here and a failed write shows only
    // in these marks.
    if (CAppSettings::globalWriteFailed() || CAppSettings::userWriteFailed()) {
        failed = true;
        FancyMessageBox::showMessage(tr("Failed to save the settings!"));
    }

    // The autostart toast is the one left standing when only the entry failed.
    if (autoStartFailed && !failed)
        FancyMessageBox::showMessage(tr("The autostart entry %1 could not be written").arg(CAutoStartEntry::path()));
    // Joined only after the autostart message was decided, and before "Success!" is considered, so
    // that text never follows a failed entry.
    failed = failed || autoStartFailed;

    // The list shows the stored language as the item it maps to ("en_US" as English): that item
    // still selected is no change, and the stored name stays as it is.
    const QString language = m_comboBoxLanguage->currentData().toString();
    // Positions are compared, not names: a stored "en_US" and the English item give the same
    // position although their names differ.
    if (m_comboBoxLanguage->currentIndex() == languageIndex(CAppSettings::getLanguage())) {
        if (!failed)
            FancyMessageBox::showMessage(tr("Success!"));
        return;
    }
    CAppSettings::setLanguage(language);
    // 0 is the first button, Yes. With any other answer the language is already stored and waits
    // for the next start.
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                              tr("Do you want to restart this application immediately?"), tr("Yes"), tr("No"))
        != 0)
        return;
    CAppControl::get()->restartApplication();
}

// Log days and alarm rows are stored at once; the other fields change on the page only and need
// onApply to last.
void CSysBaseConfig::onSettingDefault()
{
    m_comboBoxLogRetentionTime->setCurrentIndex(0);
    m_comboBoxAlarmInfoNum->setCurrentIndex(0);
    CAppSettings::setLogSavingDays(kLogDays[0]);
    CAppSettings::setMaxAlarmInfoNum(kAlarmRows[0]);
    if (CSqlLogManager* logs = CSqlLogManager::instance())
        logs->setKeepDays(kLogDays[0]);
    // The program's folders lie under the base folder, which may differ from the program folder.
    const QString folder = CAppPaths::baseFolder() + QStringLiteral("/data/users/") + userName();
    m_lineEditPicturePath->setText(folder + QStringLiteral("/pictures"));
    m_lineEditDownloadPath->setText(folder + QStringLiteral("/downloads"));
    const int chinese = m_comboBoxLanguage->findText(tr("SimpChinese"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Without such an item the first one in the list is selected.
    m_comboBoxLanguage->setCurrentIndex(chinese >= 0 ? chinese : 0);
    // The order does not matter here, because unchecking a box can only make the slots uncheck
    // others.
    for (QCheckBox* box :
         {m_checkBoxAutoCapture, m_checkBoxAutoStartApp, m_checkBoxResumeLastPreviewStatus, m_checkBoxAutoSelectStream,
          m_checkBoxShowWizard, m_checkBoxAutoLogin, m_checkBoxRememberPassword})
        box->setChecked(false);
    // Lies within 30 to 6000, so the field passes onApply when capture is switched on again.
    m_lineEditAutoCapture->setText(QStringLiteral("60"));
}
