#include <openjpeg.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/render/imagereaders.h"
#include "core/render/renderstate.h"

namespace {

constexpr int kMaxComponents = 4;

// A registered JPEG-2000 format.
struct TJp2Format {
  int id;
  const char* name;
  const char* extension;
  const char* description;
  OPJ_CODEC_FORMAT codec;
  bool (*validate)(const unsigned char* head, int n);
};

bool IsJp2File(const unsigned char* head, int n) {
  static const unsigned char kSignature[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10};
  return n >= 12 && memcmp(head, kSignature, 12) == 0;
}

bool IsCodeStream(const unsigned char* head, int n) {
  return n >= 4 && head[0] == 0xFF && head[1] == 0x4F && head[2] == 0xFF && head[3] == 0x51;
}

// The formats a stream is tried against, in order (InitJpeg2000 turns them on).
const TJp2Format kJp2Formats[] = {
    {0, "jp2", "jp2", "JPEG-2000 JP2 File Format Syntax (ISO/IEC 15444-1)", OPJ_CODEC_JP2, IsJp2File},
    {1, "jpc", nullptr, "JPEG-2000 Code Stream Syntax (ISO/IEC 15444-1)", OPJ_CODEC_J2K, IsCodeStream},
};

// The stream over an engine file; the stream owns the file.
OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T n, void* data) {
  if (n > 0x7FFFFFFF) n = 0x7FFFFFFF;
  int got = FileRead(static_cast<TFile*>(data), buffer, int(n));
  return got > 0 ? OPJ_SIZE_T(got) : OPJ_SIZE_T(-1);
}

OPJ_OFF_T StreamSkip(OPJ_OFF_T n, void* data) {
  auto* file = static_cast<TFile*>(data);
  int64_t position = FileTell(file);
  int64_t target = position + n;
  int64_t length = file->Length();
  if (target < 0) target = 0;
  if (target > length) target = length;
  FileSeek(file, int(target), kSeekStart);
  return OPJ_OFF_T(target - position);
}

OPJ_BOOL StreamSeek(OPJ_OFF_T offset, void* data) {
  auto* file = static_cast<TFile*>(data);
  if (offset < 0 || offset > file->Length()) return OPJ_FALSE;
  FileSeek(file, int(offset), kSeekStart);
  return OPJ_TRUE;
}

void StreamClose(void* data) { FileClose(static_cast<TFile*>(data)); }

// A reading stream that owns the file (closed with the stream, or at once on failure).
opj_stream_t* OpenJp2FileStream(TFile* file) {
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  if (!stream) {
    FileClose(file);
    return nullptr;
  }
  opj_stream_set_user_data(stream, file, StreamClose);
  opj_stream_set_user_data_length(stream, OPJ_UINT64(file->Length()));
  opj_stream_set_read_function(stream, StreamRead);
  opj_stream_set_skip_function(stream, StreamSkip);
  opj_stream_set_seek_function(stream, StreamSeek);
  return stream;
}

void QuietMessage(const char*, void*) {}

void LogError(const char* message, void* path) {
  Log("LoadJp2Image: %s: %.*s", static_cast<const char*>(path), int(strcspn(message, "\n")), message);
}

// The component's samples when it covers the image one sample per pixel, else null.
const OPJ_INT32* Samples(const opj_image_t* image, OPJ_UINT32 index, int width, int height) {
  if (index >= image->numcomps) return nullptr;
  const opj_image_comp_t& c = image->comps[index];
  if (!c.data || c.w != OPJ_UINT32(width) || c.h != OPJ_UINT32(height) || c.prec < 1 || c.prec > 31)
    return nullptr;
  return c.data;
}

// Fills one byte of every pixel of the image area from the component's samples.
void FillByte(unsigned char* pixels, int side, int byte, const opj_image_comp_t& c, const OPJ_INT32* samples,
              int width, int height) {
  int prec = int(c.prec);
  for (int y = 0; y < height; y++) {
    unsigned char* row = pixels + (size_t(y) * side) * 4 + byte;
    for (int x = 0; x < width; x++) {
      int64_t v = samples[size_t(y) * width + x];
      v = prec <= 8 ? v * (int64_t(1) << (8 - prec)) : v / (int64_t(1) << (prec - 8));
      row[size_t(x) * 4] = static_cast<unsigned char>(v & 0xFF);
    }
  }
}

void FillConstant(unsigned char* pixels, int side, int byte, unsigned char value) {
  for (size_t i = 0; i < size_t(side) * side; i++) pixels[i * 4 + byte] = value;
}

// Continues every row to the right with its last pixel and copies the last row below the image.
void ReplicateEdges(unsigned char* pixels, int side, int width, int height) {
  size_t pitch = size_t(side) * 4;
  for (int y = 0; y < height; y++) {
    uint32_t* row = reinterpret_cast<uint32_t*>(pixels + pitch * y);
    for (int x = width; x < side; x++) row[x] = row[width - 1];
  }
  for (int y = height; y < side; y++) memcpy(pixels + pitch * y, pixels + pitch * (height - 1), pitch);
}

}  // namespace

void InitJpeg2000() { RenderState().jp2Ready = true; }

void ShutdownJpeg2000() { RenderState().jp2Ready = false; }

bool LoadJp2Image(const TString& path, unsigned char*& pixels, int& width, int& height, int& side,
                  bool& hasAlpha) {
  pixels = nullptr;
  TFile* file = FileOpen(path, kFileReadBinary);
  if (!file) return false;

  unsigned char head[12];
  int headLength = FileRead(file, head, int(sizeof head));
  FileSeek(file, 0, kSeekStart);
  const TJp2Format* format = nullptr;
  if (RenderState().jp2Ready) {
    for (const TJp2Format& f : kJp2Formats)
      if (f.validate(head, headLength)) {
        format = &f;
        break;
      }
  }
  if (!format) {
    FileClose(file);
    return false;
  }

  opj_stream_t* stream = OpenJp2FileStream(file);
  if (!stream) return false;

  opj_codec_t* codec = opj_create_decompress(format->codec);
  void* pathText = const_cast<char*>(path.CStr());
  opj_set_error_handler(codec, LogError, pathText);
  opj_set_warning_handler(codec, QuietMessage, nullptr);
  opj_set_info_handler(codec, QuietMessage, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);

  // Our size check can only follow the library's header read, and that read is not cheap for
  // every input: a crafted file of a few hundred bytes (a main header declaring a huge tile grid)
  // makes it spend seconds and hundreds of megabytes before it returns. No ".jp2" ships with the
  // game, so only a file put in its folders reaches this; a reader of outside ".jp2" files would
  // first have to bound the tile count from the SIZ marker itself.
  opj_image_t* image = nullptr;
  bool ok = opj_setup_decoder(codec, &parameters) && opj_read_header(stream, codec, &image);
  if (ok) {
    int64_t w = int64_t(image->x1) - int64_t(image->x0);
    int64_t h = int64_t(image->y1) - int64_t(image->y0);
    if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide || image->numcomps < 1 ||
        image->numcomps > kMaxComponents) {
      Log("LoadJp2Image: %s: image of %lldx%lld with %u components refused", path.CStr(), (long long)w,
          (long long)h, image->numcomps);
      ok = false;
    } else {
      width = int(w);
      height = int(h);
    }
  }
  ok = ok && opj_decode(codec, stream, image) && opj_end_decompress(codec, stream);
  opj_destroy_codec(codec);
  opj_stream_destroy(stream);
  if (!ok) {
    opj_image_destroy(image);
    return false;
  }

  side = ImageBufferSide(width, height);
  unsigned char* buffer = new (std::nothrow) unsigned char[size_t(side) * side * 4]();
  if (!buffer) {
    Log("LoadJp2Image: %s: out of memory", path.CStr());
    opj_image_destroy(image);
    return false;
  }

  hasAlpha = false;
  bool grey = image->color_space == OPJ_CLRSPC_GRAY ||
              (image->color_space != OPJ_CLRSPC_SRGB && image->color_space != OPJ_CLRSPC_SYCC &&
               image->color_space != OPJ_CLRSPC_EYCC && image->color_space != OPJ_CLRSPC_CMYK &&
               image->numcomps < 3);
  const OPJ_INT32* alpha = Samples(image, 3, width, height);
  if (grey) {
    if (const OPJ_INT32* samples = Samples(image, 0, width, height)) {
      for (int byte = 0; byte < 3; byte++) FillByte(buffer, side, byte, image->comps[0], samples, width, height);
      FillConstant(buffer, side, 3, 0xFF);
    }
  } else {
    for (int byte = 0; byte < 3; byte++) {
      int index = 2 - byte;
      if (const OPJ_INT32* samples = Samples(image, OPJ_UINT32(index), width, height))
        FillByte(buffer, side, byte, image->comps[index], samples, width, height);
    }
    if (!alpha) FillConstant(buffer, side, 3, 0xFF);
  }
  if (alpha) {
    hasAlpha = true;
    FillByte(buffer, side, 3, image->comps[3], alpha, width, height);
  }
  ReplicateEdges(buffer, side, width, height);

  opj_image_destroy(image);
  pixels = buffer;
  return true;
}
