// The run-length decoders over the pack.
#pragma once

namespace zarno {

void decodePicture();
void decodeFirstFrame();
void decodeDeltaFrame();
void decodeWidePicture();
void decodeScrollPicture();

}  // namespace zarno
