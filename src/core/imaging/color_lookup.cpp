/*
 * Files palette entries by the top bits of each channel, so a lookup in an occupied cell measures
 * only that cell's entries. The constructor fills m_grid and m_occupied together, and find adds to
 * both when a colour lands in an empty cell, so the order of lookups can change later answers.
 */
#include "core/imaging/color_lookup.h"

namespace kv {

namespace {

// The squared distance from black to white, 195075. Only smaller distances win, so a lone black
// entry does not match white.
constexpr int kFar = 3 * 255 * 255;

int distance(int r0, int g0, int b0, int r1, int g1, int b1)
{
    return (r0 - r1) * (r0 - r1) + (g0 - g1) * (g0 - g1) + (b0 - b1) * (b0 - b1);
}

} // namespace

ColorLookup::ColorLookup(const uint8_t* palette, int count, int cells_per_channel)
{
    m_cells = (cells_per_channel == 16 || cells_per_channel == 32) ? cells_per_channel : 8;
    m_shift = m_cells == 8 ? 5 : m_cells == 16 ? 4 : 3;
    m_grid.resize(size_t(m_cells) * m_cells * m_cells);
    m_occupied.assign(m_grid.size(), false);
    for (int i = 0; i < count && i < 256; ++i) {
        const uint8_t* e = palette + size_t(i) * 3;
        auto& cell = m_grid[cellOf(e[0], e[1], e[2])];
        bool present = false;
        for (const Entry& x : cell)
            present = present || (x.red == e[0] && x.green == e[1] && x.blue == e[2]);
        if (!present)
            cell.push_back({ uint8_t(i), e[0], e[1], e[2] });
        m_occupied[cellOf(e[0], e[1], e[2])] = true;
    }
}

size_t ColorLookup::cellOf(uint8_t r, uint8_t g, uint8_t b) const
{
    // With 8 cells, (255, 0, 32) shifts to 7, 0, 1 and gives (7 * 8 + 0) * 8 + 1 = 449.
    return (size_t(r >> m_shift) * m_cells + size_t(g >> m_shift)) * m_cells + size_t(b >> m_shift);
}

uint8_t ColorLookup::find(uint8_t r, uint8_t g, uint8_t b)
{
    const size_t c = cellOf(r, g, b);
    if (m_occupied[c]) {
        int best = kFar;
        uint8_t index = 0;
        for (const Entry& e : m_grid[c]) {
            int d = distance(r, g, b, e.red, e.green, e.blue);
            if (d < best) {
                best = d;
                index = e.index;
            }
        }
        return index;
    }
    int best = kFar;
    const Entry* winner = nullptr;
    for (const auto& cell : m_grid)
        for (const Entry& e : cell) {
            int d = distance(r, g, b, e.red, e.green, e.blue);
            if (d < best) {
                best = d;
                winner = &e;
            }
        }
    if (!winner)
        return 0;
    // The entry keeps its palette colour, not the one looked up, so later scans measure true
    // distances.
    const Entry copy = *winner;
    m_grid[c].push_back(copy);
    m_occupied[c] = true;
    return copy.index;
}

} // namespace kv
