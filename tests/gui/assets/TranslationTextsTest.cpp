// The texts an operator reads, taken from the sources as lupdate takes them: none carries a
// misspelling or an internal caption we have met on screen, and the German catalogue has a
// finished text for every one of them that keeps its placeholders. The sources are read afresh,
// so a text added or changed without its German text fails here, not on an operator's screen.

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

struct Message {
    QString context;
    QString source;
    QString translation;
    bool finished = false;
};

// Every <message> of a .ts file; a plural message counts as finished when each form is filled.
QList<Message> readCatalogue(const QString& file, QString* error)
{
    QList<Message> messages;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + file;
        return messages;
    }
    QXmlStreamReader xml(&in);
    QString context;
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            current = Message{context, {}, {}, false};
        } else if (name == QLatin1String("source")) {
            current.source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            current.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            current.finished = type.isEmpty() && !current.translation.trimmed().isEmpty();
            messages << current;
        }
    }
    if (xml.hasError())
        *error = file + QStringLiteral(": ") + xml.errorString();
    return messages;
}

// The shown texts of the program as they stand in the sources today.
QList<Message> sourceTexts(QString* error)
{
    static QList<Message> cached;
    if (!cached.isEmpty())
        return cached;
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("texts.ts"));
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(ORVANE_LUPDATE),
                  {QStringLiteral("-no-obsolete"), QStringLiteral("-locations"), QStringLiteral("none"),
                   QStringLiteral("-extensions"), QStringLiteral("cpp,h,ui"), QStringLiteral("-I"),
                   QStringLiteral(ORVANE_GUI_SOURCES), QStringLiteral(ORVANE_GUI_SOURCES), QStringLiteral("-ts"), out});
    if (!lupdate.waitForFinished(240000) || lupdate.exitCode() != 0) {
        *error = QStringLiteral("lupdate failed: ") + QString::fromLocal8Bit(lupdate.readAll());
        return {};
    }
    cached = readCatalogue(out, error);
    return cached;
}

QSet<QString> placeholders(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("%L?\\d+|%n"));
    QSet<QString> found;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found;
}

} // namespace

TEST(TranslationTexts, NoShownTextCarriesAKnownMisspellingOrInternalCaption)
{
    QString error;
    const QList<Message> texts = sourceTexts(&error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    ASSERT_GT(texts.size(), 1000);
    // Words operators reported, and captions that are names of the code rather than texts.
    const char* const wrong[] = {"DeviceManger", "Unknow ", "Unkown", "affter",     "Wirte",      "Partiton",
                                 "Exteranl",     "Broswe",  "Cameca", "Vdieo",      "Infomation", "infomation",
                                 "Priview",      "Encryp ", "Secene", "Connnected", "Protocal",   "Cofigure",
                                 "Domion",       "rounter", "binded", "compalible", "cann't",     "Edd view",
                                 "Planing",      "RePlan",  "Alarm."};
    for (const Message& text : texts) {
        for (const char* word : wrong)
            EXPECT_FALSE(text.source.contains(QLatin1String(word)))
                << qPrintable(text.context) << ": \"" << qPrintable(text.source) << '"';
        EXPECT_NE(text.source, QStringLiteral("Unknow")) << qPrintable(text.context);
        EXPECT_FALSE(text.source.contains(QStringLiteral("  ")))
            << qPrintable(text.context) << ": \"" << qPrintable(text.source) << "\" has a double blank";
    }
}

TEST(TranslationTexts, GermanHasAFinishedTextForEveryShownTextWithItsPlaceholders)
{
    QString error;
    const QList<Message> texts = sourceTexts(&error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    const QList<Message> german = readCatalogue(QStringLiteral(ORVANE_GUI_SOURCES "/translations/de_DE.ts"), &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);

    QHash<QString, Message> byKey;
    for (const Message& message : german)
        byKey.insert(message.context + QChar(0) + message.source, message);
    int missing = 0;
    for (const Message& text : texts) {
        const auto it = byKey.constFind(text.context + QChar(0) + text.source);
        if (it == byKey.constEnd() || !it->finished) {
            ++missing;
            ADD_FAILURE() << qPrintable(text.context) << ": \"" << qPrintable(text.source) << "\" has no German text";
            continue;
        }
        EXPECT_EQ(placeholders(it->translation), placeholders(text.source))
            << qPrintable(text.context) << ": \"" << qPrintable(text.source) << "\" -> \""
            << qPrintable(it->translation) << '"';
    }
    EXPECT_EQ(missing, 0);
}
