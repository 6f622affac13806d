// How each scene makes its pictures, told in a few short paragraphs: the one place the inspector,
// its page and --inspect-frame take them from.
#pragma once
#include <string_view>
#include <vector>

namespace zarno {

// The paragraphs for a scene named as beginScene names it, its own technique first, then the
// film look and the decay blur as that scene uses them; none for a name the show does not have.
std::vector<std::string_view> howItWorks(std::string_view scene);

// The width of the picture the picture buffer holds during a scene: the tall picture's 160
// until the wide picture is decoded, its 358 from then on.
int pictureBufferWidth(std::string_view scene);

}  // namespace zarno
