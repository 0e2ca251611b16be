/*
 * Reads a JPEG through the engine's file layer with libjpeg and writes it as 4-byte pixels into a
 * zeroed square buffer. LoadJpegImage opens the file, installs the error hooks and cleans up;
 * DecodeJpeg does the library work between them. Fatal library errors return by longjmp to the
 * setjmp at the top of DecodeJpeg, so whatever must be released lives in TJpegDecode, which
 * belongs to the caller. The Source functions feed the library from the file in blocks.
 */
#include <cstddef>
#include <cstdio>
#include <csetjmp>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/render/imagereaders.h"

namespace {

constexpr int kSourceBufferSize = 4096;
constexpr long kMemoryLimit = 0x1000000;
// More scans than any real progressive file has: a bound on the decoding time.
constexpr int kMaxScans = 1000;

// Fatal errors log the library's message and jump back to the reader.
struct TJpegError {
  // Must stay the first member: the library only knows a pointer to this part, and the handlers
  // cast it back to the whole TJpegError.
  jpeg_error_mgr base;
  jmp_buf jump;
  const char* path;
};

void LogJpegMessage(j_common_ptr info) {
  char message[JMSG_LENGTH_MAX];
  info->err->format_message(info, message);
  Log("LoadJpegImage: %s: %s", reinterpret_cast<TJpegError*>(info->err)->path, message);
}

void JpegErrorExit(j_common_ptr info) {
  LogJpegMessage(info);
  longjmp(reinterpret_cast<TJpegError*>(info->err)->jump, 1);
}

// Raises one of the library's own error codes from this code; it doesn't return, because
// error_exit jumps.
void JpegFail(j_common_ptr info, int code) {
  info->err->msg_code = code;
  info->err->error_exit(info);
}

// The engine data source.
struct JpegFileSource {
  // First member too, for the cast back from info->src.
  jpeg_source_mgr base;
  TFile* file;
  JOCTET* buffer;
  boolean atStart;
};

void SourceInit(j_decompress_ptr info) { reinterpret_cast<JpegFileSource*>(info->src)->atStart = TRUE; }

// Returns TRUE even at the end of the file: an end-of-image marker (0xFF, JPEG_EOI) is supplied
// instead, so a truncated picture finishes with a warning. A file without a first byte is an
// error.
boolean SourceFill(j_decompress_ptr info) {
  auto* source = reinterpret_cast<JpegFileSource*>(info->src);
  int n = FileRead(source->file, source->buffer, kSourceBufferSize);
  if (n <= 0) {
    if (source->atStart) JpegFail(reinterpret_cast<j_common_ptr>(info), JERR_INPUT_EMPTY);
    info->err->msg_code = JWRN_JPEG_EOF;
    info->err->emit_message(reinterpret_cast<j_common_ptr>(info), -1);
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    n = 2;
  }
  source->base.next_input_byte = source->buffer;
  source->base.bytes_in_buffer = size_t(n);
  source->atStart = FALSE;
  return TRUE;
}

// Skips across refills. With 100 bytes buffered, a skip of 5000 leaves 4900, a full block of 4096
// leaves 804, and the pointer then moves 804 into the next block. Past the end of the file each
// refill still gives 2 bytes, so the loop ends.
void SourceSkip(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* source = info->src;
  while (size_t(count) > source->bytes_in_buffer) {
    count -= long(source->bytes_in_buffer);
    SourceFill(info);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= size_t(count);
}

void SourceTerm(j_decompress_ptr) {}

// Called by the library as its progress monitor while it decodes; jumps out by itself because
// there is no library error code to report.
void LimitScans(j_common_ptr info) {
  if (!info->is_decompressor || reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= kMaxScans)
    return;
  auto* error = reinterpret_cast<TJpegError*>(info->err);
  Log("LoadJpegImage: %s: more than %d scans", error->path, kMaxScans);
  longjmp(error->jump, 1);
}

struct TJpegDecode {
  jpeg_decompress_struct info;
  TJpegError error;
  jpeg_progress_mgr progress;
  TFile* file = nullptr;
  unsigned char* pixels = nullptr;
  int width = 0, height = 0, side = 0;
};

// False after an error; the caller frees what d holds. Keeps no object with a destructor.
bool DecodeJpeg(TJpegDecode* d) {
  if (setjmp(d->error.jump)) return false;
  j_decompress_ptr info = &d->info;
  jpeg_create_decompress(info);
  // Has to follow jpeg_create_decompress, which sets up info->mem and clears the other fields
  // except err and client_data. The same holds for progress and src.
  info->mem->max_memory_to_use = kMemoryLimit;
  d->progress.progress_monitor = LimitScans;
  info->progress = &d->progress;

  j_common_ptr common = reinterpret_cast<j_common_ptr>(info);
  // Permanent pool memory lives until jpeg_destroy_decompress, so source and block need no release
  // of their own, even after a jump.
  auto* source = static_cast<JpegFileSource*>(
      info->mem->alloc_small(common, JPOOL_PERMANENT, sizeof(JpegFileSource)));
  source->buffer = static_cast<JOCTET*>(info->mem->alloc_small(common, JPOOL_PERMANENT, kSourceBufferSize));
  source->file = d->file;
  source->atStart = TRUE;
  source->base.init_source = SourceInit;
  source->base.fill_input_buffer = SourceFill;
  source->base.skip_input_data = SourceSkip;
  source->base.resync_to_restart = jpeg_resync_to_restart;
  source->base.term_source = SourceTerm;
  source->base.next_input_byte = nullptr;
  // No bytes buffered makes the library's first read call SourceFill.
  source->base.bytes_in_buffer = 0;
  info->src = &source->base;

  jpeg_read_header(info, TRUE);
  if (info->image_width > unsigned(kMaxImageSide) || info->image_height > unsigned(kMaxImageSide)) {
    Log("LoadJpegImage: %s: image size %ux%u out of range", d->error.path, info->image_width,
        info->image_height);
    return false;
  }
  info->out_color_space = JCS_EXT_BGRX;
  d->width = int(info->image_width);
  d->height = int(info->image_height);
  d->side = ImageBufferSide(d->width, d->height);
  size_t pitch = size_t(d->side) * 4;
  // Stored in d at once so that the caller can free it after a jump. A 300 x 200 picture gets side
  // 512, pitch 2048 and a buffer of 1 MiB.
  d->pixels = new (std::nothrow) unsigned char[pitch * size_t(d->side)]();
  if (!d->pixels) JpegFail(common, JERR_OUT_OF_MEMORY);

  jpeg_start_decompress(info);
  // The row writes below rely on unscaled rows of 4-byte pixels, which then fit within the pitch.
  if (info->output_width != info->image_width || info->output_height != info->image_height ||
      info->output_components != 4)
    JpegFail(common, JERR_CONVERSION_NOTIMPL);
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = d->pixels + pitch * info->output_scanline;
    jpeg_read_scanlines(info, &row, 1);
  }
  jpeg_finish_decompress(info);
  return true;
}

}  // namespace

bool LoadJpegImage(const TString& path, unsigned char*& pixels, int& width, int& height, int& side) {
  pixels = nullptr;
  TJpegDecode d{};
  d.file = FileOpen(path, kFileReadBinary);
  if (!d.file) return false;
  // The error manager must be in place before DecodeJpeg, since creating the decompressor can
  // already fail.
  d.info.err = jpeg_std_error(&d.error.base);
  d.error.base.error_exit = JpegErrorExit;
  d.error.base.output_message = LogJpegMessage;
  d.error.path = path.CStr();

  bool decoded = DecodeJpeg(&d);
  // Valid after failure as well: d starts zeroed, and the library skips its memory manager if none
  // was set up.
  jpeg_destroy_decompress(&d.info);
  FileClose(d.file);
  if (!decoded) {
    delete[] d.pixels;
    return false;
  }
  pixels = d.pixels;
  width = d.width;
  height = d.height;
  side = d.side;
  return true;
}
