/*
 * Receives decoded rows and places them, turned for the screen, in a bitmap. BitmapSink gathers
 * them into a picture of their own size, while CanvasSink scales them into an area of a larger
 * canvas. Both write through OrientedWriter, which turns each row as it arrives, so no second full
 * picture is needed for the turn. Decoders work in stored orientation, so sizes given as shown on
 * screen pass through Oriented first. Both sinks count the rows down, and a picture with rows
 * missing ends in PictureError.
 */
#include "platform/graphics/PictureRender.h"

#include "platform/graphics/Halftone.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace platform {

namespace {

// Writes rows of a picture of width x height, given in stored orientation,
// into `target` turned by `orientation`, its shown top-left corner at
// (left, top); pixels outside the target are dropped.
class OrientedWriter {
public:
    // Width and height are the stored sides, before the turn. Rows must have the target's pixel
    // layout, since m_bytes comes from the target alone: 1 for 8 bits, 3 for 24.
    OrientedWriter(Bitmap& target, int left, int top, int width, int height, Orientation orientation)
        : m_target(target)
        , m_left(left)
        , m_top(top)
        , m_width(width)
        , m_height(height)
        , m_orientation(orientation)
        , m_bytes(static_cast<std::size_t>(target.BitsPerPixel / 8))
    {
    }

    // Finds where the row's first pixel lands and which way the row runs from there. Take a stored
    // 4 x 3 picture with Rotate90: row 0 starts at x = 3 - 1 - 0 = 2, y = 0 and runs down, filling
    // the rightmost of three columns, and row 2 fills column 0.
    void Write(int y, const std::uint8_t* row)
    {
        int x0 = 0, y0 = 0, dx = 0, dy = 0; // shown position of stored pixel 0, and the step per pixel
        switch (m_orientation) {
        case Orientation::Normal: x0 = 0, y0 = y, dx = 1; break;
        case Orientation::MirrorHorizontal: x0 = m_width - 1, y0 = y, dx = -1; break;
        case Orientation::Rotate180: x0 = m_width - 1, y0 = m_height - 1 - y, dx = -1; break;
        case Orientation::MirrorVertical: x0 = 0, y0 = m_height - 1 - y, dx = 1; break;
        case Orientation::Transpose: x0 = y, y0 = 0, dy = 1; break;
        case Orientation::Rotate90: x0 = m_height - 1 - y, y0 = 0, dy = 1; break;
        case Orientation::Transverse: x0 = m_height - 1 - y, y0 = m_width - 1, dy = -1; break;
        case Orientation::Rotate270: x0 = y, y0 = m_width - 1, dy = -1; break;
        }
        x0 += m_left;
        y0 += m_top;
        // Only rows that still run left to right stay contiguous and can be copied in one piece.
        if (dx == 1) {
            if (y0 < 0 || y0 >= m_target.Height)
                return;
            // Clips the row to the target: with x0 = -2, a width of 10 and a target 5 wide, first
            // is 2 and last is min(10, 7) = 7, so five pixels go to columns 0 to 4.
            const int first = std::max(0, -x0);
            const int last = std::min(m_width, m_target.Width - x0);
            if (first < last)
                std::memcpy(m_target.Row(y0) + m_bytes * static_cast<std::size_t>(x0 + first),
                    row + m_bytes * static_cast<std::size_t>(first), m_bytes * static_cast<std::size_t>(last - first));
            return;
        }
        for (int x = 0; x < m_width; ++x) {
            const int tx = x0 + dx * x, ty = y0 + dy * x;
            if (tx < 0 || ty < 0 || tx >= m_target.Width || ty >= m_target.Height)
                continue;
            std::memcpy(m_target.Row(ty) + m_bytes * static_cast<std::size_t>(tx),
                row + m_bytes * static_cast<std::size_t>(x), m_bytes);
        }
    }

private:
    Bitmap& m_target;
    int m_left, m_top, m_width, m_height;
    Orientation m_orientation;
    std::size_t m_bytes;
};

// Collects the delivered rows into a new picture of their own size.
class BitmapSink : public RowSink {
public:
    explicit BitmapSink(Orientation orientation) : m_orientation(orientation) {}

    void Start(int width, int height, RowFormat format) override
    {
        // The bitmap gets the shown sides but the writer the stored ones: 4 x 3 rows under
        // Rotate90 fill a 3 x 4 bitmap.
        const PictureSize shown = Oriented({width, height}, m_orientation);
        m_picture = Bitmap::Create(shown.Width, shown.Height, format == RowFormat::Grey ? 8 : 24);
        if (format == RowFormat::Grey)
            m_picture.Palette = GreyPalette();
        m_writer.emplace(m_picture, 0, 0, width, height, m_orientation);
        m_rowsLeft = height;
    }
    void Put(const std::uint8_t* row) override
    {
        // Drops rows past the announced height, and rows before Start, when m_writer is still
        // empty.
        if (m_rowsLeft <= 0)
            return;
        m_writer->Write(m_y++, row);
        --m_rowsLeft;
    }
    Bitmap Take()
    {
        if (!m_writer || m_rowsLeft != 0)
            throw PictureError("the picture's rows did not all come");
        // A member is not moved on return by itself; without the move the pixels would be copied.
        // No rows are left by now, so a later Put does not touch the emptied picture.
        return std::move(m_picture);
    }

private:
    Orientation m_orientation;
    Bitmap m_picture;
    std::optional<OrientedWriter> m_writer;
    int m_y = 0;
    // -1 means Start has not come, which keeps it apart from 0, all rows received.
    int m_rowsLeft = -1;
};

// Scales the delivered rows into the layout's area of a canvas.
class CanvasSink : public RowSink {
public:
    // Here `stored` is the area's size in stored orientation, the size to scale to, not the size
    // of the picture itself.
    CanvasSink(Bitmap& canvas, const PictureArea& area, Orientation orientation, PictureSize stored)
        : m_canvas(canvas), m_area(area), m_orientation(orientation), m_stored(stored)
    {
    }

    void Start(int width, int height, RowFormat format) override
    {
        m_grey = format == RowFormat::Grey;
        m_width = width;
        if (m_grey)
            m_bgr.resize(static_cast<std::size_t>(width) * 3);
        m_writer.emplace(m_canvas, m_area.X, m_area.Y, m_stored.Width, m_stored.Height, m_orientation);
        // Rows that already have the target size skip the scaler. Otherwise it hands finished
        // rows, numbered in the scaled picture, back to the writer. The callback holds `this`, so
        // the sink must stay where it is after Start.
        if (width != m_stored.Width || height != m_stored.Height)
            m_scaler.emplace(width, height, m_stored.Width, m_stored.Height,
                [this](int y, const std::uint8_t* bgr) { m_writer->Write(y, bgr); });
        m_rowsLeft = height;
    }
    void Put(const std::uint8_t* row) override
    {
        if (m_rowsLeft <= 0)
            return;
        if (m_grey) {
            // The canvas has 24 bits per pixel, so a grey 200 becomes 200, 200, 200.
            for (int x = 0; x < m_width; ++x)
                m_bgr[3 * x] = m_bgr[3 * x + 1] = m_bgr[3 * x + 2] = row[x];
            row = m_bgr.data();
        }
        if (m_scaler)
            m_scaler->Put(row);
        else
            m_writer->Write(m_y, row);
        // Counts rows as delivered; it places a row only when no scaler is in use.
        ++m_y;
        --m_rowsLeft;
    }
    bool Complete() const { return m_rowsLeft == 0; }

private:
    Bitmap& m_canvas;
    PictureArea m_area;
    Orientation m_orientation;
    PictureSize m_stored;
    bool m_grey = false;
    int m_width = 0;
    std::vector<std::uint8_t> m_bgr;
    std::optional<OrientedWriter> m_writer;
    std::optional<HalftoneScaler> m_scaler;
    int m_y = 0;
    int m_rowsLeft = -1;
};

Bitmap Collect(PictureDecoder& decoder, PictureSize atLeastStored, Orientation orientation)
{
    BitmapSink sink(orientation);
    decoder.Decode(sink, atLeastStored);
    return sink.Take();
}

} // namespace

Bitmap DecodeUpright(PictureDecoder& decoder, PictureSize atLeast)
{
    const Orientation turn = decoder.Header().Turn;
    // The caller's size is as shown, the decoder's as stored: {300, 200} under Rotate90 is asked
    // for as {200, 300}. Swapping the sides again undoes the swap, so Oriented works in both
    // directions.
    return Collect(decoder, Oriented(atLeast, turn), turn);
}

// Leaves the header's turn unapplied and takes `atLeast` in stored orientation, so a caller that
// shows the result has to turn it.
Bitmap DecodeAsStored(PictureDecoder& decoder, PictureSize atLeast)
{
    return Collect(decoder, atLeast, Orientation::Normal);
}

Bitmap RenderPicture(PictureDecoder& decoder, const RenderLayout& layout)
{
    if (layout.Area.Width < 1 || layout.Area.Height < 1)
        throw PictureError("nowhere to draw the picture");
    Bitmap canvas = Bitmap::Create(layout.Canvas.Width, layout.Canvas.Height, 24);
    const Orientation turn = decoder.Header().Turn;
    // The area in the stored orientation: what the scaler makes before it is turned.
    const PictureSize stored = Oriented({layout.Area.Width, layout.Area.Height}, turn);
    // The size asked of the decoder is also the one the sink scales to. For a 300 x 200 area under
    // Rotate90 that is 200 x 300; if the decoder delivers 400 x 600, the sink halves it and the
    // writer turns it into the area. Parts of the area outside the canvas are clipped.
    CanvasSink sink(canvas, layout.Area, turn, stored);
    decoder.Decode(sink, stored);
    if (!sink.Complete())
        throw PictureError("the picture's rows did not all come");
    return canvas;
}

} // namespace platform
