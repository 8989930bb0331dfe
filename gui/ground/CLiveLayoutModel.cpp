/*
 * Keeps one entry for each tile and changes it by a single path: a method reads a copy with
 * tile(), alters it and hands it to setTile(), which stores it and emits tileChanged. Because
 * setTile() drops unknown indexes and unchanged entries, the other methods need no range check of
 * their own, and a repeated report stays silent. The `asked` flag links requests to reports: ask()
 * sets it, release() takes it away, and closed(), refused() and reconnecting() use it to tell
 * whether the tile still wants its channel.
 */
#include "ground/CLiveLayoutModel.h"

#include "ground/TileBinding.h"

CLiveLayoutModel::CLiveLayoutModel(int tiles, QObject* parent) : QObject(parent), m_tiles(qMax(0, tiles)) {}

CLiveLayoutModel::Tile CLiveLayoutModel::tile(int index) const
{
    return valid(index) ? m_tiles[index] : Tile();
}

int CLiveLayoutModel::binding(int index) const
{
    const Tile entry = tile(index);
    return TileBinding::pack(entry.device, entry.channel);
}

int CLiveLayoutModel::indexOf(int device, int channel, int tiles) const
{
    // Limits the search to tiles that exist; a `tiles` of 0 or below searches none and gives -1.
    const int shown = qMin(tiles, tileCount());
    for (int i = 0; i < shown; ++i) {
        const Tile& entry = m_tiles[i];
        if (entry.state == Playing && entry.device == device && entry.channel == channel)
            return i;
    }
    return -1;
}

void CLiveLayoutModel::setActive(int index)
{
    if ((index != -1 && !valid(index)) || index == m_active)
        return;
    const int previous = m_active;
    // Stored before the signal, so a slot that calls activeIndex() already gets the new tile.
    m_active = index;
    emit activeChanged(previous, index);
}

void CLiveLayoutModel::setTile(int index, const Tile& tile)
{
    if (!valid(index) || m_tiles[index] == tile)
        return;
    m_tiles[index] = tile;
    emit tileChanged(index);
}

void CLiveLayoutModel::setSource(int index, int device, int channel, int stream)
{
    Tile entry = tile(index);
    entry.device = device;
    entry.channel = channel;
    entry.stream = stream;
    setTile(index, entry);
}

void CLiveLayoutModel::setBinding(int index, int binding)
{
    Tile entry = tile(index);
    entry.device = TileBinding::device(binding);
    entry.channel = TileBinding::channel(binding);
    setTile(index, entry);
}

void CLiveLayoutModel::setState(int index, State state)
{
    Tile entry = tile(index);
    entry.state = state;
    setTile(index, entry);
}

void CLiveLayoutModel::clear(int index)
{
    setTile(index, Tile());
}

void CLiveLayoutModel::ask(int index, int device, int channel, int stream)
{
    Tile entry = tile(index);
    entry.device = device;
    entry.channel = channel;
    entry.stream = stream;
    // The refusal of an earlier try stays in the entry until opened() sets it to 0. A tile still
    // playing keeps that state too, and turns to opening only once closed() arrives.
    entry.asked = true;
    // A lost or reconnecting tile asked again is opening like an idle one.
    if (entry.state == Lost || entry.state == Reconnecting)
        entry.state = Idle;
    setTile(index, entry);
}

void CLiveLayoutModel::release(int index)
{
    Tile entry = tile(index);
    // A playing tile only loses its `asked` flag here; the closed() that follows finds it unset
    // and clears the entry.
    if (entry.state != Playing) {
        clear(index);
        return;
    }
    entry.asked = false;
    setTile(index, entry);
}

void CLiveLayoutModel::opened(int index, int device, int channel)
{
    Tile entry = tile(index);
    // Without an ask, the stream in the entry may be left from an earlier use of the tile.
    if (!entry.asked)
        entry.stream = 0;
    entry.device = device;
    entry.channel = channel;
    entry.state = Playing;
    entry.refusal = 0;
    setTile(index, entry);
}

void CLiveLayoutModel::closed(int index)
{
    Tile entry = tile(index);
    if (entry.state == Lost)
        return;
    // Switching a playing tile from channel 1 to 2 shows why the flag decides: release() unsets
    // it, ask() stores channel 2 and sets it again, and the close of channel 1 then leaves an
    // idle, asked tile that looks like opening until opened() comes.
    if (!entry.asked) {
        clear(index);
        return;
    }
    entry.state = Idle;
    setTile(index, entry);
}

void CLiveLayoutModel::lost(int index, int device, int channel, int stream)
{
    // Starts from a fresh entry, so `asked` and any old refusal are gone; the Lost state alone
    // then protects the channel from a later closed().
    Tile entry;
    entry.device = device;
    entry.channel = channel;
    entry.stream = stream;
    entry.state = Lost;
    setTile(index, entry);
}

void CLiveLayoutModel::refused(int index, int device, int channel, int result)
{
    const Tile entry = tile(index);
    if (!entry.asked || entry.device != device || entry.channel != channel) {
        closed(index);
        return;
    }
    // Only the result survives: the channel and the `asked` flag are dropped, leaving an idle tile
    // that can say why.
    Tile refusedTile;
    refusedTile.refusal = result;
    setTile(index, refusedTile);
}

void CLiveLayoutModel::reconnecting(int index, int device, int channel, int reason)
{
    Tile entry = tile(index);
    if (!entry.asked || entry.device != device || entry.channel != channel)
        return;
    entry.state = Reconnecting;
    // Keeps the refusal at 0 or below: a reason of -7 is stored as it is, a positive one as 0.
    entry.refusal = qMin(reason, 0);
    setTile(index, entry);
}

void CLiveLayoutModel::notePictureSize(int index, int width, int height)
{
    if (valid(index))
        emit pictureSizeChanged(index, width, height);
}

void CLiveLayoutModel::noteRecording(int index, bool recording)
{
    if (valid(index))
        emit recordingChanged(index, recording);
}

void CLiveLayoutModel::noteSoundRefused(int index, int result)
{
    if (valid(index) && result < 0)
        emit soundRefused(index, result);
}
