/*
 * Decodes a PNG stream into a zero-filled square buffer of four bytes per pixel, blue first, with
 * the picture at its top left. LoadPngImage opens the file and passes it to DecodePngImage, which
 * checks the signature, creates the libpng structures and runs ReadPngFile. A libpng error jumps
 * back into ReadPngFile, which then returns false. The allocations sit in a TPngDecode owned by
 * DecodePngImage, so they can be released after either outcome. On success the pixel buffer passes
 * to the caller, who releases it with free.
 */
#include <png.h>

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/render/imagereaders.h"

namespace {

constexpr png_alloc_size_t kMaxPngChunkBytes = 4 << 20;
constexpr png_uint_32 kMaxPngAncillaryChunks = 1000;
// Each name takes five bytes, four letters and a zero, the last zero being the literal's own
// terminator. That gives 80 / 5 = 16 names. gAMA and tRNS must stay out of the list, because
// ReadPngFile asks for both.
constexpr png_byte kUnusedChunks[] =
    "bKGD\0cHRM\0eXIf\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";

// Where a library error jumps back to, with its message.
struct TPngRecovery {
  jmp_buf jump;
  char message[200];
};

// Everything a decode touches lives here, so it is intact after a jump back.
struct TPngDecode {
  TFile* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_bytep* rows = nullptr;
  unsigned char* pixels = nullptr;
  int width = 0, height = 0, side = 0;
  bool hasAlpha = false;
};

// libpng requires that an error handler does not return, hence the jump. The message is copied
// first, cut to 199 characters, since its storage may belong to a call the jump abandons.
void PngErrorHandler(png_structp png, png_const_charp message) {
  auto* recovery = static_cast<TPngRecovery*>(png_get_error_ptr(png));
  snprintf(recovery->message, sizeof recovery->message, "%s", message);
  longjmp(recovery->jump, 1);
}

void PngWarningHandler(png_structp, png_const_charp) {}

void PngReadCallback(png_structp png, png_bytep data, size_t length) {
  auto* file = static_cast<TFile*>(png_get_io_ptr(png));
  // The length is checked before it is narrowed to int. A short read becomes a library error, so a
  // truncated file fails the decode.
  if (length > INT_MAX || FileRead(file, data, int(length)) != int(length)) png_error(png, "Read Error");
}

// False after a library error; the caller frees what d holds. Keeps no object with a destructor.
bool ReadPngFile(TPngDecode* d, TPngRecovery* recovery) {
  // Returns 0 when first called and 1 after a jump. Locals changed in between would be
  // indeterminate then, which is why results go through d.
  if (setjmp(recovery->jump)) return false;
  png_structp png = d->png;
  png_infop info = d->info;

  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  // No chunk may make the library allocate more than this, nor may a file hold many small ones.
  png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
  png_set_chunk_cache_max(png, kMaxPngAncillaryChunks);
  // Ancillary chunks we never use are skipped unread: the library sizes a text chunk's buffer from
  // its length field alone, before the data arrives.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kUnusedChunks, int(sizeof kUnusedChunks / 5));
  png_set_read_fn(png, d->file, PngReadCallback);
  // DecodePngImage has already consumed the eight signature bytes, so libpng must not expect them
  // again.
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);

  png_uint_32 width, height;
  int bitDepth, colorType;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
  if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide)
    png_error(png, "Image size out of range");

  d->hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
  if (bitDepth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8) png_set_expand(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_expand(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // Pixels without alpha get an opaque fourth byte. Together with the expansions above, this
  // brings gray, palette and RGB files to four bytes per pixel.
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  double fileGamma;
  if (png_get_gAMA(png, info, &fileGamma)) png_set_gamma(png, 2.2, fileGamma);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // A palette color type has no alpha bit. The converted format tells instead: it is RGBA when the
  // palette came with transparency entries.
  if (colorType == PNG_COLOR_TYPE_PALETTE)
    d->hasAlpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0;
  // The row pointers below assume exactly four bytes per pixel; a longer row would write past its
  // place.
  if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "Unexpected row size");

  d->width = int(width);
  d->height = int(height);
  // A 300 x 200 picture gets side 512, a pitch of 2048 bytes and a buffer of 1048576 bytes. The
  // part outside the picture stays zero from calloc.
  d->side = ImageBufferSide(d->width, d->height);
  size_t pitch = size_t(d->side) * 4;
  d->pixels = static_cast<unsigned char*>(calloc(pitch * size_t(d->side), 1));
  d->rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * height));
  if (!d->pixels || !d->rows) png_error(png, "Visual PNG: out of memory");
  for (png_uint_32 y = 0; y < height; y++) d->rows[y] = d->pixels + pitch * y;

  png_read_image(png, d->rows);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

// Rounds the larger dimension up to a power of two: 300 x 200 gives 512, 256 x 256 stays 256. The
// larger dimension must not exceed 2^30, or the shift leaves the range of int.
int ImageBufferSide(int width, int height) {
  int larger = width > height ? width : height;
  int side = 1;
  while (side < larger) side <<= 1;
  return side;
}

bool DecodePngImage(TFile* file, unsigned char*& pixels, int& width, int& height, int& side, bool& hasAlpha,
                    char* message, size_t messageSize) {
  // On failure pixels stays null and the other image outputs are not written. The message stays
  // empty unless libpng raised an error, so LoadPngImage logs nothing for a file with the wrong
  // signature.
  pixels = nullptr;
  if (messageSize > 0) message[0] = 0;
  TPngDecode d;
  d.file = file;
  unsigned char signature[8];
  if (FileRead(d.file, signature, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0) return false;

  TPngRecovery recovery;
  recovery.message[0] = 0;
  d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &recovery, PngErrorHandler, PngWarningHandler);
  if (d.png) d.info = png_create_info_struct(d.png);
  if (!d.info) {
    png_destroy_read_struct(&d.png, nullptr, nullptr);
    return false;
  }

  bool decoded = ReadPngFile(&d, &recovery);
  free(d.rows);
  png_destroy_read_struct(&d.png, &d.info, nullptr);
  if (!decoded) {
    if (messageSize > 0) snprintf(message, messageSize, "%s", recovery.message);
    free(d.pixels);
    return false;
  }
  pixels = d.pixels;
  width = d.width;
  height = d.height;
  side = d.side;
  hasAlpha = d.hasAlpha;
  return true;
}

bool LoadPngImage(const TString& path, unsigned char*& pixels, int& width, int& height, int& side,
                  bool& hasAlpha) {
  pixels = nullptr;
  TFile* file = FileOpen(path, kFileReadBinary);
  if (!file) return false;
  char message[200];
  bool decoded = DecodePngImage(file, pixels, width, height, side, hasAlpha, message, sizeof message);
  FileClose(file);
  if (!decoded && message[0]) Log("LoadPngImage: %s: %s", path.CStr(), message);
  return decoded;
}
