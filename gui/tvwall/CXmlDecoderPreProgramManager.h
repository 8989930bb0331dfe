// The operator's TV-wall schemes ("pre-programmes"): named layouts of decoders on the wall,
// kept per user in DecoderXml.xml. The store owns every PreProgram and its windows; the
// decoder window, the wall scene and the wall items edit those records in place, and the
// store writes them back when the window asks.
//
// Results are integers: 0 success, -101 no path/text/buffer, -102 file or text unusable or
// buffer too small, -201 no PPRPROGRAM, -401 a number attribute missing, -402 a text
// attribute missing. A failing element ends reading; what was read before it stays.
//
// A file that could not be read whole (negative result, or reading stopped at a nameless
// scheme) is copied to DecoderXml.xml.bak before the first save replaces it, so the schemes
// that were not read are not lost without a trace.
#pragma once

#include <QMutex>
#include <QString>

#include <map>
#include <memory>
#include <vector>

// One decoder placed on the wall. The rectangle is in wall units with right and bottom
// inclusive; the null rectangle (0, 0, -1, -1) marks a record that was never placed.
struct PreProgramWnd {
    int devID = -1;
    QString name;
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    // Computed wide, as the sizes below: the coordinates come from a file and may be anything.
    bool isNullRect() const { return qint64(right) == qint64(left) - 1 && qint64(bottom) == qint64(top) - 1; }
    qint64 width() const { return qint64(right) - left + 1; }
    qint64 height() const { return qint64(bottom) - top + 1; }
};

struct PreProgram {
    int id = 0;
    bool used = false;
    QString name;
    std::vector<std::unique_ptr<PreProgramWnd>> windows;
};

namespace tinyxml2 {
class XMLDocument;
}

class CXmlDecoderPreProgramManager
{
public:
    enum Result {
        Ok = 0,
        NoInput = -101,
        FileFailed = -102,
        NoRoot = -201,
        NoNumber = -401,
        NoText = -402,
    };
    using Map = std::map<int, std::unique_ptr<PreProgram>>;

    CXmlDecoderPreProgramManager();
    virtual ~CXmlDecoderPreProgramManager();
    CXmlDecoderPreProgramManager(const CXmlDecoderPreProgramManager&) = delete;
    CXmlDecoderPreProgramManager& operator=(const CXmlDecoderPreProgramManager&) = delete;

    int loadFile(const QString& path);
    int saveFile();
    PreProgram* addPreProgram(const QString& name);
    bool removePreProgram(int id);
    void clear();

    PreProgram* findPreProgramByName(const QString& name);
    PreProgram* findPreProgramById(int id);
    bool containsPreProgram(const QString& name);

    int loadFromString(const char* text);
    // Prints the store into `buffer`; `used` receives the printed length (without the
    // terminator) also when the buffer is too small, in which case nothing is written.
    int saveToString(char* buffer, int size, int* used);

    int buildDocument(tinyxml2::XMLDocument& doc) const;
    int parseDocument(const tinyxml2::XMLDocument& doc);

    // In ascending id order.
    const Map& preProgrammes() const { return m_map; }
    bool isEmpty() const { return m_map.empty(); }
    int nextId() const { return m_nextId; }
    QString path() const { return m_path; }
    QString lastError() const { return m_lastError; }
    // The backup file the last write made of an incompletely read file; empty when that
    // write made none. Reading it clears it, so the operator is told once.
    QString takeBackupMade();

private:
    int freeId() const;
    // Keeps the next id above every id held.
    void noteTopId();

    QMutex m_mutex;
    QString m_path;
    Map m_map;
    int m_nextId = 1;
    QString m_lastError;
    // The file at m_path was not read whole and has not been backed up yet.
    bool m_needsBackup = false;
    bool m_stoppedAtEmptyName = false;
    QString m_backupMade;
};
