// What each tile of one display area shows, by tile index: the device, channel and stream asked
// for there, whether the library plays it and whether the tile still wants it. It is the one
// record of it: the live pages' models are the ground's (CGlobalData), so the facade writes
// what it asks the library for and the page writes what the library reports, and the tiles
// are their view and are told of every change. A tile's native window handle is only where the
// player draws: it is an attribute of the tile, never the key of an entry here.
#pragma once

#include <QObject>
#include <QVector>

class CLiveLayoutModel : public QObject
{
    Q_OBJECT
public:
    enum State { Idle = 0, Playing = 1 };
    struct Tile {
        int device = 0;
        int channel = 0;
        int stream = 0;
        State state = Idle;
        // Asked to play the channel and not stopped since: the tile is one of the playing
        // windows whether or not the library has opened it yet.
        bool asked = false;
        bool operator==(const Tile& other) const
        {
            return device == other.device && channel == other.channel && stream == other.stream
                && state == other.state && asked == other.asked;
        }
    };

    explicit CLiveLayoutModel(int tiles, QObject* parent = nullptr);

    int tileCount() const { return static_cast<int>(m_tiles.size()); }
    // An index outside the layout reads as an idle tile showing nothing.
    Tile tile(int index) const;
    // The device and channel packed as the tiles' binding; 0 when none is set.
    int binding(int index) const;
    // The first playing tile among the first `tiles` that shows this channel; -1 when none.
    int indexOf(int device, int channel, int tiles) const;

    void setTile(int index, const Tile& tile);
    void setSource(int index, int device, int channel, int stream);
    void setBinding(int index, int binding);
    void setState(int index, State state);
    // Back to an idle tile showing nothing.
    void clear(int index);

    // The tile is asked to play the channel; it keeps its state until the library reports.
    void ask(int index, int device, int channel, int stream);
    // The tile no longer wants what it was asked for (stopped, or its device went). A tile
    // the library plays in keeps showing it until the library reports it closed.
    void release(int index);
    // The library closed the tile's window. A tile asked for a channel keeps it: the close
    // answers a stop made before the ask, and the open follows.
    void closed(int index);

signals:
    void tileChanged(int index);

private:
    bool valid(int index) const { return index >= 0 && index < m_tiles.size(); }

    QVector<Tile> m_tiles;
};
