// What each tile of one display area shows, by tile index: the device, channel and stream asked
// for there, what the library made of it (opening, playing, lost, refused) and which tile is the
// active one. It is the one record of a tile: the live pages' models are the ground's
// (CGlobalData), the facade marks what it asks the library for and writes what the library
// reports, and the tiles, their menus and the page read it and are told of every change. A
// tile's native window handle is only where the player draws: it is an attribute of the tile,
// never the key of an entry here.
#pragma once

#include <QObject>
#include <QVector>

class CLiveLayoutModel : public QObject
{
    Q_OBJECT
public:
    // What the library does in the tile. A tile asked to play and still idle is opening (see
    // Tile::look); a lost one waits for its device to come back and is reopened then; a
    // reconnecting one lost or could not open its stream while its device is online, and the
    // library opens it again by itself.
    enum State { Idle = 0, Playing = 1, Lost = 2, Opening = 3, Reconnecting = 4 };
    struct Tile {
        int device = 0;
        int channel = 0;
        int stream = 0;
        State state = Idle;
        // Asked to play the channel and not stopped since: the tile is one of the playing
        // windows whether or not the library has opened it yet.
        bool asked = false;
        // The library's result for the last open it refused here (or, reconnecting, for the
        // last try); 0 when none. The tile says why until something plays in it.
        int refusal = 0;
        // What the tile shows: opening while asked and not yet played.
        State look() const { return state == Idle && asked ? Opening : state; }
        bool operator==(const Tile& other) const
        {
            return device == other.device && channel == other.channel && stream == other.stream && state == other.state
                && asked == other.asked && refusal == other.refusal;
        }
    };

    explicit CLiveLayoutModel(int tiles, QObject* parent = nullptr);

    int tileCount() const { return static_cast<int>(m_tiles.size()); }
    // An index outside the layout reads as an idle tile showing nothing.
    Tile tile(int index) const;
    bool isPlaying(int index) const { return tile(index).state == Playing; }
    // The device and channel packed as the tiles' binding; 0 when none is set.
    int binding(int index) const;
    // The first playing tile among the first `tiles` that shows this channel; -1 when none.
    int indexOf(int device, int channel, int tiles) const;

    // The tile the operator works on (the target of a double-click, the PTZ and colour panels);
    // -1 before one is chosen.
    int activeIndex() const { return m_active; }
    // -1 leaves no tile active; another index outside the layout changes nothing.
    void setActive(int index);

    void setTile(int index, const Tile& tile);
    void setSource(int index, int device, int channel, int stream);
    void setBinding(int index, int binding);
    void setState(int index, State state);
    // Back to an idle tile showing nothing.
    void clear(int index);

    // Requests, as the facade makes them.
    // The tile is asked to play the channel; it keeps its state until the library reports.
    void ask(int index, int device, int channel, int stream);
    // The tile no longer wants what it was asked for (stopped, or its device went). A tile
    // the library plays in keeps showing it until the library reports it closed; a lost tile
    // is given up.
    void release(int index);

    // The library's reports.
    // The library plays the channel in the tile, with the stream it was asked for (the main
    // stream where nobody asked: a tour's window).
    void opened(int index, int device, int channel);
    // The library closed the tile's window. A tile asked for a channel keeps it: the close
    // answers a stop made before the ask, and the open follows. A lost tile stays lost.
    void closed(int index);
    // The tile's device was lost while it played there: it keeps the channel and stream to
    // reopen when the device comes back, and is no longer one of the playing windows.
    void lost(int index, int device, int channel, int stream);
    // The library refused to open the channel in the tile (`result` < 0). A refusal about a
    // channel the tile no longer asks for is a plain close.
    void refused(int index, int device, int channel, int result);
    // The library could not open the tile's stream and tries again by itself (`reason` < 0 why
    // the last try failed; 0 when it gave none). The tile stays asked for the channel; a report
    // about a channel it no longer asks for changes nothing.
    void reconnecting(int index, int device, int channel, int reason);

    // Window reports that are no state of the tile, passed to whoever shows the tile.
    void notePictureSize(int index, int width, int height);
    void noteRecording(int index, bool recording);
    // The sound of the tile was asked for and refused (`result` < 0, e.g. its audio format
    // cannot be played): the tile's sound is off.
    void noteSoundRefused(int index, int result);

signals:
    void tileChanged(int index);
    // `previous` is -1 when no tile was active.
    void activeChanged(int previous, int current);
    void pictureSizeChanged(int index, int width, int height);
    void recordingChanged(int index, bool recording);
    void soundRefused(int index, int result);

private:
    bool valid(int index) const { return index >= 0 && index < m_tiles.size(); }

    QVector<Tile> m_tiles;
    int m_active = -1;
};
