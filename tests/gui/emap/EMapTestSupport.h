// What the map tests share: a map document over a file written from text in a throw-away user
// folder, pictures made with QImage, and the items of a scene.
#pragma once

#include "emap/CMapDocument.h"
#include "emap/CMapLabelItem.h"
#include "emap/CMapScene.h"

#include <QDir>
#include <QFile>
#include <QGraphicsItem>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

class MapFolder
{
public:
    MapFolder()
    {
        QDir().mkpath(maps());
        QDir().mkpath(pictures());
    }

    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    QString maps() const { return m_dir.path() + QStringLiteral("/user/maps"); }
    QString pictures() const { return m_dir.path() + QStringLiteral("/pictures"); }
    QString mapFile() const { return m_dir.path() + QStringLiteral("/user/map.xml"); }

    // A picture of the given size; `inMaps` puts it where the map's own copies lie.
    QString picture(const QString& name, int width = 800, int height = 600, bool inMaps = false) const
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(90, 120, 90));
        const QString path = (inMaps ? maps() : pictures()) + QLatin1Char('/') + name;
        image.save(path, "PNG");
        return path;
    }

    // Writes `xml` as map.xml (with %MAPS% standing for the maps folder) and loads it.
    std::unique_ptr<CMapDocument> document(QString xml) const
    {
        xml.replace(QStringLiteral("%MAPS%"), maps());
        QFile file(mapFile());
        if (file.open(QIODevice::WriteOnly))
            file.write(xml.toUtf8());
        file.close();
        auto doc = std::make_unique<CMapDocument>(mapFile(), maps());
        doc->load();
        return doc;
    }

private:
    QTemporaryDir m_dir;
};

inline QList<CMapLabelItem*> LabelItems(const QGraphicsScene& scene)
{
    QList<CMapLabelItem*> labels;
    for (QGraphicsItem* item : scene.items())
        if (auto* label = dynamic_cast<CMapLabelItem*>(item))
            labels.append(label);
    return labels;
}

inline int ChildCount(const tinyxml2::XMLElement* element, const char* name = nullptr)
{
    int count = 0;
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(name); child;
         child = child->NextSiblingElement(name))
        ++count;
    return count;
}
