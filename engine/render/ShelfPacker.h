#pragma once

#include <vector>

namespace engine {

// Places rectangles on one square atlas page in shelves: a rectangle goes on the first shelf tall enough
// that it does not waste more than half the shelf's height, else on a new shelf below the others. The
// atlas pages of both renderers place their pictures with it.
class ShelfPacker {
public:
    // Empties the page but for a reserved square of `reserved` texels at its top-left (the white block).
    void reset(int reserved) {
        m_shelves.clear();
        m_shelves.push_back(Shelf{0, reserved, reserved});
        m_nextShelfY = reserved;
    }

    // Where a width × height rectangle goes on a page of `pageSize` texels; false when it does not fit.
    bool allocate(int pageSize, int width, int height, int& x, int& y) {
        for (Shelf& shelf : m_shelves) {
            if (height <= shelf.height && height * 2 >= shelf.height && shelf.x + width <= pageSize) {
                x = shelf.x;
                y = shelf.y;
                shelf.x += width;
                return true;
            }
        }
        if (m_nextShelfY + height > pageSize || width > pageSize)
            return false;
        m_shelves.push_back(Shelf{m_nextShelfY, height, width});
        x = 0;
        y = m_nextShelfY;
        m_nextShelfY += height;
        return true;
    }

private:
    struct Shelf {
        int y = 0;
        int height = 0;
        int x = 0;
    };
    std::vector<Shelf> m_shelves;
    int m_nextShelfY = 0;
};

}  // namespace engine
