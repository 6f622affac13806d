// The default pictures fit the pack: the pack tool keeps every pixel of them, their shapes are the
// layout's, no transparent value 1 appears anywhere, none is far plainer than the room it has,
// and every call draws the same pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "art/art.h"
#include "art/draw.h"
#include "pack/packer.h"
#include "store/pack_layout.h"

namespace zarno {
namespace {

using art::Picture;

TEST(ArtPictures, ThePackKeepsEveryPixelOfEveryResource) {
    const pack::Built built = pack::buildPack(pack::artSources());
    ASSERT_EQ(built.report.size(), PackLayout.size());
    for (size_t i = 0; i < PackLayout.size(); ++i)
        EXPECT_EQ(built.report[i], std::string(PackLayout[i].name) + ": 0 pixels changed");
}

TEST(ArtPictures, ShapesAreTheLayoutsAndNoPixelIsTheTransparentValue) {
    const pack::Sources sources = pack::artSources();
    for (size_t i = 0; i < PackLayout.size(); ++i) {
        const ResourceLayout& layout = PackLayout[i];
        for (const Picture& p : sources.pictures[i]) {
            ASSERT_EQ(p.width, layout.width) << layout.name;
            ASSERT_EQ(p.height, layout.height) << layout.name;
            ASSERT_EQ(p.pixels.size(), size_t(p.width) * p.height) << layout.name;
            for (size_t k = 0; k < p.pixels.size(); ++k) ASSERT_NE(p.pixels[k], 1) << layout.name << " pixel " << k;
        }
    }
}

// A picture far plainer than its packed length allows wastes the pack's room; each delta frame
// really moves something.
TEST(ArtPictures, EveryPictureUsesMuchOfItsRoom) {
    const pack::Sources sources = pack::artSources();
    for (size_t i = 0; i < PackLayout.size(); ++i) {
        const ResourceLayout& layout = PackLayout[i];
        const std::vector<Picture>& pictures = sources.pictures[i];
        const auto records = animationFrames(Resource(i));
        const size_t room = records.empty() ? layout.packed : records[0].length;
        EXPECT_GE(art::tokenSize(pictures[0].pixels.data(), layout.decoded) * 100, room * 60) << layout.name;
        size_t deltas = 0;
        for (size_t k = 1; k < pictures.size(); ++k) {
            const size_t size =
                art::deltaTokenSize(pictures[k - 1].pixels.data(), pictures[k].pixels.data(), layout.decoded);
            EXPECT_GT(size, 2 * (layout.decoded / 63 + 1)) << layout.name << " delta " << k << " changes nothing";
            deltas += size;
        }
        if (!records.empty()) {
            EXPECT_GE(deltas * 100, (layout.packed - room) * 60) << layout.name;
        }
    }
}

TEST(ArtPictures, TheZoomsEndOnLitPoints) {
    // the wide picture's zoom ends on rows 106 to 109 and columns 62 to 67: a lit window with
    // something standing in it
    const Picture wide = art::widePicture();
    int lit = 0, dark = 0;
    for (int y = 106; y <= 109; ++y)
        for (int x = 62; x <= 67; ++x) (wide.pixels[size_t(y) * wide.width + x] >= 200 ? lit : dark) += 1;
    EXPECT_GE(lit, 8);
    EXPECT_GE(dark, 2);
    // the second animation's last frame is lit at the point the zoom closes in on
    EXPECT_GE(art::secondAnimation().back().pixels[64 * 160 + 64], 200);
}

TEST(ArtPictures, EveryCallDrawsTheSamePixels) {
    EXPECT_EQ(art::openingPicture().pixels, art::openingPicture().pixels);
    EXPECT_EQ(art::widePicture().pixels, art::widePicture().pixels);
    auto a = art::secondAnimation(), b = art::secondAnimation();
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].pixels, b[i].pixels) << "frame " << i;
    auto c = art::versePictures(), d = art::versePictures();
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(c[i].pixels, d[i].pixels);
}

}  // namespace
}  // namespace zarno
