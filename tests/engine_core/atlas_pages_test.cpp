// Atlas pages: where pictures are placed, what a released picture gives back, packing again.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/render/AtlasPages.h"
#include "engine/services/Texture2D.h"

using engine::AtlasPages;
using engine::RefPtr;
using engine::Texture2D;

namespace {

// Every call builds a new pixel buffer, so two pictures of equal size and shade are still two
// pictures to the atlas, which tells them apart by buffer. The shade fills all four bytes of each
// texel.
RefPtr<Texture2D> picture(int width, int height, uint8_t shade = 7) {
    return Texture2D::createWithPixels(width, height,
                                       std::vector<uint8_t>(size_t(width) * size_t(height) * 4, shade));
}

// Bounds are half open: x1 and y1 are the first texel past the border.
struct Box {
    int page, x0, y0, x1, y1;  // with the border
};

// A Place gives the picture's own corner and size without the border, so the box grows by the
// border on all four sides. With a border of 1, a 10 x 10 picture at (5, 5) covers 4 to 16 both
// ways.
Box boxOf(const AtlasPages::Place& p) {
    const int b = AtlasPages::kBorder;
    return {p.page, p.x - b, p.y - b, p.x + p.width + b, p.y + p.height + b};
}

// The comparisons are strict because boxes may touch: one ending at x = 12 and one starting at x =
// 12 share no texel. Boxes on different pages never overlap.
bool overlap(const Box& a, const Box& b) {
    return a.page == b.page && a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

}  // namespace

TEST(AtlasPages, PlacesEveryPictureInsideAPageApartFromTheOthersAndTheWhiteBlock) {
    AtlasPages atlas(256);
    // The sizes probe the edges of a 256 page: 254 wide takes the full 256 with its border, and
    // 250 high takes 252. The last two force a second page, as shown below.
    const int sizes[][2] = {{10, 10}, {100, 20}, {254, 4},   {3, 250},
                            {64, 64}, {1, 1},    {200, 120}, {120, 200}};
    // Holds the textures to the end of the test, so the first one is still live when it is asked
    // for again.
    std::vector<RefPtr<Texture2D>> pictures;
    std::vector<Box> boxes;
    const Box white{0, 0, 0, AtlasPages::kWhiteBlock, AtlasPages::kWhiteBlock};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        pictures.push_back(picture(size[0], size[1]));
        bool placedNow = false;
        const AtlasPages::Place* place = atlas.placeFor(*pictures.back(), placedNow);
        // Stops the test here, because the lines below read through the pointer.
        ASSERT_NE(place, nullptr);
        EXPECT_TRUE(placedNow);
        EXPECT_EQ(place->width, size[0]);
        EXPECT_EQ(place->height, size[1]);
        const Box box = boxOf(*place);
        EXPECT_GE(box.x0, 0);
        EXPECT_GE(box.y0, 0);
        EXPECT_LE(box.x1, 256);
        EXPECT_LE(box.y1, 256);
        // The white block is tested on whichever page the picture landed on, not just on page 0,
        // so the rule is that no page may give those texels to a picture.
        EXPECT_FALSE(overlap(box, Box{box.page, white.x0, white.y0, white.x1, white.y1}));
        for (const Box& other : boxes)
            EXPECT_FALSE(overlap(box, other));
        boxes.push_back(box);
    }
    // Area alone would allow one page, but 200 x 120 and 120 x 200 cannot share it: with borders
    // they need 202 + 122 = 324 side by side, and the same when stacked, against 256.
    EXPECT_GE(atlas.pageCount(), 2u);
    // Asked again, the same place, not placed anew.
    bool placedNow = true;
    // The flag starts as true, so a lookup that forgot to clear it would fail here.
    const AtlasPages::Place* again = atlas.placeFor(*pictures.front(), placedNow);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(placedNow);
    // The stored box begins one border before the picture, so the border is added back to get the
    // picture's x.
    EXPECT_EQ(again->x, boxes.front().x0 + AtlasPages::kBorder);
}

TEST(AtlasPages, PicturesSharingPixelsShareAPlaceAndOnesTooBigForAPageStayOut) {
    AtlasPages atlas(128);
    auto first = picture(20, 20);
    // Another texture over the very same pixel buffer.
    RefPtr<Texture2D> twin(Texture2D::newWithPixels(20, 20, std::vector<uint8_t>(20 * 20 * 4)));
    bool placedNow = false;
    const AtlasPages::Place* a = atlas.placeFor(*first, placedNow);
    ASSERT_NE(a, nullptr);
    // A copy, because the pointer is not relied on once placeFor has been called again.
    const AtlasPages::Place placeOfFirst = *a;
    // Same size as the first but with a separate buffer of zeros, so it counts as a second picture
    // and leaves the first one's place alone.
    EXPECT_NE(atlas.placeFor(*twin, placedNow), nullptr);
    EXPECT_TRUE(placedNow);  // its own buffer: its own place
    EXPECT_EQ(atlas.pictureCount(), 2u);
    EXPECT_EQ(atlas.placeFor(*first, placedNow)->x, placeOfFirst.x);

    // Each size breaks a limit of a 128 page. 127 wide needs 129 with its border. 125 high needs
    // 127, which leaves no room for the white block. 500 is too wide by far. fits and placeFor
    // must agree on all three.
    for (const auto& size : {std::pair{127, 10}, std::pair{10, 125}, std::pair{500, 1}}) {
        auto big = picture(size.first, size.second);
        EXPECT_FALSE(atlas.fits(size.first, size.second)) << size.first << "x" << size.second;
        EXPECT_EQ(atlas.placeFor(*big, placedNow), nullptr) << size.first << "x" << size.second;
    }
    // 126 + 2 fills the width of 128 exactly, and 122 + 2 = 124 leaves 4 rows at the white block's
    // side.
    EXPECT_TRUE(atlas.fits(126, 122));
    // The picture is a temporary that dies at the end of this statement, so the result is only
    // compared with null and never read.
    EXPECT_EQ(atlas.placeFor(*picture(126, 122), placedNow) != nullptr, true);  // the largest that fits
}

TEST(AtlasPages, TheFirstPageOpensAtItsFirstSizeBeforeAnyPictureAndOnlyOnce) {
    // The first argument is the full page side, the second the side at which the first page opens.
    AtlasPages atlas(256, 64);
    EXPECT_EQ(atlas.pageCount(), 0u);
    atlas.openFirstPage();
    ASSERT_EQ(atlas.pageCount(), 1u);
    EXPECT_EQ(atlas.pageSize(0), 64);
    EXPECT_EQ(atlas.livePictures(0), 0u);
    // The coordinate is a fraction of the page side: 2 texels into 64 gives 0.03125. It therefore
    // depends on the page's current size.
    EXPECT_FLOAT_EQ(atlas.whiteTexel(0), 2.0f / 64);
    // The first picture goes on it; opening again changes nothing.
    auto first = picture(20, 20);
    bool placedNow = false;
    const AtlasPages::Place* place = atlas.placeFor(*first, placedNow);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->page, 0);
    // Copied so the place can be compared after openFirstPage has run a second time.
    const AtlasPages::Place kept = *place;
    atlas.openFirstPage();
    EXPECT_EQ(atlas.pageCount(), 1u);
    EXPECT_EQ(atlas.livePictures(0), 1u);
    EXPECT_EQ(atlas.placeFor(*first, placedNow)->x, kept.x);
    EXPECT_FALSE(placedNow);
}

TEST(AtlasPages, AReleasedPictureGivesItsPlaceBackAtTheSweep) {
    AtlasPages atlas(128);
    // Each nearly fills a page.
    auto released = picture(120, 120);
    auto kept = picture(120, 120);
    auto alsoKept = picture(120, 120);
    bool placedNow = false;
    const AtlasPages::Place* place = atlas.placeFor(*released, placedNow);
    ASSERT_NE(place, nullptr);
    // Remembered by value, since the sweep below drops this place.
    const int page = place->page;
    ASSERT_NE(atlas.placeFor(*kept, placedNow), nullptr);
    ASSERT_NE(atlas.placeFor(*alsoKept, placedNow), nullptr);
    // With borders each picture is 122 on a side, and two would need 244 of the 128 available, so
    // each opens a page.
    ASSERT_EQ(atlas.pageCount(), 3u);
    // This was the only reference the test held. The atlas does not keep the texture in use, but
    // it goes on counting the picture until sweep looks for dead ones.
    released = nullptr;
    EXPECT_EQ(atlas.pictureCount(), 3u);  // not before the sweep
    int uploads = 0;
    // Sweep calls this for each picture it moves, so a count of zero proves that nothing was
    // moved.
    const auto count = [&uploads](const AtlasPages::Pixels&, const AtlasPages::Place&) { ++uploads; };
    EXPECT_FALSE(atlas.sweep(count));  // two pages of three still full: no packing
    EXPECT_EQ(atlas.pictureCount(), 2u);
    EXPECT_EQ(atlas.livePictures(size_t(page)), 0u);
    // The emptied page takes the next picture; no page is opened.
    auto next = picture(120, 120);
    const AtlasPages::Place* again = atlas.placeFor(*next, placedNow);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->page, page);
    EXPECT_EQ(atlas.pageCount(), 3u);
    EXPECT_EQ(uploads, 0);
    // Once all are gone, the pages are given back.
    kept = alsoKept = next = nullptr;
    // The return value is ignored: with no live pictures only the resulting counts matter. One
    // page may stay open for reuse.
    atlas.sweep(count);
    EXPECT_EQ(atlas.pictureCount(), 0u);
    EXPECT_LE(atlas.pageCount(), 1u);
    EXPECT_EQ(uploads, 0);
}

TEST(AtlasPages, MostlyDeadPagesArePackedAgainAndEveryLivePictureIsUploadedAtItsNewPlace) {
    AtlasPages atlas(128);
    std::vector<RefPtr<Texture2D>> pictures;
    bool placedNow = false;
    for (int i = 0; i < 40; ++i) {
        pictures.push_back(picture(40, 40, uint8_t(i)));
        ASSERT_NE(atlas.placeFor(*pictures.back(), placedNow), nullptr);
    }
    const size_t pagesBefore = atlas.pageCount();
    // A bordered picture is 42 on a side, so at most 3 x 3 = 9 fit on a 128 page, and 40 pictures
    // need at least 5 pages.
    ASSERT_GE(pagesBefore, 5u);
    // Keep one picture in four, spread over the pages.
    std::vector<RefPtr<Texture2D>> kept;
    for (size_t i = 0; i < pictures.size(); i += 4)
        kept.push_back(pictures[i]);
    // Drops the last reference to thirty pictures. The ten at indices 0, 4, up to 36 stay alive
    // through kept, few enough for two pages.
    pictures.clear();
    std::vector<std::pair<const void*, AtlasPages::Place>> uploaded;
    const bool repacked =
        atlas.sweep([&uploaded](const AtlasPages::Pixels& pixels, const AtlasPages::Place& p) {
            uploaded.emplace_back(pixels.get(), p);
        });
    EXPECT_TRUE(repacked);
    EXPECT_LT(atlas.pageCount(), pagesBefore);
    // One upload for each survivor: none skipped, none sent twice, and no dead picture among them.
    ASSERT_EQ(uploaded.size(), kept.size());
    for (const auto& texture : kept) {
        const AtlasPages::Place* now = atlas.placeFor(*texture, placedNow);
        ASSERT_NE(now, nullptr);
        // Packing has already placed the picture, so asking for it is a plain lookup.
        EXPECT_FALSE(placedNow);
        bool found = false;
        // Matches buffer address and position together. An upload to any other spot than the one
        // placeFor now reports would draw the wrong texels.
        for (const auto& [key, place] : uploaded)
            found = found || (key == texture->pixels().get() && place.page == now->page &&
                              place.x == now->x && place.y == now->y);
        EXPECT_TRUE(found);
    }
}

TEST(AtlasPages, ABorderedPictureRepeatsItsEdgeTexels) {
    static_assert(AtlasPages::kBorder == 1, "the table below is for a border of one texel");
    // 2 x 2: a b / c d.
    const std::vector<uint8_t> rgba = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
    const int side = 2 + 2 * AtlasPages::kBorder;
    // What the rectangles handed over paint on a page, the picture's corner at (1, 1); 0 where none did,
    // 9 where two did.
    std::vector<uint8_t> out(size_t(side * side * 4), 0);
    std::vector<uint8_t> scratch;
    AtlasPages::uploadBordered(
        rgba.data(), 2, 2, scratch, [&](int x, int y, int w, int h, const uint8_t* texels) {
            for (int row = 0; row < h; ++row)
                for (int column = 0; column < w; ++column) {
                    // Rectangles come in the picture's own coordinates, where the border lies at
                    // -1, so adding 1 moves them onto the 4 x 4 page. Only the first byte of a
                    // texel is looked at, as all four are equal. Zero marks an unpainted texel,
                    // which is why the picture's values start at 1.
                    uint8_t* target = &out[size_t((y + 1 + row) * side + (x + 1 + column)) * 4];
                    *target = *target ? 9 : texels[size_t(row * w + column) * 4];
                }
        });
    // Each source texel fills a 2 x 2 block: its own spot, its neighbours along two edges, and the
    // corner.
    const uint8_t expected[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            EXPECT_EQ(out[size_t(y * side + x) * 4], expected[y][x]) << x << "," << y;
}

TEST(AtlasPages, ASmallFirstPageDoublesKeepingItsPlacesBeforeASecondPageOpens) {
    AtlasPages atlas(256, 64);
    EXPECT_EQ(atlas.pageSize(), 256);
    bool placedNow = false;
    auto small = picture(20, 20);
    const AtlasPages::Place first = *atlas.placeFor(*small, placedNow);
    EXPECT_EQ(atlas.pageSize(0), 64);
    // Each picture below needs the page to grow (or, the last, a page of its own).
    const struct {
        int width, height;
        int sideAfter;  // of the first page
        // With borders, 102 wide outgrows 64 and needs 128, and 152 high outgrows 128 and needs
        // 256. The last takes 252 x 202, leaving 4 columns and 54 rows, too few for the 62 x 152
        // box already there, so it gets a second page.
        size_t pages;
        int placedOnPage;
    } steps[] = {{100, 10, 128, 1, 0}, {60, 150, 256, 1, 0}, {250, 200, 256, 2, 1}};
    std::vector<RefPtr<Texture2D>> kept{small};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.width) + "x" + std::to_string(step.height));
        kept.push_back(picture(step.width, step.height));
        const AtlasPages::Place* place = atlas.placeFor(*kept.back(), placedNow);
        ASSERT_NE(place, nullptr);
        EXPECT_TRUE(placedNow);
        EXPECT_EQ(place->page, step.placedOnPage);
        // Measured against the page's present side rather than the full 256, so a place outside a
        // page that has not grown yet is caught.
        EXPECT_LE(place->x + place->width + AtlasPages::kBorder, atlas.pageSize(size_t(place->page)));
        EXPECT_LE(place->y + place->height + AtlasPages::kBorder, atlas.pageSize(size_t(place->page)));
        EXPECT_EQ(atlas.pageSize(0), step.sideAfter);
        EXPECT_EQ(atlas.pageCount(), step.pages);
        // The second page opens at the full side at once; only the first starts small.
        EXPECT_EQ(atlas.pageSize(atlas.pageCount() - 1), step.pages > 1 ? 256 : step.sideAfter);
        // The first picture has not moved.
        const AtlasPages::Place* again = atlas.placeFor(*small, placedNow);
        EXPECT_FALSE(placedNow);
        EXPECT_EQ(again->x, first.x);
        EXPECT_EQ(again->y, first.y);
        // The white block stays at the same texels while the page grows, so its fraction halves
        // with each doubling: 2/64, 2/128, 2/256. A value stored before growth would be stale.
        EXPECT_FLOAT_EQ(atlas.whiteTexel(0), 2.0f / float(step.sideAfter));
    }
    // A grown page is filled again from every live picture on it, and only those.
    kept[1] = nullptr;
    std::vector<const void*> uploaded;
    // No sweep has run since the 100 x 10 picture was dropped, so uploadPage itself has to pass
    // over the dead entry. The 250 x 200 picture is absent because it lives on page 1.
    atlas.uploadPage(0, [&uploaded](const AtlasPages::Pixels& pixels, const AtlasPages::Place& p) {
        EXPECT_EQ(p.page, 0);
        uploaded.push_back(pixels.get());
    });
    // Both lists are sorted because the order of uploads is not part of the rule.
    std::sort(uploaded.begin(), uploaded.end());
    std::vector<const void*> expected{kept[0]->pixels().get(), kept[2]->pixels().get()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(uploaded, expected);
}
