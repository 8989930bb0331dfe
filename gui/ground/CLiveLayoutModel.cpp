#include "ground/CLiveLayoutModel.h"

#include "ground/TileBinding.h"

CLiveLayoutModel::CLiveLayoutModel(int tiles, QObject* parent)
    : QObject(parent)
    , m_tiles(qMax(0, tiles))
{
}

CLiveLayoutModel::Tile CLiveLayoutModel::tile(int index) const { return valid(index) ? m_tiles[index] : Tile(); }

int CLiveLayoutModel::binding(int index) const
{
    const Tile entry = tile(index);
    return TileBinding::pack(entry.device, entry.channel);
}

int CLiveLayoutModel::indexOf(int device, int channel, int tiles) const
{
    const int shown = qMin(tiles, tileCount());
    for (int i = 0; i < shown; ++i) {
        const Tile& entry = m_tiles[i];
        if (entry.state == Playing && entry.device == device && entry.channel == channel)
            return i;
    }
    return -1;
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

void CLiveLayoutModel::clear(int index) { setTile(index, Tile()); }

void CLiveLayoutModel::ask(int index, int device, int channel, int stream)
{
    Tile entry = tile(index);
    entry.device = device;
    entry.channel = channel;
    entry.stream = stream;
    entry.asked = true;
    setTile(index, entry);
}

void CLiveLayoutModel::release(int index)
{
    Tile entry = tile(index);
    if (entry.state == Idle) {
        clear(index);
        return;
    }
    entry.asked = false;
    setTile(index, entry);
}

void CLiveLayoutModel::closed(int index)
{
    Tile entry = tile(index);
    if (!entry.asked) {
        clear(index);
        return;
    }
    entry.state = Idle;
    setTile(index, entry);
}
