// pelkdemo: starts the client library, prints what it reports and shuts it down.
//
// The data folder, ErrorLog/ and config.ini live in the base folder: the environment
// variable ORVANE_HOME when set, otherwise the folder of this program.

#include "api/PelkClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<int> g_events{0};

void OnEvent(int type, int kind, int a, int b, int c, intptr_t, intptr_t, int d, void*)
{
    g_events.fetch_add(1);
    std::printf("event (%d, %d): %d %d %d, %d\n", type, kind, a, b, c, d);
}

QString BaseFolder()
{
    const QString home = qEnvironmentVariable("ORVANE_HOME");
    return QDir::cleanPath(QDir(home.isEmpty() ? QCoreApplication::applicationDirPath() : home).absolutePath());
}

// The newest error-log file of this run: the library names each after its start time.
QString NewestErrorLog()
{
    const QDir folder(BaseFolder() + QStringLiteral("/ErrorLog"));
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("Orvane_Error_Log_*.txt")}, QDir::Files,
                                                     QDir::Name | QDir::Reversed);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

QString BitList(int mask)
{
    QStringList bits;
    for (int bit = 0; bit < 31; ++bit) {
        if (mask & (1 << bit))
            bits << QString::number(bit);
    }
    return bits.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    if (Pelk_Client_Init(0, &OnEvent, nullptr, 0) != 0) {
        std::fprintf(stderr, "PelkClient did not start\n");
        return 1;
    }
    std::printf("PelkClient started (base folder %s)\n", qPrintable(BaseFolder()));

    const int vendors = Pelk_Client_GetVendorCap();
    const int platform = Pelk_Client_GetPlatformCap();
    std::printf("Vendor capabilities: %d (device vendor codes %s)\n", vendors, qPrintable(BitList(vendors)));
    std::printf("Platform capabilities: %d (%s%s%s)\n", platform, (platform & 1) ? "local login" : "",
                (platform & 3) == 3 ? ", " : "", (platform & 2) ? "cloud login" : "");

    Pelk_Client_UnInit();

    const QString log = NewestErrorLog();
    std::printf("Error log: %s\n", log.isEmpty() ? "(none written)" : qPrintable(QDir::toNativeSeparators(log)));
    std::printf("PelkClient stopped\n");
    return 0;
}
