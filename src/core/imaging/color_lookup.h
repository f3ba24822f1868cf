// ColorLookup: the nearest-colour grid that maps colours to palette indices.
//
// The colour cube is cut into L × L × L cells (L = 8, 16 or 32). Each cell
// holds the palette entries whose colour falls into it (a repeated colour only
// once, with its lowest index). A lookup compares the colour with the entries
// of its cell. A cell without entries learns its answer from the first colour
// looked up in it, by a scan of every cell, and keeps that one entry: every
// later colour in that cell maps to the same index. This approximation is
// part of the output (reduced pictures depend on it).
//
// Lookups change the grid, so one grid serves one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

class ColorLookup {
public:
    // palette: count entries of 3 bytes (red, green, blue). L other than 8,
    // 16 or 32 is taken as 8.
    ColorLookup(const uint8_t* palette, int count, int cells_per_channel);

    // The index of the nearest entry (squared distance, earlier entries winning
    // ties); 0 when no entry is nearer than 3 × 255².
    uint8_t find(uint8_t red, uint8_t green, uint8_t blue);

    int cellsPerChannel() const { return m_cells; }

private:
    struct Entry {
        uint8_t index, red, green, blue;
    };
    size_t cellOf(uint8_t r, uint8_t g, uint8_t b) const;

    int m_cells;
    int m_shift;
    std::vector<std::vector<Entry>> m_grid;
    std::vector<bool> m_occupied;
};

} // namespace kv
