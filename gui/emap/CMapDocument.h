// The operator's map file in memory: map.xml (the maps, the cameras and sub-map links placed on
// them, the counter of map ids) and the folder maps/ beside it that holds the picture copies.
// Scenes and items keep pointers to the elements of this document and change them in place;
// whoever holds the document writes it back with save().
//
// A file that exists but lacks what every change needs (a root, its Maps element, NextMap's id)
// is "damaged": it is shown as far as it goes, nothing is added to it and it is never written,
// so a hand-edited file the program does not understand is never overwritten. A link, or
// anything else that is not a regular file, at the file's path is neither read nor written: what
// it leads to may be anybody's file.
#pragma once

#include <QPoint>
#include <QString>

#include <tinyxml2.h>

#include <memory>

class CMapDocument
{
public:
    // Why a document takes no changes: the file does not parse as a map file (or is too large
    // for one), is a link, is a folder, pipe or device, or cannot be opened.
    enum class State { Usable, Damaged, Link, NotRegular, Unreadable };
    enum class AddResult { Added, Damaged, BadName, NoParent, CopyFailed, SaveFailed };

    // `mapFile` is the path of map.xml, `pictureFolder` the folder of the picture copies.
    CMapDocument(const QString& mapFile, const QString& pictureFolder);
    ~CMapDocument();
    CMapDocument(const CMapDocument&) = delete;
    CMapDocument& operator=(const CMapDocument&) = delete;

    // Reads the file; a missing or zero-byte file is replaced by the default one first. A link
    // at the path is not followed. Returns the state (also available afterwards through
    // state()).
    State load();
    // Parses bytes as the file's content without touching any file (a zero-byte text gives the
    // default document).
    State loadFromBytes(const QByteArray& bytes);

    State state() const { return m_state; }
    bool isUsable() const { return m_state == State::Usable; }
    QString filePath() const { return m_file; }
    QString pictureFolder() const { return m_folder; }

    tinyxml2::XMLDocument* xml() { return m_doc.get(); }
    // The Maps element, or null when the document has none.
    tinyxml2::XMLElement* maps() const { return m_maps; }
    // The top-level Map element of that id, or null.
    tinyxml2::XMLElement* findTopMap(const QString& id) const;

    // Writes the whole document through a temporary file renamed over map.xml; refused (false)
    // for a damaged document.
    bool save();

    // Adds a map: copies `source` into the picture folder as <name><suffix> (never over an
    // existing file), appends a Map element (top-level when `parentId` is empty, else inside the
    // top-level map of that id), advances NextMap and saves. `formatSuffix` is the picture
    // format Qt reads from the source, used when the source's name has no ".". Nothing is
    // copied or changed unless everything else can be done. `created` receives the element.
    AddResult addMap(const QString& parentId, const QString& source, const QString& name, QPoint pos,
                     const QString& formatSuffix, tinyxml2::XMLElement** created = nullptr);

    // Deletes every camera of `device` from every map (of any channel, whatever the device
    // reports now); returns how many went. The caller saves.
    int removeCamerasOf(int device);
    // The same on the file: loads it when it exists, and saves it when a camera went. A missing
    // or damaged file stays as it is.
    static bool removeCamerasFromFile(const QString& mapFile, const QString& pictureFolder, int device);

    // Deletes a picture file named by an element's image attribute, only when it lies in the
    // picture folder; a picture elsewhere is the operator's own file and stays.
    bool removePicture(const char* image) const;
    bool isInPictureFolder(const QString& path) const;

    // A name that can be one file name in the picture folder.
    static bool isValidMapName(const QString& name);
    // The path a picture attribute names when it is a regular file, else empty (a folder, a FIFO
    // or a device is never opened).
    static QString readablePicture(const char* image);

    // "x:y" as stored: split at the first ':', each half a base-10 integer (0 when it is not one
    // or lies outside int); without ':' both take the value of the whole text; null gives (0, 0).
    static QPoint parsePos(const char* text);
    static QByteArray formatPos(QPoint pos);
    // A camera id "<device>_<channel>", both plain decimal digits that fit an int.
    static bool parseCameraId(const QString& id, int* device, int* channel);
    static QString text(const tinyxml2::XMLElement* element, const char* attribute);
    // Removes an element from its parent (or just deletes a lone one).
    static void deleteElement(tinyxml2::XMLElement* element);

private:
    State parse(const QByteArray& bytes);
    bool writeBytes(const QByteArray& bytes);
    bool idInUse(const QString& id) const;

    QString m_file;
    QString m_folder;
    std::unique_ptr<tinyxml2::XMLDocument> m_doc;
    tinyxml2::XMLElement* m_maps = nullptr;
    tinyxml2::XMLElement* m_nextMap = nullptr;
    State m_state = State::Damaged;
};
