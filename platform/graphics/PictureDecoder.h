#pragma once
// Streaming decoders behind one interface: each format's decoder reads the
// header first (size and orientation, refusing pictures past the pixel
// limit before allocating anything), then hands its rows one at a time,
// top row first, to a RowSink, at the smallest size the format offers that
// still covers what the caller needs. Callers that scale as the rows come
// in never hold the full-size picture.
// Every decoder takes untrusted bytes: it fails with PictureError (never
// crashes, never leaks) on anything it cannot read.

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Orientation.h"
#include "platform/graphics/PictureFiles.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct PictureSize {
    int Width = 0;
    int Height = 0;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The size turned by `orientation`: the sides swap for 5 to 8.
PictureSize Oriented(PictureSize stored, Orientation orientation);

enum class RowFormat { Grey, Bgr };

class RowSink {
public:
    virtual ~RowSink() = default;
    // Once, before the first row: the size and kind of the rows that follow.
    virtual void Start(int width, int height, RowFormat format) = 0;
    // The next row, top row first: width bytes (Grey) or width * 3 (Bgr).
    virtual void Put(const std::uint8_t* row) = 0;
};

struct PictureHeader {
    PictureSize Stored;
    // Where the stored rows go on screen; decoders whose library turns the
    // picture itself say Normal.
    Orientation Turn = Orientation::Normal;
    PictureSize Shown() const { return Oriented(Stored, Turn); }
};

class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;
    const PictureHeader& Header() const { return m_header; }
    // Streams the picture into `sink`, in stored orientation, at the
    // smallest size the format offers whose sides both reach `atLeast`
    // (each pixel standing for the area it covers, or an embedded smaller
    // copy of the picture); full size for {0, 0} or where the format offers
    // nothing smaller. Start comes once, then every row in order. Throws
    // PictureError; the sink may then have seen some of the rows. Call once.
    virtual void Decode(RowSink& sink, PictureSize atLeast) = 0;

protected:
    PictureHeader m_header;
};

// Reads the header of `bytes`, which must outlive the decoder, as `format`.
// Throws PictureError when it is not such a picture or declares more than
// maxPixels pixels.
std::unique_ptr<PictureDecoder> OpenDecoder(
    std::string_view bytes, PictureFormat format, std::uint64_t maxPixels = kMaxPicturePixels);

// A decoder over a picture already in memory (a BMP, a framed picture).
std::unique_ptr<PictureDecoder> DecoderOfBitmap(Bitmap picture);

// A picture file opened for decoding: the regular file at `path` (a FIFO,
// device or folder fails) read into memory and its header read, the format
// chosen by the extension.
class PictureFile {
public:
    explicit PictureFile(const std::string& path, std::uint64_t maxPixels = kMaxPicturePixels);
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    PictureFormat Format() const { return m_format; }
    const PictureHeader& Header() const { return m_decoder->Header(); }
    PictureDecoder& Decoder() { return *m_decoder; }

private:
    std::string m_bytes;
    PictureFormat m_format;
    std::unique_ptr<PictureDecoder> m_decoder;
};

// --- Stopping ----------------------------------------------------------------

// While one lives, decoders on this thread stop with PictureError between
// rows once `stop` is set: a pool that ends sets it so no worker decodes on.
class DecodeStopScope {
public:
    explicit DecodeStopScope(const std::atomic<bool>& stop);
    ~DecodeStopScope();
    DecodeStopScope(const DecodeStopScope&) = delete;
    DecodeStopScope& operator=(const DecodeStopScope&) = delete;

private:
    const std::atomic<bool>* m_previous;
};

// Throws PictureError when this thread's decodes were asked to stop. Cheap:
// one relaxed load.
void ThrowIfDecodeStopped();

} // namespace platform
