#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string>

// A temporary folder with small helpers to write and read back the side files under test.
class XmlTestFolder
{
public:
    std::string Path(const char* name) const { return (m_dir.path() + "/" + name).toStdString(); }

    std::string Write(const char* name, const QByteArray& content) const
    {
        const std::string path = Path(name);
        QFile file(QString::fromStdString(path));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(content);
        }
        return path;
    }

    static QByteArray Read(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};

// Bodies that no XML reader may accept, each must leave the model and the file as they were.
inline const char* const kMalformedXml[] = {
    "",
    "<",
    "<?xml version=\"1.0\"?><AlarmLink><AlarmDevice DevID=\"1\"",
    "<a><b></a></b>",
    "\xff\xfe\x00<garbage",
    "<root attr=\"unterminated></root>",
};
