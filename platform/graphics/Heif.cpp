// HEIC and AVIF through libheif, which also turns the picture as its
// container says (irot, imir): the decoder reports it upright. A list
// thumbnail comes from the picture's embedded thumbnail where it is large
// enough, so the picture itself is not decoded.

#include "platform/graphics/FormatDecoders.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// Threads that open their first picture at the same moment wait here until the one call has
// finished, so none goes on with the codecs half loaded.
void StartLibrary()
{
    // Loads the codec plugins where the library has them; counted by
    // libheif, and never undone: decoders run until the process ends.
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

// libheif has a separate release function for each kind of object. With these deleters each is
// released on every way out, including when a PictureError is thrown.
struct ContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using Image = std::unique_ptr<heif_image, ImageDeleter>;

// libheif gives these sizes with the container's turns applied, so they match the pixels it
// decodes.
PictureSize SizeOf(const heif_image_handle* handle)
{
    return {heif_image_handle_get_width(handle), heif_image_handle_get_height(handle)};
}

// Whether a thumbnail shows the whole picture: the same proportions, give
// or take a pixel of rounding.
bool SameProportions(PictureSize thumbnail, PictureSize picture)
{
    // For a 4000 x 3000 picture a thumbnail 320 wide should be 240 high, and 239 to 241 are
    // accepted. A square 320 x 320 one is off by 80 and refused, as it would show a cropped or
    // padded picture.
    const double expected = static_cast<double>(picture.Height) * thumbnail.Width / picture.Width;
    return std::abs(expected - thumbnail.Height) <= 1.0;
}

// Opening reads the container and the main picture's size; pixels are decoded in Decode, once the
// size needed is known.
class HeifDecoder : public PictureDecoder {
public:
    HeifDecoder(std::string_view bytes, std::uint64_t maxPixels) : m_maxPixels(maxPixels)
    {
        StartLibrary();
        m_context.reset(heif_context_alloc());
        if (!m_context)
            throw PictureError("cannot start the HEIF decoder");
        // libheif goes on reading from the caller's bytes, also during Decode, so they must stay
        // in place as long as the decoder lives.
        if (heif_context_read_from_memory_without_copy(m_context.get(), bytes.data(), bytes.size(), nullptr).code
            != heif_error_Ok)
            throw PictureError("not a HEIF picture");
        heif_image_handle* primary = nullptr;
        if (heif_context_get_primary_image_handle(m_context.get(), &primary).code != heif_error_Ok)
            throw PictureError("HEIF without a picture");
        // Owned from here on, so a size refused below still releases the handle.
        m_primary.reset(primary);
        const PictureSize size = SizeOf(primary);
        CheckDeclaredSize(static_cast<std::uint64_t>(std::max(size.Width, 0)),
            static_cast<std::uint64_t>(std::max(size.Height, 0)), maxPixels);
        m_header.Stored = size;
    }

    void Decode(RowSink& sink, PictureSize atLeast) override
    {
        ThrowIfDecodeStopped();
        Handle thumbnail = ThumbnailReaching(atLeast);
        // Just borrowed: thumbnail must stay in scope until the decoding is over.
        heif_image_handle* handle = thumbnail ? thumbnail.get() : m_primary.get();
        // Asked of the picture that is decoded, as a thumbnail may lack the alpha channel its main
        // picture has.
        const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
        const std::unique_ptr<heif_decoding_options, OptionsDeleter> options(heif_decoding_options_alloc());
        if (!options)
            throw PictureError("cannot start the HEIF decoder");
        // Pictures of 10 or 12 bits come out with 8 as well, which the check of the plane below
        // insists on.
        options->convert_hdr_to_8bit = 1;
        heif_image* decoded = nullptr;
        const heif_error error = heif_decode_image(handle, &decoded, heif_colorspace_RGB,
            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
        // Takes ownership before the error is looked at, so that an image returned along with an
        // error is released too.
        const Image image(decoded);
        if (error.code != heif_error_Ok || !image)
            throw PictureError(std::string("HEIF: ") + (error.message != nullptr ? error.message : "bad data"));
        // The rows follow the size of the decoded image, not the one in the header, so it is held
        // against maxPixels again before anything is allocated from it.
        const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
        const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
        int stride = 0;
        const std::uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
        const int channels = alpha ? 4 : 3;
        if (plane == nullptr || width <= 0 || height <= 0
            || static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > m_maxPixels
            || heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) != 8
            || stride < channels * width)
            throw PictureError("unexpected HEIF layout");
        sink.Start(width, height, RowFormat::Bgr);
        std::vector<std::uint8_t> bgr(static_cast<std::size_t>(width) * 3);
        for (int y = 0; y < height; ++y) {
            ThrowIfDecodeStopped();
            // Rows are stride bytes apart, which may be more than channels * width because of
            // padding at their ends.
            const std::uint8_t* in = plane + static_cast<std::size_t>(stride) * static_cast<std::size_t>(y);
            std::uint8_t* out = bgr.data();
            for (int x = 0; x < width; ++x, in += channels, out += 3) {
                // Transparent parts show black, as in PNG pictures.
                const unsigned a = alpha ? in[3] : 255;
                // Turns RGB into BGR and scales by alpha, rounded: 200 at alpha 128 gives (25600 +
                // 127) / 255 = 100, and at alpha 255 it stays 200.
                out[0] = static_cast<std::uint8_t>((in[2] * a + 127) / 255);
                out[1] = static_cast<std::uint8_t>((in[1] * a + 127) / 255);
                out[2] = static_cast<std::uint8_t>((in[0] * a + 127) / 255);
            }
            sink.Put(bgr.data());
        }
    }

private:
    // The smallest embedded thumbnail whose sides reach `atLeast`, if any.
    Handle ThumbnailReaching(PictureSize atLeast) const
    {
        // With no size asked for the main picture itself is wanted. A single side of 0 just sets
        // no demand on that side.
        if (atLeast.Width <= 0 && atLeast.Height <= 0)
            return nullptr;
        const int count = heif_image_handle_get_number_of_thumbnails(m_primary.get());
        // The count comes from the file; a large one is treated as if there were no thumbnails,
        // and the main picture is decoded.
        if (count <= 0 || count > 16)
            return nullptr;
        std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
        const int listed = heif_image_handle_get_list_of_thumbnail_IDs(m_primary.get(), ids.data(), count);
        Handle best;
        for (int i = 0; i < listed; ++i) {
            heif_image_handle* candidate = nullptr;
            // A thumbnail that cannot be opened is passed over, as the main picture can still
            // serve.
            if (heif_image_handle_get_thumbnail(m_primary.get(), ids[static_cast<std::size_t>(i)], &candidate).code
                != heif_error_Ok)
                continue;
            // Releases the candidate on each continue below and when it is not the best.
            Handle owned(candidate);
            const PictureSize size = SizeOf(candidate);
            if (size.Width < atLeast.Width || size.Height < atLeast.Height || size.Width <= 0
                || !SameProportions(size, m_header.Stored))
                continue;
            // Proportions are alike by now, so comparing widths is enough. For at least 200 x 150
            // out of 160 x 120, 640 x 480 and 320 x 240, the first is too small, the second is
            // taken and the third replaces it.
            if (!best || size.Width < SizeOf(best.get()).Width)
                best = std::move(owned);
        }
        return best;
    }

    std::uint64_t m_maxPixels;
    // Declared before m_primary, so the handle is released before the context it came from.
    Context m_context;
    Handle m_primary;
};

} // namespace

std::unique_ptr<PictureDecoder> OpenHeifDecoder(std::string_view bytes, std::uint64_t maxPixels)
{
    return std::make_unique<HeifDecoder>(bytes, maxPixels);
}

} // namespace platform
