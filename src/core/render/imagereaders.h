// Image readers: PNG, JPEG and JPEG-2000 files, read through the engine's file layer, into the
// engine's pixel buffer.
//
// The buffer is side x side pixels, 4 bytes each in the order B, G, R, A (0xAARRGGBB words), rows of
// side x 4 bytes, the image in the top-left corner. side is the smallest power of two not below the
// larger of width and height. Outside the image a PNG buffer holds zeros, a JPEG buffer zeros, a
// JPEG-2000 buffer copies of the image's last column and last row.
//
// Ownership: PNG buffers come from malloc (free them with free); JPEG and JPEG-2000 buffers from
// new[] (free them with delete[]).
//
// Each reader returns false with pixels null when the file can't be opened, isn't of its kind, is
// larger than kMaxImageSide on a side, or can't be decoded (the last two are logged).
// Main thread only, but for DecodePngImage.
#pragma once

#include <cstddef>

#include "core/platform/tstring.h"

// Largest accepted image width or height.
constexpr int kMaxImageSide = 4096;

// The buffer side for an image: the smallest power of two not below the larger side (1 for 1 x 1).
int ImageBufferSide(int width, int height);

bool LoadPngImage(const TString& path, unsigned char*& pixels, int& width, int& height, int& side,
                  bool& hasAlpha);
// The PNG reader on a file opened by the caller, which keeps and closes it: logs nothing and may run
// on any thread; a failure's reason (empty when the file isn't a PNG) goes to message.
class TFile;
bool DecodePngImage(TFile* file, unsigned char*& pixels, int& width, int& height, int& side, bool& hasAlpha,
                    char* message, size_t messageSize);
bool LoadJpegImage(const TString& path, unsigned char*& pixels, int& width, int& height, int& side);
bool LoadJp2Image(const TString& path, unsigned char*& pixels, int& width, int& height, int& side,
                  bool& hasAlpha);

// Registers the two JPEG-2000 formats ("jp2" files and "jpc" code streams); until then the
// JPEG-2000 reader knows no format. The switch is the engine context's: it ends with it.
void InitJpeg2000();
// Forgets the JPEG-2000 formats.
void ShutdownJpeg2000();
