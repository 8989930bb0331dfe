// The small dialog in which the operator confirms the picture of a new map and names it. It only
// collects and checks the two texts; the receiver of addMap copies the picture and makes the map.
#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

class CEditMapSources : public QDialog
{
    Q_OBJECT
public:
    explicit CEditMapSources(QWidget* parent = nullptr);

    void setPicturePath(const QString& path);

    // The picture file dialog every place that adds a map runs; a test answers it instead.
    using PictureChooser = std::function<QString(QWidget* parent)>;
    static QString choosePicture(QWidget* parent);
    static void setPictureChooser(PictureChooser chooser);

signals:
    void addMap(QString path, QString name);

private slots:
    void on_ok_clicked();
    void on_cancel_clicked();
    void on_browse_clicked();

private:
    QLineEdit* m_filepath = nullptr;
    QLineEdit* m_mapName = nullptr;
    QString m_path;
    QString m_name;
};
