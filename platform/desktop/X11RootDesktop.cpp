/*
 * Paints a picture into a pixmap the size of the X screen and makes that pixmap the root window's
 * background. SetWallpaper composes in client memory: it decodes the picture if needed, lays down
 * the background colour, draws once per monitor into one shared buffer and uploads that in strips.
 * Most drawing requests go out unchecked, and CheckRequests collects their errors at two points:
 * before the old background is touched and at the end. The previous pixmap must be freed before
 * the root atoms are rewritten, because they are what names it. ConnectedOutputNames stands apart,
 * with a connection of its own.
 */
#include "platform/desktop/X11RootDesktop.h"

#include "platform/desktop/X11PixelLayout.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Codecs.h"
#include "platform/graphics/Fill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <xcb/randr.h>
#include <xcb/xcb.h>

namespace platform {

namespace {

// --- Connection ----------------------------------------------------------------

class Connection {
public:
    explicit Connection(const std::string& display)
    {
        int screenNumber = 0;
        m_c = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
        if (xcb_connection_has_error(m_c))
            throw DesktopError("cannot open the X display " + display);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        // The roots can only be walked in order, so the screen number chosen by the display string
        // is reached by stepping.
        for (int i = 0; i < screenNumber && it.rem > 0; ++i)
            xcb_screen_next(&it);
        if (it.rem == 0)
            throw DesktopError("the X display " + display + " has no such screen");
        m_screen = it.data;
    }
    ~Connection() { xcb_disconnect(m_c); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    xcb_connection_t* Get() const { return m_c; }
    xcb_screen_t* Screen() const { return m_screen; }

    // Waits until the server has handled every request so far; throws when
    // any of them failed or the connection broke.
    void CheckRequests(const char* what)
    {
        // The server answers requests in order, so once this small round trip is done, the errors
        // of all earlier unchecked requests are waiting in the event queue.
        free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        if (xcb_connection_has_error(m_c))
            throw DesktopError(std::string("the X connection broke while ") + what);
        bool failed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            // A response_type of 0 marks an error. The queue is emptied even after the first one,
            // so that a later call reports only newer failures.
            failed = failed || event->response_type == 0;
            free(event);
        }
        if (failed)
            throw DesktopError(std::string("the X server refused ") + what);
    }

private:
    xcb_connection_t* m_c = nullptr;
    // Points into the setup data owned by m_c, so it is valid only while the connection is open.
    xcb_screen_t* m_screen = nullptr;
};

// xcb allocates its replies with malloc, so they need free and not delete.
template <class T>
struct FreeReply {
    void operator()(T* p) const { free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply<T>>;

PixelLayout LayoutOf(const Connection& connection)
{
    return PixelLayoutOf(xcb_get_setup(connection.Get()), connection.Screen());
}

// --- Monitors ----------------------------------------------------------------------

struct Rect {
    // In root window pixels; X + Width and Y + Height lie just outside the rectangle.
    int X = 0, Y = 0, Width = 0, Height = 0;
};

// RandR monitors are what Xinerama reports on current servers: one per
// output, or as the user grouped or split them.
std::vector<Rect> MonitorsOf(const Connection& connection)
{
    const xcb_screen_t* screen = connection.Screen();
    const Rect whole {0, 0, screen->width_in_pixels, screen->height_in_pixels};
    std::vector<Rect> monitors;
    xcb_connection_t* c = connection.Get();
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr != nullptr && randr->present) {
        Reply<xcb_randr_query_version_reply_t> version(
            xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
        // The GetMonitors request came with RandR 1.5; with an older version the list stays empty.
        if (version && (version->major_version > 1 || version->minor_version >= 5)) {
            Reply<xcb_randr_get_monitors_reply_t> reply(
                xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, screen->root, 1), nullptr));
            if (reply) {
                for (auto m = xcb_randr_get_monitors_monitors_iterator(reply.get()); m.rem > 0;
                     xcb_randr_monitor_info_next(&m)) {
                    const Rect r {m.data->x, m.data->y, m.data->width, m.data->height};
                    if (r.Width > 0 && r.Height > 0)
                        monitors.push_back(r);
                }
            }
        }
    }
    // No RandR, an old version, a failed request and a list without usable monitors all end here,
    // with the whole screen taken as one monitor.
    if (monitors.empty())
        monitors.push_back(whole);
    return monitors;
}

// --- The picture ----------------------------------------------------------------------

// Reads a row of the picture as BGR bytes, whatever its depth.
class RowReader {
public:
    // Depth and buffer size are checked once here, so Row can read pixels without checking each.
    // The picture is held by reference and must outlive the reader. Only 24-bit rows can be handed
    // out as they are; the other depths need m_row to convert into.
    explicit RowReader(const Bitmap& picture) : m_picture(picture)
    {
        const int bpp = picture.BitsPerPixel;
        const bool palette = bpp == 1 || bpp == 4 || bpp == 8;
        if (!palette && bpp != 24 && bpp != 32)
            throw DesktopError("the picture's pixel depth is not supported");
        if (picture.Pixels.size() < picture.Stride() * static_cast<std::size_t>(picture.Height))
            throw DesktopError("the picture's pixels are incomplete");
        if (bpp != 24)
            m_row.resize(static_cast<std::size_t>(picture.Width) * 3);
    }

    // The result points either into the picture or into m_row, which the next call overwrites, so
    // a row must be used up before another is asked for. `y` is not checked and must lie within
    // the picture.
    const std::uint8_t* Row(int y)
    {
        const std::uint8_t* src = m_picture.Row(y);
        const int bpp = m_picture.BitsPerPixel;
        if (bpp == 24)
            return src;
        std::uint8_t* out = m_row.data();
        for (int x = 0; x < m_picture.Width; ++x, out += 3) {
            if (bpp == 32) {
                // Only the first three of the four bytes are colour here; the fourth is dropped,
                // so transparency has no effect.
                std::copy_n(src + 4 * x, 3, out);
                continue;
            }
            const int bitOffset = x * bpp;
            // Indices are packed from the high bit down. At 4 bits per pixel, x = 3 gives
            // bitOffset 12: byte 1, shifted by 8 - 4 - 4 = 0 and masked with 15, which is its low
            // half.
            const int index = (src[bitOffset / 8] >> (8 - bpp - bitOffset % 8)) & ((1 << bpp) - 1);
            PaletteEntry colour;
            // An index past the end leaves `colour` as constructed instead of reading outside the
            // palette.
            if (static_cast<std::size_t>(index) < m_picture.Palette.size())
                colour = m_picture.Palette[static_cast<std::size_t>(index)];
            out[0] = colour.Blue;
            out[1] = colour.Green;
            out[2] = colour.Red;
        }
        return m_row.data();
    }

private:
    const Bitmap& m_picture;
    std::vector<std::uint8_t> m_row;
};

// --- Scaling: area averaging when shrinking, linear when growing ------------------

constexpr int kWeightBits = 14;

// The run of neighbouring source pixels, starting at First, that one target pixel is mixed from,
// with a fixed-point weight for each.
struct Taps {
    int First = 0;
    std::vector<std::int32_t> Weights; // sum to 1 << kWeightBits
};

// Works in one dimension and returns one entry per target pixel; DrawStretched uses it for columns
// and again for rows. sourceSize must be at least 1, or the clamp below would get an upper bound
// under its lower one.
std::vector<Taps> TapsFor(int sourceSize, int targetSize)
{
    std::vector<Taps> all(static_cast<std::size_t>(targetSize));
    const double scale = static_cast<double>(sourceSize) / targetSize;
    for (int i = 0; i < targetSize; ++i) {
        Taps& t = all[static_cast<std::size_t>(i)];
        std::vector<double> weights;
        if (scale > 1.0) {
            // Each source pixel weighs as much as the target pixel covers of it. From 5 pixels to
            // 2 the scale is 2.5: target 0 spans 0 to 2.5 with weights 1, 1, 0.5, and target 1
            // starts at pixel 2 with weights 0.5, 1, 1.
            const double from = i * scale, to = (i + 1) * scale;
            t.First = static_cast<int>(from);
            for (int j = t.First; j < sourceSize && j < to; ++j)
                weights.push_back(std::min<double>(j + 1, to) - std::max<double>(j, from));
        } else {
            // Lines up pixel centres. From 2 pixels to 4, i = 1 gives 1.5 * 0.5 - 0.5 = 0.25, so
            // pixel 0 weighs 0.75 and pixel 1 weighs 0.25. For i = 0 the result is -0.25, which
            // the clamp turns into the edge pixel alone.
            const double centre = std::clamp((i + 0.5) * scale - 0.5, 0.0, sourceSize - 1.0);
            t.First = static_cast<int>(centre);
            const double fraction = centre - t.First;
            weights.push_back(1.0 - fraction);
            if (fraction > 0.0 && t.First + 1 < sourceSize)
                weights.push_back(fraction);
        }
        double total = 0;
        for (double w : weights)
            total += w;
        // Weights rounded one by one can miss the exact total: 1, 1, 0.5 become 6554, 6554, 3277,
        // together 16385 instead of 16384. The difference goes to the largest weight, where it
        // shows least, so the first 6554 drops to 6553.
        std::int32_t sum = 0;
        for (double w : weights) {
            t.Weights.push_back(static_cast<std::int32_t>(std::lround(w / total * (1 << kWeightBits))));
            sum += t.Weights.back();
        }
        // Rounding must neither brighten nor darken a flat area.
        *std::max_element(t.Weights.begin(), t.Weights.end()) += (1 << kWeightBits) - sum;
    }
    return all;
}

std::uint8_t Fixed8(std::int32_t value)
{
    // Adding half a unit before the shift rounds to nearest: 1.5 is 24576 in fixed point, plus
    // 8192 is 32768, which shifts down to 2.
    return static_cast<std::uint8_t>(std::clamp((value + (1 << (kWeightBits - 1))) >> kWeightBits, 0, 255));
}

// The screen-sized buffer that the drawing functions write to. It borrows both the pixels and the
// layout, so they must outlive it.
struct Target {
    std::uint8_t* Pixels;
    std::size_t Stride;
    const PixelLayout& Layout;
};

// Fills `area` with the whole picture, straight from its pixels to the
// screen's: one pass across, one pass down.
void DrawStretched(const Bitmap& picture, const Rect& area, const Rect& visible, const Target& target)
{
    // `area` may reach beyond the screen, but `visible` must be a non-empty part of both area and
    // screen. The tables cover the whole area and are read from the visible offset on: an area at
    // X = -100 with visible.X = 0 starts at column 100.
    const std::vector<Taps> across = TapsFor(picture.Width, area.Width);
    const std::vector<Taps> down = TapsFor(picture.Height, area.Height);
    const int firstColumn = visible.X - area.X, columns = visible.Width;
    const int firstRow = visible.Y - area.Y, rows = visible.Height;

    // The source rows the visible rows need, each narrowed to the visible columns.
    const int sourceFrom = down[static_cast<std::size_t>(firstRow)].First;
    // The start and the end of the taps never move back from one row to the next, so the first
    // visible row's start and the last one's end bound all the source rows in use.
    const Taps& lastTaps = down[static_cast<std::size_t>(firstRow + rows - 1)];
    const int sourceTo = lastTaps.First + static_cast<int>(lastTaps.Weights.size());
    const std::size_t narrowStride = static_cast<std::size_t>(columns) * 3;
    std::vector<std::uint8_t> narrow(narrowStride * static_cast<std::size_t>(sourceTo - sourceFrom));
    RowReader reader(picture);
    for (int sy = sourceFrom; sy < sourceTo; ++sy) {
        const std::uint8_t* src = reader.Row(sy);
        std::uint8_t* out = narrow.data() + narrowStride * static_cast<std::size_t>(sy - sourceFrom);
        for (int x = 0; x < columns; ++x, out += 3) {
            const Taps& t = across[static_cast<std::size_t>(firstColumn + x)];
            // The weights sum to 1 << 14, so a white pixel adds up to 255 * 16384 = 4177920, well
            // within 32 bits.
            std::int32_t b = 0, g = 0, r = 0;
            const std::uint8_t* s = src + 3 * static_cast<std::size_t>(t.First);
            for (const std::int32_t w : t.Weights) {
                b += s[0] * w;
                g += s[1] * w;
                r += s[2] * w;
                s += 3;
            }
            out[0] = Fixed8(b);
            out[1] = Fixed8(g);
            out[2] = Fixed8(r);
        }
    }

    // The pass down adds whole rows into `sums`, one tap at a time, so memory is read in order
    // instead of jumping a row for each tap of each pixel.
    std::vector<std::int32_t> sums(narrowStride);
    const int bytes = target.Layout.BytesPerPixel;
    for (int y = 0; y < rows; ++y) {
        const Taps& t = down[static_cast<std::size_t>(firstRow + y)];
        std::fill(sums.begin(), sums.end(), 0);
        for (std::size_t k = 0; k < t.Weights.size(); ++k) {
            const std::int32_t w = t.Weights[k];
            const std::uint8_t* s = narrow.data() + narrowStride * static_cast<std::size_t>(t.First + static_cast<int>(k) - sourceFrom);
            for (std::size_t i = 0; i < narrowStride; ++i)
                sums[i] += s[i] * w;
        }
        // The buffer starts at the root window's origin, so positions in `visible` index it
        // directly.
        std::uint8_t* out = target.Pixels + target.Stride * static_cast<std::size_t>(visible.Y + y)
            + static_cast<std::size_t>(visible.X) * static_cast<std::size_t>(bytes);
        for (int x = 0; x < columns; ++x, out += bytes)
            target.Layout.Store(out, Fixed8(sums[3 * x]), Fixed8(sums[3 * x + 1]), Fixed8(sums[3 * x + 2]));
    }
}

// Puts the picture unscaled in the middle of `area`, cut where it is larger;
// the rest stays in the background colour.
void DrawCentred(const Bitmap& picture, const Rect& area, const Rect& visible, const Target& target)
{
    // A larger picture gets a start outside the area: 2000 pixels on a 1920 wide monitor at X = 0
    // give left = -40, so its columns 40 to 1959 are shown.
    const int left = area.X + (area.Width - picture.Width) / 2;
    const int top = area.Y + (area.Height - picture.Height) / 2;
    const int x0 = std::max(left, visible.X), x1 = std::min(left + picture.Width, visible.X + visible.Width);
    const int y0 = std::max(top, visible.Y), y1 = std::min(top + picture.Height, visible.Y + visible.Height);
    if (x0 >= x1 || y0 >= y1)
        return;
    RowReader reader(picture);
    const int bytes = target.Layout.BytesPerPixel;
    for (int y = y0; y < y1; ++y) {
        // Subtracting `top` and `left` turns screen positions back into positions in the picture.
        const std::uint8_t* src = reader.Row(y - top) + 3 * static_cast<std::size_t>(x0 - left);
        std::uint8_t* out = target.Pixels + target.Stride * static_cast<std::size_t>(y)
            + static_cast<std::size_t>(x0) * static_cast<std::size_t>(bytes);
        for (int x = x0; x < x1; ++x, src += 3, out += bytes)
            target.Layout.Store(out, src[0], src[1], src[2]);
    }
}

std::optional<Rect> Intersect(const Rect& a, const Rect& b)
{
    // Rectangles that merely touch share no pixel and give nullopt, so a returned Rect has a width
    // and height of at least 1, as DrawStretched needs.
    const int x0 = std::max(a.X, b.X), y0 = std::max(a.Y, b.Y);
    const int x1 = std::min(a.X + a.Width, b.X + b.Width), y1 = std::min(a.Y + a.Height, b.Y + b.Height);
    if (x0 >= x1 || y0 >= y1)
        return std::nullopt;
    return Rect {x0, y0, x1 - x0, y1 - y0};
}

// --- Root atoms ---------------------------------------------------------------------

xcb_atom_t Atom(xcb_connection_t* c, const char* name, bool onlyIfExists)
{
    // With onlyIfExists a name the server does not know gives XCB_ATOM_NONE and is not created. A
    // failed request gives the same value, which RootPixmapProperty takes as no property.
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c,
        xcb_intern_atom(c, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::optional<xcb_pixmap_t> RootPixmapProperty(xcb_connection_t* c, xcb_window_t root, xcb_atom_t atom)
{
    if (atom == XCB_ATOM_NONE)
        return std::nullopt;
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    // Any client may write properties on the root, so type, format and length must all fit before
    // the four bytes are read as a pixmap id.
    if (!reply || reply->type != XCB_ATOM_PIXMAP || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
        return std::nullopt;
    return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(reply.get()));
}

// SetWallpaper stores the same id under both names, which is the match FreePreviousRootPixmap
// looks for at the next change.
constexpr const char* kRootPixmapAtoms[] = {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"};

// Frees the previous setter's retained pixmap, but only when both atoms name
// it: then it was left behind for exactly this.
void FreePreviousRootPixmap(xcb_connection_t* c, xcb_window_t root)
{
    const auto current = RootPixmapProperty(c, root, Atom(c, kRootPixmapAtoms[0], true));
    const auto esetroot = RootPixmapProperty(c, root, Atom(c, kRootPixmapAtoms[1], true));
    // KillClient acts on whoever created the pixmap: a client still connected is closed, and one
    // that left its resources retained has them destroyed. That is why a single atom, or two that
    // differ, is not enough. The checked form takes the error out of the event queue, so the next
    // CheckRequests does not count it.
    if (current && esetroot && *current == *esetroot) {
        // Its owner may already be gone; that error is no failure of ours.
        free(xcb_request_check(c, xcb_kill_client_checked(c, *current)));
    }
}

void UploadImage(Connection& connection, xcb_pixmap_t pixmap, const std::vector<std::uint8_t>& pixels,
    std::size_t stride, int width, int height, int depth)
{
    xcb_connection_t* c = connection.Get();
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // Strips that fit one request, however large the screen.
    const std::size_t maxRequest = std::min<std::size_t>(static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4,
        std::size_t {4} << 20);
    // The maximum length counts 4-byte units, and 64 bytes are held back for the request's header.
    // With a stride of 7680 and the 4 MiB limit, (4194304 - 64) / 7680 gives 546 rows per strip.
    // At least one row is taken, or the loop would never advance.
    const int rowsPerStrip = static_cast<int>(std::max<std::size_t>(1, (maxRequest - 64) / stride));
    for (int y = 0; y < height; y += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, height - y);
        // xcb sends the bytes as they are, so they must already be in the server's byte order and
        // padding, as PixelLayout makes them.
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<std::uint16_t>(width),
            static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(y), 0, static_cast<std::uint8_t>(depth),
            static_cast<std::uint32_t>(stride * static_cast<std::size_t>(rows)),
            pixels.data() + stride * static_cast<std::size_t>(y));
    }
    // The connection later closes in retain mode, which would keep a forgotten graphics context on
    // the server along with the pixmap.
    xcb_free_gc(c, gc);
}

} // namespace

void X11RootDesktop::SetWallpaper(const WallpaperRequest& request)
{
    // Callers that already decoded the picture hand it over; otherwise the
    // file is decoded here.
    Bitmap decoded;
    const Bitmap* picture = request.Picture;
    if (picture == nullptr) {
        try {
            decoded = DecodePicture(request.Path);
        } catch (const PictureError& error) {
            // Translated so that callers see a decoding failure as the same error type as an X
            // failure.
            throw DesktopError(std::string("cannot read the picture: ") + error.what());
        }
        picture = &decoded;
    }
    if (picture->Empty())
        throw DesktopError("the picture is empty");

    Connection connection(m_display);
    xcb_connection_t* c = connection.Get();
    const xcb_screen_t* screen = connection.Screen();
    const PixelLayout layout = LayoutOf(connection);
    const int width = screen->width_in_pixels, height = screen->height_in_pixels;
    const Rect whole {0, 0, width, height};

    const std::size_t stride = layout.Stride(width);
    // Zero bytes are black in the layouts accepted here, so a background of 0 needs no pass of its
    // own.
    std::vector<std::uint8_t> pixels(stride * static_cast<std::size_t>(height), 0);
    const Target target {pixels.data(), stride, layout};
    // What the picture leaves uncovered shows the background colour.
    if (request.Background != 0) {
        // The colour is read as 0xRRGGBB: 0x336699 is stored as blue 0x99, green 0x66 and red
        // 0x33.
        for (int y = 0; y < height; ++y) {
            std::uint8_t* out = pixels.data() + stride * static_cast<std::size_t>(y);
            for (int x = 0; x < width; ++x, out += layout.BytesPerPixel)
                layout.Store(out, static_cast<std::uint8_t>(request.Background),
                    static_cast<std::uint8_t>(request.Background >> 8), static_cast<std::uint8_t>(request.Background >> 16));
        }
    }
    for (const Rect& monitor : MonitorsOf(connection)) {
        // Drawing is not bounds-checked further down, so a monitor reaching past the screen must
        // be cut to it here; one wholly outside is skipped.
        const auto visible = Intersect(monitor, whole);
        if (!visible)
            continue;
        switch (request.Style) {
        case WallpaperStyle::Stretch: DrawStretched(*picture, monitor, *visible, target); break;
        case WallpaperStyle::Fill: {
            // Scaled past the monitor's shorter side; the overflow is not drawn.
            const PictureArea fill = FillArea(picture->Width, picture->Height, monitor.Width, monitor.Height);
            DrawStretched(*picture, {monitor.X + fill.X, monitor.Y + fill.Y, fill.Width, fill.Height}, *visible, target);
            break;
        }
        case WallpaperStyle::Fit: {
            // The fitted area can be smaller than the monitor, so the visible part is cut to it as
            // well. The uncut area is still passed along, because the scale follows from its full
            // size.
            const PictureArea fit = FitArea(picture->Width, picture->Height, monitor.Width, monitor.Height);
            if (const auto inside = Intersect({monitor.X + fit.X, monitor.Y + fit.Y, fit.Width, fit.Height}, *visible))
                DrawStretched(*picture, {monitor.X + fit.X, monitor.Y + fit.Y, fit.Width, fit.Height}, *inside, target);
            break;
        }
        case WallpaperStyle::Centre: DrawCentred(*picture, monitor, *visible, target); break;
        }
    }

    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, layout.Depth, pixmap, screen->root, static_cast<std::uint16_t>(width),
        static_cast<std::uint16_t>(height));
    UploadImage(connection, pixmap, pixels, stride, width, height, layout.Depth);
    // Nothing on the root has changed yet, so if the pixmap or an upload was refused, the throw
    // leaves the old wallpaper up, and closing the connection frees the new pixmap.
    connection.CheckRequests("the wallpaper pixmap");

    // Reads the old id from the atoms, so it has to run before the loop below overwrites them.
    FreePreviousRootPixmap(c, screen->root);
    for (const char* name : kRootPixmapAtoms)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, Atom(c, name, false), XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
    // A width and height of 0 reach to the window's edges, so the whole root is repainted from the
    // new background.
    xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
    // The pixmap outlives this connection; the next setter frees it.
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    // The round trip also pushes out requests still buffered in xcb before the destructor
    // disconnects.
    connection.CheckRequests("the root window's new background");
}

std::vector<std::string> ConnectedOutputNames(const std::string& display)
{
    // Without a display, RandR or its resources the list is empty, and the caller cannot tell
    // these cases apart.
    std::vector<std::string> names;
    try {
        Connection connection(display);
        xcb_connection_t* c = connection.Get();
        const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
        if (randr == nullptr || !randr->present)
            return names;
        // The "current" request returns what the server already knows and does not make it probe
        // the outputs, which can be slow.
        Reply<xcb_randr_get_screen_resources_current_reply_t> resources(xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, connection.Screen()->root), nullptr));
        if (!resources)
            return names;
        const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
        const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
        for (int i = 0; i < count; ++i) {
            Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
                c, xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp), nullptr));
            // An output can be plugged in yet switched off; without a CRTC it shows nothing and is
            // left out.
            if (info && info->connection == XCB_RANDR_CONNECTION_CONNECTED && info->crtc != XCB_NONE) {
                const auto* name = reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get()));
                // The name in the reply has no terminating zero, so its length must be given.
                names.emplace_back(name, static_cast<std::size_t>(xcb_randr_get_output_info_name_length(info.get())));
            }
        }
    } catch (const DesktopError&) {
        names.clear();
    }
    return names;
}

} // namespace platform
